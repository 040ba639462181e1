// kestrel-designer [--package PATH] [FILE.dfm]
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "tools/kestrel-designer/DesignerForm.h"
#include "tools/kestrel-designer/PackageLibrary.h"
#include "vcl/Forms.h"

namespace {

// Prints the help to out, showing the default package path or "none found" when it is empty.
void Usage(FILE* out, const std::string& defaultPackage) {
    std::fprintf(out,
                 "usage: kestrel-designer [--package PATH] [FILE.dfm]\n"
                 "\n"
                 "Places components of a package library on a data module, edits their\n"
                 "published properties and saves the data module as a form file that\n"
                 "applications load at run time.\n"
                 "\n"
                 "  --package PATH  the package library to load (dlopen, Initialize, Register);\n"
                 "                  by default libkestrel%d.so beside this program or in ../lib\n"
                 "                  (here: %s)\n"
                 "  FILE.dfm        a form file to open; it is also the file Save writes\n"
                 "  --help          this text\n",
                 KESTREL_VCL_VERSION, defaultPackage.empty() ? "none found" : defaultPackage.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Found before parsing, so --help can show it.
    const std::string defaultPackage = KestrelDesigner::DefaultPackagePath(argv[0]);
    std::string package = defaultPackage, file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --help ends the program at once, wherever it stands among the arguments.
        if (arg == "--help" || arg == "-h") {
            Usage(stdout, defaultPackage);
            return 0;
        }
        // Takes the next argument as the path; a later --package overrides an earlier one.
        if (arg == "--package") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kestrel-designer: --package needs a path\n");
                return 2;
            }
            package = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            // Any other argument starting with '-' is rejected, so a form file name cannot begin
            // with '-'.
            std::fprintf(stderr, "kestrel-designer: unknown option %s\n", arg.c_str());
            Usage(stderr, defaultPackage);
            return 2;
        } else if (file.empty()) {
            file = arg;
        } else {
            std::fprintf(stderr, "kestrel-designer: one form file at most (%s, %s)\n", file.c_str(), arg.c_str());
            return 2;
        }
    }
    // Reached when no default was found and no --package was given, or when --package was given an
    // empty path.
    if (package.empty()) {
        std::fprintf(stderr, "kestrel-designer: no package library found beside the program; name one with --package\n");
        return 2;
    }
    try {
        vcl::InitApplication();
        // Loaded after InitApplication and before the form, so the palette sees its registrations.
        // Declared first, it is destroyed last.
        KestrelDesigner::TPackageLibrary library(package);
        {
            // The inner scope ends the form, and every component of the package with it, before
            // the library's Finalize and dlclose run.
            KestrelDesigner::TDesignerForm designer(nullptr);
            if (!file.empty()) {
                designer.FileEdit().SetText(file);
                // A file that is not there yet is the one Save creates.
                if (FILE* f = std::fopen(file.c_str(), "rb")) {
                    std::fclose(f);
                    // OpenFile reports a failed read in the message line instead of raising, so
                    // the window still opens.
                    designer.OpenFile(file);
                }
            }
            designer.ShowModal();
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrel-designer: %s\n", e.what());
        return 1;
    }
}
