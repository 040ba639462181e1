// The package's entry points over a scripted platform loader: a unit whose
// start raises stops the start there, the end ends only the units that
// started, and the next start after the end runs every unit again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "vcl/Buttons.h"
#include "vcl/Platform.h"
#include "vcl/SysUtils.h"

namespace {

using vcl::Platform::HMODULE;

// Both libraries load; cs_ctx_alloc is missing while MissingEntry is set.
struct TLoader {
    bool MissingEntry = true;
    std::vector<HMODULE> Frees;

    TLoader() {
        vcl::Platform::SetLibraryLoader({
            [](const char* fileName) {
                const std::string name = fileName;
                return name == "libsybcs64.so" ? HMODULE{0x1000} : name == "libsybct64.so" ? HMODULE{0x2000} : 0;
            },
            [this](HMODULE, const char* procName) -> void* {
                if (MissingEntry && std::string(procName) == "cs_ctx_alloc") return nullptr;
                static std::set<std::string> names; // a distinct, never-called address per name
                return const_cast<std::string*>(&*names.insert(procName).first);
            },
            [this](HMODULE module) {
                Frees.push_back(module);
                return true;
            },
        });
    }
    ~TLoader() { vcl::Platform::ResetLibraryLoader(); }
};

std::vector<std::string> Log() {
    const KestrelPackageInfo& info = kestrel::PackageInfo();
    std::vector<std::string> log;
    for (const KestrelUnitEvent& e : kestrel::UnitLog())
        log.push_back((e.Event == KESTREL_UNIT_STARTED ? "+" : e.Event == KESTREL_UNIT_ENDED ? "-" : "!") +
                      std::string(info.Units[e.Unit].Name));
    return log;
}

TEST(PackageEntryPoints, AFailedStartEndsWhatStartedAndTheNextStartRunsEveryUnit) {
    TLoader loader;
    const KestrelPackageInfo& info = kestrel::PackageInfo();
    std::vector<std::string> before; // the units that start before the CS-Library binding
    for (int i = 0; std::string(info.Units[i].Name) != "Cspublic"; ++i) before.push_back(info.Units[i].Name);

    EXPECT_THROW(kestrel::Initialize(), vcl::EAssertionFailed);
    std::vector<std::string> expected;
    for (const std::string& name : before) expected.push_back("+" + name);
    expected.push_back("!Cspublic");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(SybConnect::CTLibConnections, nullptr);
    kestrel::Initialize(); // started, though not whole: nothing runs again
    EXPECT_EQ(Log(), expected);

    kestrel::Finalize();
    for (auto it = before.rbegin(); it != before.rend(); ++it) expected.push_back("-" + *it);
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(loader.Frees, std::vector<HMODULE>{0x1000}); // the CS-Library had loaded

    loader.MissingEntry = false;
    kestrel::Initialize();
    ASSERT_EQ(Log().size(), static_cast<size_t>(info.UnitCount));
    EXPECT_EQ(Log().back(), "+SybConnect");
    EXPECT_NE(SybConnect::CTLibConnections, nullptr);
    EXPECT_NE(Ctpublic::ct_connect, nullptr);
    // The About dialog's unit makes the form and control classes known to
    // form files while the package runs.
    EXPECT_EQ(vcl::GetClass("TBitBtn"), &vcl::TBitBtn::StaticClassInfo());
    kestrel::Finalize();
    EXPECT_EQ(vcl::GetClass("TBitBtn"), nullptr);
    EXPECT_EQ(loader.Frees, (std::vector<HMODULE>{0x1000, 0x2000, 0x1000}));
    EXPECT_EQ(Ctpublic::ct_connect, nullptr);
}

} // namespace
