// The C entry points of the package library. Only the shared library carries
// them; programs that link the components statically call kestrel::Initialize.
#include <algorithm>

#include "packages/Package.h"

extern "C" {

void Initialize(void) { kestrel::Initialize(); }

void Finalize(void) { kestrel::Finalize(); }

void Register(void) { kestrel::Register(); }

const KestrelPackageInfo* GetPackageInfoTable(void) { return &kestrel::PackageInfo(); }

int GetPackageUnitLog(KestrelUnitEvent* events, int capacity) {
    const std::vector<KestrelUnitEvent> log = kestrel::UnitLog();
    if (events && capacity > 0)
        std::copy_n(log.begin(), std::min(static_cast<int>(log.size()), capacity), events);
    return static_cast<int>(log.size());
}

} // extern "C"
