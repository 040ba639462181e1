/*
 * Creates, reads and writes designed data modules through the vcl form-file reader and writer. It
 * raises vcl::Exception for an empty file name or a path that is not a regular file.
 */
#include "tools/kestrel-designer/FileCommands.h"

#include <filesystem>

#include "vcl/SysUtils.h"

namespace KestrelDesigner {

std::unique_ptr<vcl::TDataModule> NewModule() {
    auto module = std::make_unique<vcl::TDataModule>(nullptr);
    module->SetName("DataModule1");
    module->SetDesigning(true);
    return module;
}

std::unique_ptr<vcl::TDataModule> OpenModule(const std::string& FileName) {
    if (FileName.empty()) throw vcl::Exception("No file name given to open");
    std::error_code ec;
    // is_regular_file reports errors through ec instead of raising, so an unreadable path, a
    // directory and an absent file all end in "no such file".
    if (!std::filesystem::is_regular_file(FileName, ec))
        throw vcl::Exception(vcl::Format("Cannot open %s: no such file", {FileName}));
    std::unique_ptr<vcl::TDataModule> module = NewModule();
    // Cleared before reading, so DataModule1 from NewModule is not kept over what the file holds.
    module->SetName("");
    vcl::ReadComponentFile(FileName, module.get());
    return module;
}

void SaveModule(vcl::TDataModule& Module, const std::string& FileName) {
    if (FileName.empty()) throw vcl::Exception("No file name given to save to");
    vcl::WriteComponentFile(FileName, &Module, false);
}

} // namespace KestrelDesigner
