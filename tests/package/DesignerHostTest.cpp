// A designer-like host that links the shared host class library itself and
// loads the package with dlopen: the package's Register reaches the host's own
// palette, Finalize takes out everything Register put there (nothing may point
// into the package once it is unloaded) and leaves the host's entries alone,
// and the package registers again after being loaded again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/package/LoadedPackage.h"
#include "tests/support/Watchdog.h"
#include "vcl/Buttons.h"
#include "vcl/DB.h"
#include "vcl/DesignIntf.h"
#include "vcl/System.h"

namespace {

using PackageTesting::Loaded;
using PackageTesting::TLoadedPackage;

const std::string HostPalette = "Data Access/TDataSource;";
const std::string KestrelPalette = "Kestrel/TSybConnect;Kestrel/TSybQuery;";
const std::string NoEditors = "|editor - about -;editor - about -;";
const std::string KestrelEditors = "|editor TSybConnectEditor about TAboutProperty About...;"
                                   "editor - about TAboutProperty About...;";

// The palette as this program sees it, "Page/Class;" in order.
std::string Palette() {
    std::string text;
    for (const vcl::TPaletteEntry& e : vcl::RegisteredComponents())
        text += e.Page + "/" + e.ComponentClass.ClassName + ";";
    return text;
}

class DesignerHost : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::ClearRegistrations();
        vcl::RegisterComponents("Data Access", {vcl::ComponentClass<vcl::TDataSource>()});
    }
    void TearDown() override { vcl::ClearRegistrations(); }
    TestSupport::TWatchdog FWatchdog{45, "loading or unloading the package library"};
};

TEST_F(DesignerHost, FinalizeTakesOutWhatRegisterPutInAndTheReloadedPackageRegistersAgain) {
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        {
            TLoadedPackage lib;
            lib.Initialize();
            lib.Register();
            EXPECT_EQ(Palette(), HostPalette + KestrelPalette);
            EXPECT_EQ(lib.Registrations(), "ok: " + HostPalette + KestrelPalette + KestrelEditors);
            // A component the palette creates runs the package's code.
            {
                const vcl::TComponentClass query = vcl::RegisteredComponents().back().ComponentClass;
                std::unique_ptr<vcl::TComponent> created(query.Create(nullptr));
                EXPECT_EQ(vcl::ClassNameOf(*created), "TSybQuery");
            }
            // Registering again replaces, it does not add.
            lib.Register();
            EXPECT_EQ(Palette(), HostPalette + KestrelPalette);

            lib.Finalize();
            EXPECT_EQ(Palette(), HostPalette);
            // The editors went too (read in a new start: an ended package builds no components).
            lib.Initialize();
            EXPECT_EQ(lib.Registrations(), "ok: " + HostPalette + NoEditors);
            lib.Finalize();
        }
        EXPECT_FALSE(Loaded(KESTREL_PACKAGE_PATH));
        EXPECT_EQ(Palette(), HostPalette);
    }
}

// A host that unloads the package without ending it cannot be helped; one
// that ends it without having started it still gets the registrations out.
TEST_F(DesignerHost, FinalizeTakesOutTheRegistrationsOfAPackageThatWasNotStarted) {
    TLoadedPackage lib;
    lib.Register();
    EXPECT_EQ(Palette(), HostPalette + KestrelPalette);
    lib.Finalize();
    EXPECT_EQ(Palette(), HostPalette);
}

// The class registry is the host's too: the package's end takes back the
// classes its start added and leaves those the host had made known itself.
TEST_F(DesignerHost, TheHostsOwnStreamableClassesOutliveThePackage) {
    vcl::RegisterClasses({&vcl::TDataSource::StaticClassInfo(), &vcl::TBitBtn::StaticClassInfo()});
    {
        TLoadedPackage lib;
        lib.Initialize();
        EXPECT_NE(vcl::GetClass("TSybQuery"), nullptr);
        EXPECT_NE(vcl::GetClass("TDataModule"), nullptr);
        EXPECT_NE(vcl::GetClass("TImage"), nullptr);
        lib.Finalize();
        EXPECT_EQ(vcl::GetClass("TSybQuery"), nullptr);
        EXPECT_EQ(vcl::GetClass("TDataModule"), nullptr); // the package added it
        EXPECT_EQ(vcl::GetClass("TImage"), nullptr);
    }
    EXPECT_EQ(vcl::GetClass("TDataSource"), &vcl::TDataSource::StaticClassInfo());
    EXPECT_EQ(vcl::GetClass("TBitBtn"), &vcl::TBitBtn::StaticClassInfo());
    vcl::UnRegisterClass(vcl::TDataSource::StaticClassInfo());
    vcl::UnRegisterClass(vcl::TBitBtn::StaticClassInfo());
}

int HostExitRuns = 0;
void HostExit() { ++HostExitRuns; }

// So is the exit chain: the package's end runs the actions its units added
// (its libraries go) and not the host's.
TEST_F(DesignerHost, ThePackagesEndLeavesTheHostsExitActions) {
    vcl::ExitProc = HostExit;
    for (int start = 0; start < 2; ++start) {
        TLoadedPackage lib;
        lib.Initialize();
        lib.Finalize();
        EXPECT_EQ(HostExitRuns, 0);
        EXPECT_EQ(vcl::ExitProc, &HostExit);
    }
    vcl::RunExitProcs();
    EXPECT_EQ(HostExitRuns, 1);
}

} // namespace
