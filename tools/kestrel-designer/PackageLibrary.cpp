/*
 * Loads a package shared library with dlopen, checks its host library version when it exports a
 * package info table, and runs its Initialize and Register entry points. The destructor runs
 * Finalize and closes the library. Each failure in the constructor closes the handle before
 * raising, so nothing stays loaded. DefaultPackagePath searches three folders relative to the
 * running executable.
 */
#include "tools/kestrel-designer/PackageLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <filesystem>

#include "packages/PackageInfo.h"
#include "vcl/SysUtils.h"

namespace KestrelDesigner {

namespace fs = std::filesystem;

namespace {

using TEntry = void (*)();

// A missing entry point closes the handle first, because the constructor calling this will not
// finish and no destructor will run.
TEntry Entry(void* Handle, const std::string& Path, const char* Name) {
    auto entry = reinterpret_cast<TEntry>(dlsym(Handle, Name));
    if (!entry) {
        dlclose(Handle);
        throw vcl::Exception(vcl::Format("%s is not a package library: it has no entry point %s", {Path, Name}));
    }
    return entry;
}

} // namespace

TPackageLibrary::TPackageLibrary(const std::string& Path) : FPath(Path) {
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here. RTLD_LOCAL
    // keeps the package's symbols out of lookups made for other libraries.
    FHandle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* reason = dlerror();
        throw vcl::Exception(vcl::Format("Cannot load the package %s: %s", {Path, reason ? reason : "unknown reason"}));
    }
    // A package of the other host class library brings a second one along:
    // what it registers would never reach this designer's palette.
    if (auto info = reinterpret_cast<KestrelGetPackageInfoTableProc>(dlsym(FHandle, "GetPackageInfoTable"))) {
        // A package without the table is accepted unchecked.
        const int version = info()->HostLibraryVersion;
        if (version != KESTREL_VCL_VERSION) {
            dlclose(FHandle);
            throw vcl::Exception(vcl::Format(
                "The package %s is built against version %d of the host class library; this designer uses version %d",
                {Path, version, KESTREL_VCL_VERSION}));
        }
    }
    // All three are looked up before any of them runs, so a library lacking Finalize is never
    // started.
    TEntry initialize = Entry(FHandle, Path, "Initialize");
    TEntry finalize = Entry(FHandle, Path, "Finalize");
    TEntry reg = Entry(FHandle, Path, "Register");
    try {
        initialize();
        reg();
    } catch (const std::exception& e) {
        // The units that did start are ended.
        finalize();
        dlclose(FHandle);
        throw vcl::Exception(vcl::Format("The package %s failed to start: %s", {Path, e.what()}));
    }
    // Stored only after a successful start, so every constructed object has a Finalize to call.
    FFinalize = finalize;
}

// Exceptions from Finalize are swallowed, since a destructor must not raise.
TPackageLibrary::~TPackageLibrary() {
    try {
        FFinalize();
    } catch (...) {
        // Nothing a designer that is going away could do about it.
    }
    dlclose(FHandle);
}

std::string DefaultPackagePath(const std::string& Program) {
    const std::string file = "libkestrel" + std::to_string(KESTREL_VCL_VERSION) + ".so";
    std::error_code ec;
    // /proc/self/exe gives the running program's path. When it cannot be read, argv[0] made
    // absolute is used instead.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(Program, ec);
    // Candidates are tried in order: beside the program, then ../lib, then the configured folder
    // below the program's.
    const fs::path dir = self.parent_path();
    for (const fs::path& candidate :
         {dir / file, dir.parent_path() / "lib" / file, dir / KESTREL_DESIGNER_LIB_DIR / file})
        if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
    return "";
}

} // namespace KestrelDesigner
