// New, Open and Save of a data module being designed.
//
// A module is designed in csDesigning: its components neither connect nor
// open, whatever their properties say. Open reads a whole form file into a
// new module and hands it over only when the read went through, so a faulty
// file leaves the module being designed as it was. Save writes the text
// form (object DataModule1: TDataModule ... end), replacing the file only
// once the whole form was written. Design positions are the components'
// Left and Top, stored as their defined properties when not zero.
#pragma once

#include <memory>
#include <string>

#include "vcl/Classes.h"

namespace KestrelDesigner {

// An empty module named DataModule1, in csDesigning.
std::unique_ptr<vcl::TDataModule> NewModule();
// Raises what the reader raised (EFormError naming the line), or
// vcl::Exception naming the file when it cannot be read.
std::unique_ptr<vcl::TDataModule> OpenModule(const std::string& FileName);
// Raises vcl::Exception naming the file when it cannot be written.
void SaveModule(vcl::TDataModule& Module, const std::string& FileName);

} // namespace KestrelDesigner
