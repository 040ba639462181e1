// The password dialog on a connected connection, against a real server (the
// sandbox through FreeTDS's CT-Library): a changed password logs in again
// with it, an unchanged one leaves the login alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/SybConnect.h"
#include "design/SybConnectDesign.h"
#include "design/SybConnectPropertyFrm.h"
#include "packages/Package.h"
#include "sandbox/testing/SandboxProcess.h"
#include "tests/forms/GuiFixture.h"
#include "vcl/FormsTesting/FormsTesting.h"

namespace FormsTests {
namespace {

namespace FT = vcl::FormsTesting;
using SybConnect::TSybConnect;
using SybConnectPropertyFrm::TSybConnectPropertyForm;

class ReloginTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        kestrel::Initialize();
        sandbox::testing::TSandboxOptions options;
        options.Password = "first";
        Server = std::make_unique<sandbox::testing::TSandboxProcess>(options);
        Conn = std::make_unique<TSybConnect>(nullptr);
        Conn->SetServerName(Server->Address());
        Conn->SetUserName("sa");
        Conn->SetPassword("first");
        Conn->SetLoginTimeout(10);
        Conn->SetOnConnect([this](vcl::TObject*) { ++Connects; });
        Conn->SetOnDisconnect([this](vcl::TObject*) { ++Disconnects; });
    }
    void TearDown() override {
        Conn.reset();
        Server.reset();
        kestrel::Finalize();
        GuiTest::TearDown();
    }

    // Types Text over the edit's contents and clicks OK.
    void SetThroughDialog(const std::string& Text) {
        std::function<void()> attach = [this, Text] {
            auto* form = dynamic_cast<TSybConnectPropertyForm*>(Conn->GetOptionsForm());
            ASSERT_NE(form, nullptr);
            FT::WhenShown(*form, [form, Text] {
                FT::Click(*form->ePassword);
                FT::PressKey("a", "ctrl");
                FT::PressKey("BackSpace");
                FT::TypeText(Text);
                FT::Click(*form->BitBtn2);
            });
        };
        FT::AtNextLoop(attach);
        SybConnect::TSybConnectEditor(Conn.get(), nullptr).ExecuteVerb(0);
    }

    std::unique_ptr<sandbox::testing::TSandboxProcess> Server;
    std::unique_ptr<TSybConnect> Conn;
    int Connects = 0;
    int Disconnects = 0;
};

TEST_F(ReloginTest, AChangedPasswordLogsInAgainWithIt) {
    Conn->Connect();
    ASSERT_TRUE(Conn->GetConnected());
    ASSERT_EQ(Connects, 1);

    // The same text: nothing changes, the login stays.
    SetThroughDialog("first");
    EXPECT_TRUE(Conn->GetConnected());
    EXPECT_EQ(Disconnects, 0);
    EXPECT_EQ(Connects, 1);

    // Another text: logged out, then in again with it; the server refuses
    // it, and the failure reaches the caller of the verb.
    std::string raised;
    try {
        SetThroughDialog("second");
    } catch (const std::exception& e) {
        raised = e.what();
    }
    EXPECT_NE(raised.find("Login failed"), std::string::npos) << raised;
    EXPECT_EQ(Conn->GetPassword(), "second");
    EXPECT_EQ(Disconnects, 1);
    EXPECT_FALSE(Conn->GetConnected());
    EXPECT_EQ(Conn->GetOptionsForm(), nullptr);

    // Back to the right one: a later Connect logs in with it.
    SetThroughDialog("first");
    Conn->Connect();
    EXPECT_TRUE(Conn->GetConnected());
    EXPECT_EQ(Connects, 2);
}

} // namespace
} // namespace FormsTests
