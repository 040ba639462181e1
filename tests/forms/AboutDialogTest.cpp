// The About property's editor opens the About dialog as a real window: the
// edited component's class name as its large caption, the link buttons ask
// the platform to open the makers' addresses, OK closes it and it is freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/SybConnect.h"
#include "design/KestrelAboutFrm.h"
#include "design/SybConnectDesign.h"
#include "tests/forms/GuiFixture.h"
#include "vcl/Forms.h"
#include "vcl/FormsTesting/FormsTesting.h"
#include "vcl/Platform.h"

namespace FormsTests {
namespace {

namespace FT = vcl::FormsTesting;
using KestrelAboutFrm::TAboutComp;

// Fixture that registers the SybConnect design-time editors afresh for each test and records each
// spawn request instead of starting a process.
class AboutDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The connection unit only: these tests log in nowhere, so the client
        // libraries stay unloaded.
        SybConnect::Initialization();
        // Registrations are cleared before Register, so each test sees only what
        // SybConnect::Register adds and nothing left by an earlier test.
        vcl::ClearRegistrations();
        SybConnect::Register();
        // Each argv the platform would launch is appended to Spawned and reported as started, so
        // the link buttons can be checked without opening a mail client or browser.
        vcl::Platform::SetSpawnCall([this](const std::vector<std::string>& argv) {
            Spawned.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        // Reset before the fixture goes away, because the installed spawn call captures this and
        // would otherwise point into a destroyed fixture.
        vcl::Platform::ResetSpawnCall();
        SybConnect::Finalization();
        GuiTest::TearDown();
    }

    // The About dialog the application owns while it is shown.
    static TAboutComp* ShownAbout() {
        // Scans the components the application owns and returns the first TAboutComp, or nullptr
        // when it owns none.
        for (int i = 0; i < vcl::Application()->ComponentCount(); ++i)
            if (auto* f = dynamic_cast<TAboutComp*>(vcl::Application()->Components(i))) return f;
        return nullptr;
    }

    // One entry per spawn request, in call order; each entry holds the full argv, program first.
    std::vector<std::vector<std::string>> Spawned;
};

TEST_F(AboutDialogTest, ShowsTheEditedComponentsClassAndVersion) {
    SybConnect::TSybConnect conn(nullptr);
    SybConnect::TSybQuery query(nullptr);
    struct TCase {
        vcl::TComponent* Component;
        const char* ClassName;
    } cases[] = {{&conn, "TSybConnect"}, {&query, "TSybQuery"}};
    // Each case runs the About editor on one component and expects that component's class name as
    // the dialog's large caption.
    for (const TCase& c : cases) {
        // The count of owned components before the editor runs; the same count afterwards shows
        // the dialog was freed.
        const int owned = vcl::Application()->ComponentCount();
        std::string caption, version, windowTitle;
        // Edit() runs the dialog modally and returns only once it closes. The checks are therefore
        // queued for the next loop pass: they read the captions, save a screenshot and press OK,
        // which ends the modal loop.
        std::function<void()> attach = [&] {
            TAboutComp* form = ShownAbout();
            // ASSERT_NE inside this lambda returns only from the lambda, not from the test.
            ASSERT_NE(form, nullptr) << "the dialog is owned by the application";
            FT::WhenShown(*form, [&, form] {
                caption = form->Label1->GetCaption();
                version = form->VersionLabel->GetCaption();
                windowTitle = form->GetCaption();
                FT::SaveScreenshot(*form, ScreenshotPath(std::string("About-") + c.ClassName));
                FT::Click(*form->Button1);
            });
        };
        FT::AtNextLoop(attach);
        // The editor is looked up by the property's type and its name "About", with this case's
        // component as the only selection.
        auto editor = vcl::GetPropertyEditor(typeid(SybConnect::TKestrelAbout*), {c.Component}, "About", nullptr);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetValue(), "About...");
        editor->Edit();
        EXPECT_EQ(caption, c.ClassName);
        EXPECT_EQ(version, "Version 1.3");
        EXPECT_EQ(windowTitle, "About...");
        // Freed when it closed.
        EXPECT_EQ(vcl::Application()->ComponentCount(), owned);
        EXPECT_EQ(ShownAbout(), nullptr);
    }
}

// Both speed buttons are clicked in turn and then OK; only the two link clicks should ask the
// platform to open anything.
TEST_F(AboutDialogTest, LinkButtonsOpenTheMailLinkAndTheWebAddress) {
    SybConnect::TSybQuery query(nullptr);
    std::function<void()> attach = [&] {
        TAboutComp* form = ShownAbout();
        ASSERT_NE(form, nullptr);
        FT::WhenShown(*form, [form] {
            FT::Click(*form->SpeedButton1);
            FT::Click(*form->SpeedButton2);
            FT::Click(*form->Button1);
        });
    };
    FT::AtNextLoop(attach);
    // The About property editor is constructed directly rather than looked up, with the query as
    // its only selection.
    SybConnect::TAboutProperty({nullptr}, {&query}, "About").Edit();
    // Exactly two spawns, one per link button; OK spawns nothing.
    ASSERT_EQ(Spawned.size(), 2u);
    const std::string mail = std::string("mailto:") + KestrelAboutFrm::SupportAddress() +
                             "?Subject=Letter%20from%20ABOUT%20OF%20Kestrel&BODY=Dear%20authors%21%20";
    // The whole mailto link, built from the support address and the fixed subject and body query,
    // goes to xdg-open as one argument.
    EXPECT_EQ(Spawned[0], (std::vector<std::string>{"xdg-open", mail}));
    EXPECT_EQ(Spawned[1], (std::vector<std::string>{"xdg-open", KestrelAboutFrm::WebAddress()}));
}

} // namespace
} // namespace FormsTests
