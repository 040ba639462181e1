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

#include "sandbox/testing/SandboxProcess.h"
#include "tests/package/LoadedPackage.h"

namespace {

using PackageTesting::Loaded;
using PackageTesting::TLoadedPackage;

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
            EXPECT_TRUE(Loaded(KESTREL_VCL_FILE)) << "round " << round;
            EXPECT_EQ(lib.Select(server.Address()), "ok: " + SampleRows) << "round " << round;
            lib.Finalize();
            EXPECT_EQ(lib.Log(), StartedAndEnded()) << "round " << round;
            EXPECT_FALSE(Loaded(Adapter)) << "round " << round;
        }
    }
    // Unloaded for real, with the host class library it brought (this program
    // does not link it): the next load starts from their first state.
    EXPECT_FALSE(Loaded(KESTREL_PACKAGE_PATH));
    EXPECT_FALSE(Loaded(KESTREL_VCL_FILE));

    TLoadedPackage again;
    EXPECT_TRUE(again.Log().empty());
    again.Initialize();
    EXPECT_EQ(again.Select(server.Address()), "ok: " + SampleRows);
    again.Finalize();
    EXPECT_EQ(again.Log(), StartedAndEnded());
}

} // namespace
