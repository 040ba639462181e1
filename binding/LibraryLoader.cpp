/*
 * Keeps, for each unit name, callbacks that null its resolved entry points, runs and forgets them
 * when that unit's library is released, and loads a library by trying file names in order.
 */
#include "binding/LibraryLoader.h"

#include <map>
#include <string>
#include <vector>

namespace BindingLoader {

namespace {
std::map<std::string, std::vector<std::function<void()>>>& Entries() {
    // A function-local static is built on first use, so RememberEntry works even during other
    // units' static initialisation.
    static std::map<std::string, std::vector<std::function<void()>>> entries;
    return entries;
}
} // namespace

void RememberEntry(const char* unit, std::function<void()> clear) { Entries()[unit].push_back(std::move(clear)); }

void Release(vcl::Platform::HMODULE library, const char* unit) {
    auto found = Entries().find(unit);
    if (found != Entries().end()) {
        // Clearing runs before FreeLibrary, and erasing lets a later load of the same unit start
        // with an empty list.
        for (const auto& clear : found->second) clear();
        Entries().erase(found);
    }
    vcl::Platform::FreeLibrary(library);
}

vcl::Platform::HMODULE LoadFirst(const char* const* fileNames, std::size_t count) {
    // No error-mode step here: a failed dlopen shows no dialog to suppress.
    for (std::size_t i = 0; i < count; ++i) {
        vcl::Platform::HMODULE module = vcl::Platform::LoadLibrary(fileNames[i]);
        if (module >= vcl::Platform::HINSTANCE_ERROR) return module;
    }
    // Reached when count is 0 or every name failed.
    return 0;
}

} // namespace BindingLoader
