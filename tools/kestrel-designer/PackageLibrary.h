// A package library loaded the way a designer loads one: dlopen, then its
// Initialize and Register; unloading ends it with Finalize and dlclose.
#pragma once

#include <string>

namespace KestrelDesigner {

class TPackageLibrary {
public:
    // Loads the library and starts it. Raises vcl::Exception naming the path
    // (and the loader's reason) when it cannot be loaded, lacks an entry
    // point, or its start fails; nothing stays loaded then.
    explicit TPackageLibrary(const std::string& Path);
    // Finalize (which takes the package's registrations out again), then
    // dlclose. Components of the package must be gone by now.
    ~TPackageLibrary();
    TPackageLibrary(const TPackageLibrary&) = delete;
    TPackageLibrary& operator=(const TPackageLibrary&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    void* FHandle = nullptr;
    void (*FFinalize)() = nullptr;
};

// The package a designer started as Program loads by default: libkestrel5.so
// (libkestrel4.so in a version-4 build) beside the program, or in ../lib from
// it (the build tree's lib folder), or in the installed tree's library folder.
// Empty when none is there.
std::string DefaultPackagePath(const std::string& Program);

} // namespace KestrelDesigner
