// The connection's component editor: its one verb opens the password dialog,
// driven here by synthetic mouse and keyboard input through the X server.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/SybConnect.h"
#include "design/SybConnectDesign.h"
#include "design/SybConnectPropertyFrm.h"
#include "tests/forms/GuiFixture.h"
#include "vcl/FormsTesting/FormsTesting.h"

namespace FormsTests {
namespace {

namespace FT = vcl::FormsTesting;
using SybConnect::TSybConnect;
using SybConnectPropertyFrm::TSybConnectPropertyForm;

class PasswordDialogTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The connection unit only: these tests log in nowhere, so the client
        // libraries stay unloaded.
        SybConnect::Initialization();
        Conn = std::make_unique<TSybConnect>(nullptr);
    }
    void TearDown() override {
        Conn.reset();
        SybConnect::Finalization();
        GuiTest::TearDown();
    }

    // Runs the editor's verb; Drive gets the dialog once it is on the screen.
    void RunOptions(const std::function<void(TSybConnectPropertyForm&)>& Drive) {
        SybConnect::TSybConnectEditor editor(Conn.get(), nullptr);
        bool driven = false;
        // The dialog is created inside ExecuteVerb; find it through the
        // connection's reference once the loop runs.
        std::function<void()> attach;
        attach = [&] {
            auto* form = dynamic_cast<TSybConnectPropertyForm*>(Conn->GetOptionsForm());
            ASSERT_NE(form, nullptr) << "the dialog is kept in the options form reference while shown";
            FT::WhenShown(*form, [&, form] {
                driven = true;
                Drive(*form);
            });
        };
        FT::AtNextLoop(attach);
        editor.ExecuteVerb(0);
        EXPECT_TRUE(driven);
        EXPECT_EQ(Conn->GetOptionsForm(), nullptr);
    }

    std::unique_ptr<TSybConnect> Conn;
};

TEST_F(PasswordDialogTest, OkWritesTheTypedPasswordCancelKeepsTheOld) {
    struct TCase {
        const char* Name;
        std::string Typed;   // after clearing the edit
        bool Ok;
        std::string Expected;
    } cases[] = {
        {"ok", "N3w Secret!", true, "N3w Secret!"},
        {"ok-empty", "", true, ""},
        {"cancel", "ignored", false, "old pw"},
    };
    for (const TCase& c : cases) {
        Conn->SetPassword("old pw");
        RunOptions([&](TSybConnectPropertyForm& form) {
            // The current password, masked.
            EXPECT_EQ(form.ePassword->GetText(), "old pw") << c.Name;
            EXPECT_EQ(FT::ShownText(*form.ePassword), "******") << c.Name;
            FT::SaveScreenshot(form, ScreenshotPath(std::string("SybConnectPropertyForm-") + c.Name));
            FT::Click(*form.ePassword);
            FT::PressKey("a", "ctrl");
            FT::PressKey("BackSpace");
            FT::TypeText(c.Typed);
            FT::Click(c.Ok ? static_cast<vcl::TControl&>(*form.BitBtn2) : *form.BitBtn1);
        });
        EXPECT_EQ(Conn->GetPassword(), c.Expected) << c.Name;
    }
}

TEST_F(PasswordDialogTest, EnterIsOkAndEscapeIsCancel) {
    Conn->SetPassword("before");
    RunOptions([](TSybConnectPropertyForm& form) {
        FT::Click(*form.ePassword);
        FT::TypeText("-more");
        FT::PressKey("Escape");
    });
    EXPECT_EQ(Conn->GetPassword(), "before");
    RunOptions([](TSybConnectPropertyForm& form) {
        FT::Click(*form.ePassword);
        FT::PressKey("End");
        FT::TypeText("-more");
        FT::PressKey("Return");
    });
    EXPECT_EQ(Conn->GetPassword(), "before-more");
}

TEST_F(PasswordDialogTest, TheConnectionGoingAwayWhileShownCancelsTheDialog) {
    Conn->SetPassword("pw");
    SybConnect::TSybConnectEditor editor(Conn.get(), nullptr);
    std::function<void()> attach = [&] {
        auto* form = dynamic_cast<TSybConnectPropertyForm*>(Conn->GetOptionsForm());
        ASSERT_NE(form, nullptr);
        FT::WhenShown(*form, [&, form] {
            FT::Click(*form->ePassword);
            FT::TypeText("x");
            Conn.reset();
            EXPECT_EQ(form->GetConnection(), nullptr);
            // A click on OK that arrives now finds nothing to write to.
            FT::Click(*form->BitBtn2);
        });
    };
    FT::AtNextLoop(attach);
    editor.ExecuteVerb(0);
    EXPECT_EQ(Conn, nullptr);
}

} // namespace
} // namespace FormsTests
