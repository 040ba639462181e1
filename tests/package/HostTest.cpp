// A host that loads the package library with dlopen, as a program that uses
// packages does: the C entry points through dlsym, the units started and ended
// in the build's order, a component at work through the loaded library, and a
// second start, in the same load and after loading the library again.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "packages/PackageInfo.h"
#include "sandbox/testing/SandboxProcess.h"

namespace {

#if KESTREL_VCL_VERSION == 4
const std::vector<std::string> StartOrder = {"SybDataSet", "Csconfig",        "Cstypes", "Cspublic", "Ctpublic",
                                             "KestrelAboutFrm", "SybConnectPropertyFrm", "SybConnect"};
#else
const std::vector<std::string> StartOrder = {"Cstypes",    "Cspublic",   "Ctpublic", "Csconfig", "KestrelAboutFrm",
                                             "SybDataSet", "SybConnectPropertyFrm", "SybConnect"};
#endif
constexpr const char* Adapter = "libkestrel_freetds_ct.so";
const std::string SampleRows = "1 Ada Lovelace;2 Blaise Pascal;";

// A call into the client library that hangs ends the process well before CTest's limit.
void OnAlarm(int) {
    const char text[] = "watchdog: the case did not end within 45 s\n";
    (void)!write(2, text, sizeof text - 1);
    _exit(3);
}

bool Loaded(const char* file) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

template <typename T>
T Symbol(void* library, const char* name) {
    void* p = dlsym(library, name);
    EXPECT_NE(p, nullptr) << name << ": " << dlerror();
    return reinterpret_cast<T>(p);
}

// The package library and the application module on it, loaded in that order
// and unloaded in reverse.
struct TLoadedPackage {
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
        Probe = dlopen(KESTREL_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!Probe) throw std::runtime_error(dlerror());
        ProbeSelect = Symbol<int (*)(const char*, char*, int)>(Probe, "ProbeSelect");
        ProbeRegistrations = Symbol<int (*)(char*, int)>(Probe, "ProbeRegistrations");
    }
    ~TLoadedPackage() {
        dlclose(Probe);
        dlclose(Package);
    }
    TLoadedPackage(const TLoadedPackage&) = delete;
    TLoadedPackage& operator=(const TLoadedPackage&) = delete;

    std::vector<std::string> Names() const {
        const KestrelPackageInfo* info = GetPackageInfoTable();
        std::vector<std::string> names;
        for (int i = 0; i < info->UnitCount; ++i) names.emplace_back(info->Units[i].Name);
        return names;
    }
    // The log as "+Unit" for a start and "-Unit" for an end.
    std::vector<std::string> Log() const {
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

std::vector<std::string> Started() {
    std::vector<std::string> log;
    for (const std::string& name : StartOrder) log.push_back("+" + name);
    return log;
}

std::vector<std::string> StartedAndEnded() {
    std::vector<std::string> log = Started();
    for (auto it = StartOrder.rbegin(); it != StartOrder.rend(); ++it) log.push_back("-" + *it);
    return log;
}

class PackageHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGALRM, OnAlarm);
        alarm(45);
        setenv("TDSVER", "5.0", 1);
    }
    void TearDown() override { alarm(0); }
};

TEST_F(PackageHost, StartsTheUnitsInTheBuildsOrderAndEndsThemInReverse) {
    TLoadedPackage lib;
    const KestrelPackageInfo* info = lib.GetPackageInfoTable();
    EXPECT_EQ(info->HostLibraryVersion, KESTREL_VCL_VERSION);
    EXPECT_EQ(lib.Names(), StartOrder);
    EXPECT_TRUE(lib.Log().empty());

    lib.Initialize();
    EXPECT_EQ(lib.Log(), Started());
    lib.Initialize(); // started already: nothing runs again
    EXPECT_EQ(lib.Log(), Started());

    lib.Finalize();
    EXPECT_EQ(lib.Log(), StartedAndEnded());
    lib.Finalize();
    EXPECT_EQ(lib.Log(), StartedAndEnded());

    // The log holds at most what it has; a short buffer gets the oldest.
    KestrelUnitEvent first[2] = {};
    EXPECT_EQ(lib.GetPackageUnitLog(first, 2), 2 * static_cast<int>(StartOrder.size()));
    EXPECT_EQ(first[1].Unit, 1);
    EXPECT_EQ(first[1].Event, KESTREL_UNIT_STARTED);
}

// A designer that loads the package calls Register once it has started: both
// components on the page "Kestrel" in that order, the connection's editor and
// the About property's editor for either component.
TEST_F(PackageHost, RegisterPutsTheComponentsOnThePaletteWithTheirEditors) {
    TLoadedPackage lib;
    lib.Initialize();
    EXPECT_EQ(lib.Registrations(), "ok: |editor - about -;editor - about -;");
    lib.Register();
    EXPECT_EQ(lib.Registrations(), "ok: Kestrel/TSybConnect;Kestrel/TSybQuery;|"
                                   "editor TSybConnectEditor about TAboutProperty About...;"
                                   "editor - about TAboutProperty About...;");
    lib.Finalize();
}

// The adapter is found beside the package through the package's own run path:
// this program has none, and no library path names the build's library folder
// (except under the sanitizers, whose dlopen hides the caller's run path).
TEST_F(PackageHost, AQueryRunsThroughTheLoadedPackageAndTheLibrariesGoAtItsEnd) {
    sandbox::testing::TSandboxProcess server;
    TLoadedPackage lib;
    EXPECT_FALSE(Loaded(Adapter));
    lib.Initialize();
    EXPECT_TRUE(Loaded(Adapter));
    EXPECT_EQ(lib.Select(server.Address()), "ok: " + SampleRows);
    lib.Finalize();
    EXPECT_FALSE(Loaded(Adapter));
    // Ended: no connection can be built any more, and nothing crashes.
    EXPECT_EQ(lib.Select(server.Address()).rfind("error: Assertion failure: CTLibConnections not defined", 0), 0u);
}

TEST_F(PackageHost, StartsAgainAfterItsEndAndAfterBeingLoadedAgain) {
    sandbox::testing::TSandboxProcess server;
    {
        TLoadedPackage lib;
        for (int round = 0; round < 2; ++round) {
            lib.Initialize();
            EXPECT_EQ(lib.Log(), Started()) << "round " << round;
            EXPECT_TRUE(Loaded(Adapter)) << "round " << round;
            EXPECT_EQ(lib.Select(server.Address()), "ok: " + SampleRows) << "round " << round;
            lib.Finalize();
            EXPECT_EQ(lib.Log(), StartedAndEnded()) << "round " << round;
            EXPECT_FALSE(Loaded(Adapter)) << "round " << round;
        }
    }
    // Unloaded for real: the next load starts from the library's first state.
    EXPECT_FALSE(Loaded(KESTREL_PACKAGE_PATH));

    TLoadedPackage again;
    EXPECT_TRUE(again.Log().empty());
    again.Initialize();
    EXPECT_EQ(again.Select(server.Address()), "ok: " + SampleRows);
    again.Finalize();
    EXPECT_EQ(again.Log(), StartedAndEnded());
}

} // namespace
