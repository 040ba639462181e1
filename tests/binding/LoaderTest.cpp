// Start-up and release of the two library bindings through a scripted platform
// loader. Each case runs in a process of its own, so the binding starts fresh.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "EntryPoints.h"
#include "binding/Csconfig.h"
#include "binding/Ctpublic.h"
#include "vcl/Platform.h"
#include "vcl/SysUtils.h"
#include "vcl/System.h"

using vcl::Platform::HMODULE;

namespace {

// A platform loader that answers from a script and records what it was asked.
class TScriptedLoader {
public:
    // Results gives the handle LoadLibrary returns for each scripted file name. An unscripted name
    // gets 0, and the binding treats 0 as a failed load. The BindingLoadResult cases show that any
    // handle below 32 also counts as a failed load.
    std::map<std::string, HMODULE> Results; // file name -> what LoadLibrary returns (default 0)
    std::set<std::string> Missing;          // entry points GetProcAddress does not find
    // Loads holds every file name passed to LoadLibrary, in call order, failed attempts included.
    // Tests compare it with a whole expected list, so a name tried twice, skipped or tried out of
    // order fails them.
    std::vector<std::string> Loads;
    // Lookups holds each (module, entry-point name) pair passed to GetProcAddress, in call order,
    // including names listed in Missing.
    std::vector<std::pair<HMODULE, std::string>> Lookups;
    // Frees holds the modules passed to FreeLibrary, in order. Tests use it to show the CT-Library
    // is released before the CS-Library, and only once.
    std::vector<HMODULE> Frees;

    // The three lambdas capture this and become the process-wide loader. The object must therefore
    // outlive any load the binding makes, which is why every test declares it before starting the
    // binding.
    TScriptedLoader() {
        vcl::Platform::SetLibraryLoader({
            [this](const char* fileName) {
                Loads.emplace_back(fileName);
                auto it = Results.find(fileName);
                return it == Results.end() ? HMODULE{0} : it->second;
            },
            [this](HMODULE module, const char* procName) -> void* {
                Lookups.emplace_back(module, procName);
                // A missing name returns null, so the binding sees the entry point as absent in
                // the loaded library.
                if (Missing.count(procName)) return nullptr;
                // A name that is not missing gets its own fixed address. Tests compare each
                // resolved variable with Address(name) to catch a value stored in the wrong
                // variable.
                return Address(procName);
            },
            [this](HMODULE module) {
                Frees.push_back(module);
                // Releasing always reports success, so every call into the binding's release path
                // is recorded.
                return true;
            },
        });
    }
    // Puts the default loader back so the platform keeps no callback into this destroyed object.
    ~TScriptedLoader() { vcl::Platform::ResetLibraryLoader(); }

    // A distinct, stable, never-called address per entry-point name.
    static void* Address(const std::string& name) {
        // The set is function-local and static, and std::set nodes never move. The address of an
        // element therefore stays fixed while the process lives: the same name always yields the
        // same address and different names yield different ones. The address is only compared,
        // never called.
        static std::set<std::string> names;
        // For a name already present, insert returns the existing element, so a repeated call
        // gives the earlier address.
        return const_cast<std::string*>(&*names.insert(name).first);
    }
};

// Starts the units in the order the package runs them; EndBinding ends them in the opposite order.
void StartBinding() {
    Cstypes::Initialization();
    Cspublic::Initialization();
    Ctpublic::Initialization();
    Csconfig::Initialization();
}

// The unit ends as the package runs them: in reverse.
void EndBinding() {
    Csconfig::Finalization();
    Ctpublic::Finalization();
    Cspublic::Finalization();
    Cstypes::Finalization();
}

// Counts the entries whose resolved address is null. For example, 22 for the CS list means none of
// its 22 entry points was resolved.
int NullCount(const TEntryList& entries) {
    int n = 0;
    for (const auto& e : entries) n += e.second == nullptr ? 1 : 0;
    return n;
}

// The four candidate names in the order the binding tries them: the two CS-Library names, then the
// two CT-Library names. A start that finds no library records exactly this list.
const std::vector<std::string> AllFileNames = {"libsybcs64.so", "libct.so.4", "libsybct64.so",
                                               "libkestrel_freetds_ct.so"};

} // namespace

// Every load returns 0, so start must neither throw nor print. Both flags stay false and all 22 CS
// and 48 CT variables stay null. Each name is tried once, no lookup is made because no module
// exists, and no exit action is registered.
TEST(BindingLoader, StartsSilentlyWithoutLibraries) {
    TScriptedLoader loader;
    // Both streams are captured so that any message printed during the failed loads fails the
    // test.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(StartBinding());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    EXPECT_FALSE(Cspublic::csDLLLoaded);
    EXPECT_FALSE(Ctpublic::ctDLLLoaded);
    EXPECT_EQ(NullCount(CsEntryPoints()), 22);
    EXPECT_EQ(NullCount(CtEntryPoints()), 48);
    EXPECT_EQ(loader.Loads, AllFileNames); // each name tried once, in order
    EXPECT_TRUE(loader.Lookups.empty());
    EXPECT_EQ(vcl::ExitProc, nullptr); // nothing to release, nothing registered
}

// Handles 0x1000 and 0x2000 answer the first CS and first CT names. All 22 CS lookups must go to
// 0x1000 in list order before any CT lookup goes to 0x2000.
TEST(BindingLoader, ResolvesEveryEntryPointInOrderFromTheLoadedLibrary) {
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    StartBinding();

    ASSERT_TRUE(Cspublic::csDLLLoaded);
    ASSERT_TRUE(Ctpublic::ctDLLLoaded);
    const TEntryList cs = CsEntryPoints(), ct = CtEntryPoints();
    std::vector<std::pair<HMODULE, std::string>> expected;
    // The expected lookups are built from the entry lists themselves, so the check covers the
    // binding's order and not a second copy of it.
    for (const auto& e : cs) expected.emplace_back(0x1000, e.first);
    for (const auto& e : ct) expected.emplace_back(0x2000, e.first);
    EXPECT_EQ(loader.Lookups, expected);
    // Each variable must hold the scripted address of its own name; two swapped assignments would
    // fail here.
    for (const auto& e : cs) EXPECT_EQ(e.second, TScriptedLoader::Address(e.first)) << e.first;
    for (const auto& e : ct) EXPECT_EQ(e.second, TScriptedLoader::Address(e.first)) << e.first;
    // The first names loaded, so the FreeTDS names were never tried.
    EXPECT_EQ(loader.Loads, (std::vector<std::string>{"libsybcs64.so", "libsybct64.so"}));
}

// What LoadLibrary returns for the first file name, and whether that counts as loaded.
struct TLoadResultCase {
    // The handle LoadLibrary returns for both first file names.
    HMODULE Result;
    // Whether the binding should count that handle as a loaded library.
    bool Loaded;
};

// Lets gtest print a failing parameter as its handle rather than as raw bytes.
void PrintTo(const TLoadResultCase& c, std::ostream* os) { *os << "handle " << c.Result; }

class BindingLoadResult : public testing::TestWithParam<TLoadResultCase> {};

// Handles 0, 1, 5 and 31 must count as failed loads, while 32 and a 64-bit-wide handle count as
// loaded. Both libraries get the same handle, so both flags must agree with the case.
TEST_P(BindingLoadResult, BelowThirtyTwoIsAFailedLoad) {
    const TLoadResultCase c = GetParam();
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", c.Result}, {"libsybct64.so", c.Result}};
    StartBinding();

    EXPECT_EQ(Cspublic::csDLLLoaded, c.Loaded);
    EXPECT_EQ(Ctpublic::ctDLLLoaded, c.Loaded);
    EXPECT_EQ(NullCount(CsEntryPoints()), c.Loaded ? 0 : 22);
    EXPECT_EQ(NullCount(CtEntryPoints()), c.Loaded ? 0 : 48);
    if (c.Loaded) {
        // 70 is 22 CS plus 48 CT lookups, and every one must go to the handle that was returned.
        EXPECT_EQ(loader.Lookups.size(), 70u);
        for (const auto& l : loader.Lookups) EXPECT_EQ(l.first, c.Result) << l.second;
        // A loaded library must register an exit action so that it can be released later.
        EXPECT_NE(vcl::ExitProc, nullptr);
    } else {
        EXPECT_EQ(loader.Loads, AllFileNames); // a failure code is no module: the next name is tried
        EXPECT_TRUE(loader.Lookups.empty());
        EXPECT_EQ(vcl::ExitProc, nullptr);
    }
}

// The name lambda turns a case into a test name such as Handle31, so each handle shows up as its
// own test.
INSTANTIATE_TEST_SUITE_P(Results, BindingLoadResult,
                         testing::Values(TLoadResultCase{0, false}, TLoadResultCase{1, false},
                                         TLoadResultCase{5, false}, TLoadResultCase{31, false},
                                         TLoadResultCase{32, true}, TLoadResultCase{0x7f0000001000, true}),
                         [](const testing::TestParamInfo<TLoadResultCase>& info) {
                             return "Handle" + std::to_string(info.param.Result);
                         });

// The first CS name returns 5, a failure code, so libct.so.4 at 0x3000 serves the CS-Library. The
// first CT name is unscripted and returns 0, so the last name serves at 0x4000. All four names are
// therefore tried, and the lookups begin with cs_calc on 0x3000 and end with ct_setparam on
// 0x4000.
TEST(BindingLoader, TriesTheFreeTdsNamesWhenTheFirstNamesFail) {
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", 5}, {"libct.so.4", 0x3000}, {"libkestrel_freetds_ct.so", 0x4000}};
    StartBinding();

    EXPECT_TRUE(Cspublic::csDLLLoaded);
    EXPECT_TRUE(Ctpublic::ctDLLLoaded);
    EXPECT_EQ(loader.Loads, AllFileNames);
    ASSERT_EQ(loader.Lookups.size(), 70u);
    EXPECT_EQ(loader.Lookups.front(), std::make_pair(HMODULE{0x3000}, std::string("cs_calc")));
    EXPECT_EQ(loader.Lookups.back(), std::make_pair(HMODULE{0x4000}, std::string("ct_setparam")));
}

// An entry point the loaded library lacks, and where it sits in the resolution order.
struct TMissingCase {
    // True when the missing entry point belongs to the CT-Library, which means the CS-Library
    // loaded fully first.
    bool CtLibrary;
    const char* Name;
    int Position; // 1-based
};

void PrintTo(const TMissingCase& c, std::ostream* os) { *os << c.Name << " at " << c.Position; }

class BindingMissingEntryPoint : public testing::TestWithParam<TMissingCase> {};

// A missing entry point must raise EAssertionFailed naming the unit and the position. Entries
// before it stay resolved, and it and every entry after it stay null.
TEST_P(BindingMissingEntryPoint, AssertsWithUnitAndEntryPointAndKeepsWhatResolved) {
    const TMissingCase c = GetParam();
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    loader.Missing = {c.Name};

    // The two unit names differ in case, and the message must match exactly.
    const std::string unit = c.CtLibrary ? "CTPUBLIC" : "cspublic";
    const std::string expected =
        "Assertion failure: " + std::string(c.Name) + " (" + unit + ", line " + std::to_string(c.Position) + ")";
    try {
        StartBinding();
        // Reaching this line means start returned without raising.
        FAIL() << "no assertion failure for " << c.Name;
    } catch (const vcl::EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), expected);
    }

    const TEntryList entries = c.CtLibrary ? CtEntryPoints() : CsEntryPoints();
    // Guards the table: if Position did not point at Name, the loop below would check the wrong
    // boundary.
    ASSERT_EQ(entries[c.Position - 1].first, c.Name);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (i < c.Position - 1)
            EXPECT_NE(entries[i].second, nullptr) << entries[i].first << " resolved before the missing one";
        else
            EXPECT_EQ(entries[i].second, nullptr) << entries[i].first << " at or after the missing one";
    }
    // The flag is already true when the assertion fires, so the library counts as loaded before
    // its entry points are resolved.
    EXPECT_TRUE(c.CtLibrary ? Ctpublic::ctDLLLoaded : Cspublic::csDLLLoaded);
    if (!c.CtLibrary) {
        // The start stopped at the CS-Library: the CT-Library was never touched.
        EXPECT_FALSE(Ctpublic::ctDLLLoaded);
        EXPECT_EQ(NullCount(CtEntryPoints()), 48);
    }

    // The exit action is registered, so the library is still released at the end.
    vcl::RunExitProcs();
    // On a CT failure both libraries were loaded, so release frees CT (0x2000) and then CS
    // (0x1000). On a CS failure only 0x1000 was loaded.
    const std::vector<HMODULE> frees = c.CtLibrary ? std::vector<HMODULE>{0x2000, 0x1000} : std::vector<HMODULE>{0x1000};
    EXPECT_EQ(loader.Frees, frees);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, BindingMissingEntryPoint,
                         testing::Values(TMissingCase{false, "cs_calc", 1}, TMissingCase{false, "cs_dt_crack", 13},
                                         TMissingCase{false, "cs_conv_mult", 22}, TMissingCase{true, "ct_debug", 1},
                                         TMissingCase{true, "ct_bind", 2}, TMissingCase{true, "ct_results", 37},
                                         TMissingCase{true, "ct_setparam", 48}),
                         [](const testing::TestParamInfo<TMissingCase>& info) { return std::string(info.param.Name); });

// A second start after a successful one must make no load and no lookup and must leave ExitProc as
// it was. One run of the exit chain then frees CT and then CS, once each.
TEST(BindingLoader, SecondStartLoadsNothing) {
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    StartBinding();
    const auto loads = loader.Loads.size(), lookups = loader.Lookups.size();
    // Snapshot of the chain head, to show the second start does not push a second action.
    const vcl::TExitProc exitProc = vcl::ExitProc;

    StartBinding();
    EXPECT_EQ(loader.Loads.size(), loads);
    EXPECT_EQ(loader.Lookups.size(), lookups);
    EXPECT_EQ(vcl::ExitProc, exitProc); // not registered twice

    vcl::RunExitProcs();
    EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x2000, 0x1000}));
}

// After a first start finds nothing, a second start without ending the units does not try again,
// even though the libraries would now load. Loads still holds only the four names from the first
// start.
TEST(BindingLoader, FailedLoadIsNotRetriedBySecondStart) {
    TScriptedLoader loader;
    StartBinding();
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    StartBinding();
    EXPECT_EQ(loader.Loads, AllFileNames);
    EXPECT_FALSE(Cspublic::csDLLLoaded);
    EXPECT_FALSE(Ctpublic::ctDLLLoaded);
}

namespace {
// Counts the runs of the action registered before the binding. Each case runs in its own process,
// so the counter starts at 0.
int EarlierExitRuns = 0;
void EarlierExit() { ++EarlierExitRuns; }
} // namespace

// An action already sits in ExitProc. The binding's action must run it after releasing and restore
// the chain, so one run of the chain empties it.
TEST(BindingLoader, ExitChainReleasesCtBeforeCsOnceAndNullsTheVariables) {
    TScriptedLoader loader;
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    vcl::ExitProc = EarlierExit; // an action registered before the binding started
    StartBinding();
    EXPECT_FALSE(Cspublic::csDLLReleased);
    EXPECT_FALSE(Ctpublic::ctDLLReleased);

    vcl::RunExitProcs();
    EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x2000, 0x1000}));
    EXPECT_EQ(EarlierExitRuns, 1); // each action put back the one before it
    EXPECT_EQ(vcl::ExitProc, nullptr);

    // A second run of the now empty chain must free nothing more.
    vcl::RunExitProcs();
    EXPECT_EQ(loader.Frees.size(), 2u);

    // Nothing can call into a released library: the flags say it was loaded
    // and is gone, and every variable is null.
    EXPECT_TRUE(Cspublic::csDLLLoaded);
    EXPECT_TRUE(Ctpublic::ctDLLLoaded);
    EXPECT_TRUE(Cspublic::csDLLReleased);
    EXPECT_TRUE(Ctpublic::ctDLLReleased);
    EXPECT_EQ(NullCount(CsEntryPoints()), 22);
    EXPECT_EQ(NullCount(CtEntryPoints()), 48);
}

// Only libct.so.4, the second CS name, answers, so the CS-Library loads at 0x3000 while both CT
// names return 0. Release then frees 0x3000 alone.
TEST(BindingLoader, CsLibraryAloneIsReleasedWhenCtLibraryIsMissing) {
    TScriptedLoader loader;
    loader.Results = {{"libct.so.4", 0x3000}};
    StartBinding();
    EXPECT_TRUE(Cspublic::csDLLLoaded);
    EXPECT_FALSE(Ctpublic::ctDLLLoaded);
    EXPECT_EQ(NullCount(CtEntryPoints()), 48);
    vcl::RunExitProcs();
    EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x3000}));
}

// The package's next start after its end binds the libraries anew, whether the
// units ended before the release or (a later unit's start having failed) not.
TEST(BindingLoader, AStartAfterTheReleaseBindsTheLibrariesAnew) {
    // Each pass gets a fresh loader. The binding's state carries over between passes, so the
    // second pass also checks a start that follows a completed cycle.
    for (bool unitsEnded : {true, false}) {
        SCOPED_TRACE(unitsEnded ? "units ended" : "units not ended");
        TScriptedLoader loader;
        loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
        StartBinding();
        if (unitsEnded) EndBinding();
        vcl::RunExitProcs();

        // New handles tell the second binding's releases apart from the first's in Frees.
        loader.Results = {{"libsybcs64.so", 0x3000}, {"libsybct64.so", 0x4000}};
        StartBinding();
        // Each library name was loaded once per start: two from the first cycle and two from this
        // one.
        EXPECT_EQ(loader.Loads,
                  (std::vector<std::string>{"libsybcs64.so", "libsybct64.so", "libsybcs64.so", "libsybct64.so"}));
        EXPECT_TRUE(Cspublic::csDLLLoaded);
        EXPECT_TRUE(Ctpublic::ctDLLLoaded);
        EXPECT_FALSE(Cspublic::csDLLReleased);
        EXPECT_FALSE(Ctpublic::ctDLLReleased);
        EXPECT_EQ(NullCount(CsEntryPoints()), 0);
        EXPECT_EQ(NullCount(CtEntryPoints()), 0);
        StartBinding(); // started: nothing again
        EXPECT_EQ(loader.Loads.size(), 4u);

        EndBinding();
        vcl::RunExitProcs();
        // Each cycle frees CT before CS: 0x2000 and 0x1000 from the first, then 0x4000 and 0x3000.
        EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x2000, 0x1000, 0x4000, 0x3000}));
        EXPECT_EQ(NullCount(CsEntryPoints()), 22);
        EXPECT_EQ(NullCount(CtEntryPoints()), 48);
    }
}

// Unlike FailedLoadIsNotRetriedBySecondStart, ending the units after a failed start lets the next
// start load the libraries, and one exit run then frees both.
TEST(BindingLoader, AFailedLoadIsTriedAgainOnceTheUnitsEnded) {
    TScriptedLoader loader;
    StartBinding();
    EndBinding();
    loader.Results = {{"libsybcs64.so", 0x1000}, {"libsybct64.so", 0x2000}};
    StartBinding();
    EXPECT_TRUE(Cspublic::csDLLLoaded);
    EXPECT_TRUE(Ctpublic::ctDLLLoaded);
    EXPECT_EQ(NullCount(CtEntryPoints()), 0);
    vcl::RunExitProcs();
    EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x2000, 0x1000}));
}
