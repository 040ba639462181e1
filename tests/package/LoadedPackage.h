// The package library loaded as a host loads it (dlopen, the C entry points
// through dlsym), with the application module tests/package/Probe.cpp on it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "packages/PackageInfo.h"

namespace PackageTesting {

// Opening with RTLD_NOLOAD only finds a library that is already mapped and never loads it, so the
// check has no side effect; the dlclose gives back the reference this lookup took.
inline bool Loaded(const char* file) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

template <typename T>
T Symbol(void* library, const char* name) {
    // A missing symbol fails the current test but still returns null, so the constructor goes on
    // and any later call through that pointer would crash instead.
    void* p = dlsym(library, name);
    EXPECT_NE(p, nullptr) << name << ": " << dlerror();
    return reinterpret_cast<T>(p);
}

// The package library and the application module on it, loaded in that order
// and unloaded in reverse.
struct TLoadedPackage {
    // Handles from dlopen; the function pointers below are only valid while Package stays open.
    void* Package = nullptr;
    void* Probe = nullptr;
    KestrelInitializeProc Initialize = nullptr;
    KestrelFinalizeProc Finalize = nullptr;
    KestrelGetPackageInfoTableProc GetPackageInfoTable = nullptr;
    KestrelGetPackageUnitLogProc GetPackageUnitLog = nullptr;
    KestrelRegisterProc Register = nullptr;
    int (*ProbeSelect)(const char*, char*, int) = nullptr;
    int (*ProbeRegistrations)(char*, int) = nullptr;

    TLoadedPackage() {
        Package = dlopen(KESTREL_PACKAGE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!Package) throw std::runtime_error(dlerror());
        Initialize = Symbol<KestrelInitializeProc>(Package, "Initialize");
        Finalize = Symbol<KestrelFinalizeProc>(Package, "Finalize");
        GetPackageInfoTable = Symbol<KestrelGetPackageInfoTableProc>(Package, "GetPackageInfoTable");
        GetPackageUnitLog = Symbol<KestrelGetPackageUnitLogProc>(Package, "GetPackageUnitLog");
        Register = Symbol<KestrelRegisterProc>(Package, "Register");
        // The probe is opened second, so its dependency on the package resolves to the copy this
        // object just opened and it runs on that package's state.
        Probe = dlopen(KESTREL_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!Probe) throw std::runtime_error(dlerror());
        ProbeSelect = Symbol<int (*)(const char*, char*, int)>(Probe, "ProbeSelect");
        ProbeRegistrations = Symbol<int (*)(char*, int)>(Probe, "ProbeRegistrations");
    }
    ~TLoadedPackage() {
        // Closed in reverse order, since the probe depends on the package.
        dlclose(Probe);
        dlclose(Package);
    }
    TLoadedPackage(const TLoadedPackage&) = delete;
    TLoadedPackage& operator=(const TLoadedPackage&) = delete;

    std::vector<std::string> Names() const {
        const KestrelPackageInfo* info = GetPackageInfoTable();
        std::vector<std::string> names;
        // Names are in table order, so a log event's Unit indexes straight into this vector.
        for (int i = 0; i < info->UnitCount; ++i) names.emplace_back(info->Units[i].Name);
        return names;
    }
    // The log as "+Unit" for a start and "-Unit" for an end.
    std::vector<std::string> Log() const {
        // A null buffer with size 0 returns the number of events. The second call then fills
        // exactly that many, e.g. 16 after eight units started and ended.
        std::vector<KestrelUnitEvent> events(static_cast<size_t>(GetPackageUnitLog(nullptr, 0)));
        EXPECT_EQ(GetPackageUnitLog(events.data(), static_cast<int>(events.size())), static_cast<int>(events.size()));
        const std::vector<std::string> names = Names();
        std::vector<std::string> log;
        for (const KestrelUnitEvent& e : events)
            log.push_back((e.Event == KESTREL_UNIT_STARTED ? "+" : e.Event == KESTREL_UNIT_ENDED ? "-" : "!") +
                          names.at(static_cast<size_t>(e.Unit)));
        return log;
    }
    // "ok: rows" or "error: message".
    std::string Select(const std::string& server) const {
        // The probe writes with snprintf into this zeroed buffer, so longer text is cut to 511
        // characters and stays terminated.
        char out[512] = {};
        const int rc = ProbeSelect(server.c_str(), out, sizeof out);
        return std::string(rc == 0 ? "ok: " : "error: ") + out;
    }
    std::string Registrations() const {
        char out[512] = {};
        const int rc = ProbeRegistrations(out, sizeof out);
        return std::string(rc == 0 ? "ok: " : "error: ") + out;
    }
};

} // namespace PackageTesting
