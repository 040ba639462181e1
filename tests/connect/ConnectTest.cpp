// Login and logout through the scripted Open Client: every call with its values,
// the property writers, the host name and the libraries that are not there.
#include <dlfcn.h>

#include <cstring>

#include "Fixture.h"

namespace ConnectTests {
namespace {

using namespace Cstypes;

// NewConnect builds a connection with the fixed login values that appear in the expected call
// texts below, and records each connect and disconnect event in Events.
class ConnectTest : public FakeOCTest {
protected:
    std::unique_ptr<TSybConnect> NewConnect() {
        auto c = std::make_unique<TSybConnect>(nullptr);
        c->SetServerName("SRV");
        c->SetUserName("sa");
        c->SetPassword("secret");
        c->SetApplicationName("app");
        // Events are appended rather than counted, so tests can check their order as well as their
        // number.
        c->SetOnConnect([this](vcl::TObject*) { Events.push_back("connect"); });
        c->SetOnDisconnect([this](vcl::TObject*) { Events.push_back("disconnect"); });
        return c;
    }
    // Renders each call recorded by the fake with its arguments and result, in call order.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& call : FakeOC::Calls()) out.push_back(call.Text());
        return out;
    }
    std::vector<std::string> Events;
};

// The login timeout 5 is set before login, and the date format reads 0 until Connect takes the
// fake's 3. The whole call sequence, each value included, must match in order, and OnConnect fires
// once.
TEST_F(ConnectTest, ConnectMakesEveryCallWithItsValuesInOrder) {
    auto c = NewConnect();
    c->SetLoginTimeout(5);
    EXPECT_EQ(c->GetDateFormat(), 0);
    FakeOC::SetDateFormat(3);
    c->Connect();

    const std::vector<std::string> expected = {
        "cs_ctx_alloc(112, ptr) = 1",
        "ct_init(ctx#1, 112) = 1",
        "ct_con_alloc(ctx#1, ptr) = 1",
        "ct_diag(con#1, 36, -99999, -99999, null) = 1",
        "ct_con_props(con#1, 34, 9132, " + std::to_string(CS_TRUE) + ", -99999, null) = 1",
        "ct_con_props(con#1, 34, 9100, sa, -9, null) = 1",
        "ct_con_props(con#1, 34, 9101, secret, -9, null) = 1",
        "ct_con_props(con#1, 34, 9102, app, -9, null) = 1",
        "ct_con_props(con#1, 34, 9103, testhost, -9, null) = 1",
        "ct_config(ctx#1, 34, 9116, 5, -99999, null) = 1",
        "ct_config(ctx#1, 34, 9117, -9999, -99999, null) = 1",
        "ct_connect(con#1, SRV, -9) = 1",
        "ct_options(con#1, 33, 5007, ptr, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4701, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4700, -99999, ptr) = 1",
        "ct_diag(con#1, 35, 4702, -99999, null) = 1",
    };
    // The full fake log is streamed on failure to show where the sequences part.
    EXPECT_EQ(Texts(), expected) << FakeOC::LogText();
    EXPECT_TRUE(c->GetConnected());
    EXPECT_EQ(c->GetDateFormat(), 3);
    EXPECT_NE(c->GetContext(), nullptr);
    EXPECT_NE(c->GetConnection(), nullptr);
    EXPECT_EQ(Events, std::vector<std::string>{"connect"});
    EXPECT_EQ(FakeOC::ConfigInt(CS_LOGIN_TIMEOUT), 5);
    EXPECT_EQ(FakeOC::ConPropInt(CS_DIAG_TIMEOUT), 1);

    // Connected: nothing more, no event.
    FakeOC::ClearLog();
    // On a live login, Connect and Open make no library call and fire no second event.
    c->Connect();
    c->Open();
    EXPECT_TRUE(FakeOC::Calls().empty());
    EXPECT_EQ(Events.size(), 1u);
}

// Disconnect must close and drop the connection, then call OnDisconnect, then exit and drop the
// context. The handler sees two logged calls, which shows it runs after the close and drop but
// while GetConnected is still true and the context still exists.
TEST_F(ConnectTest, DisconnectClosesDropsThenTellsThenReleasesTheContext) {
    auto c = NewConnect();
    c->Connect();
    FakeOC::ClearLog();
    bool connectedInEvent = false;
    bool contextInEvent = false;
    c->SetOnDisconnect([&](vcl::TObject* sender) {
        EXPECT_EQ(sender, c.get());
        connectedInEvent = c->GetConnected();
        contextInEvent = c->GetContext() != nullptr;
        // The call count at the time of the event shows where the handler runs in the sequence.
        Events.push_back("disconnect:" + std::to_string(FakeOC::Calls().size()));
    });
    c->Disconnect();
    const std::vector<std::string> expected = {
        "ct_close(con#1, -99999) = 1",
        "ct_con_drop(con#1) = 1",
        "ct_exit(ctx#1, 300) = 1",
        "cs_ctx_drop(ctx#1) = 1",
    };
    EXPECT_EQ(Texts(), expected) << FakeOC::LogText();
    EXPECT_EQ(Events, (std::vector<std::string>{"connect", "disconnect:2"}));
    EXPECT_TRUE(connectedInEvent);
    EXPECT_TRUE(contextInEvent);
    EXPECT_FALSE(c->GetConnected());
    EXPECT_EQ(c->GetContext(), nullptr);
    EXPECT_EQ(c->GetDateFormat(), 1); // kept after logout

    FakeOC::ClearLog();
    c->Disconnect();
    c->Close();
    EXPECT_TRUE(FakeOC::Calls().empty());
}

// The first ct_close fails, so Disconnect calls ct_close again with 301 in place of -99999. It
// then drops the connection and ends disconnected.
TEST_F(ConnectTest, DisconnectForcesTheCloseWhenTheOrderlyOneFails) {
    auto c = NewConnect();
    c->Connect();
    FakeOC::ClearLog();
    FakeOC::FailCall("ct_close", 1);
    c->Disconnect();
    ASSERT_GE(FakeOC::Calls().size(), 3u);
    EXPECT_EQ(FakeOC::Calls()[0].Text(), "ct_close(con#1, -99999) = 0");
    EXPECT_EQ(FakeOC::Calls()[1].Text(), "ct_close(con#1, 301) = 1");
    EXPECT_EQ(FakeOC::Calls()[2].Name, "ct_con_drop");
    EXPECT_FALSE(c->GetConnected());
}

// The raising handler's exception reaches the caller only after the login and context are gone.
// Destroying a second live login with the same handler must release its context too, which the
// cs_ctx_drop count of 2 shows.
TEST_F(ConnectTest, OnDisconnectRaisingStillReleasesEverything) {
    auto c = NewConnect();
    c->Connect();
    c->SetOnDisconnect([](vcl::TObject*) { throw vcl::Exception("handler failed"); });
    try {
        c->Disconnect();
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "handler failed");
    }
    EXPECT_FALSE(c->GetConnected());
    EXPECT_EQ(c->GetContext(), nullptr);
    EXPECT_EQ(FakeOC::Count("cs_ctx_drop"), 1);

    // Destroying a live connection whose handler raises must not end the process.
    c->Connect();
    c.reset();
    EXPECT_EQ(FakeOC::Count("cs_ctx_drop"), 2);
}

// On a live login, an unchanged user name, a login timeout, a blank database and a host name make
// no call. GetHostName still returns testhost after SetHostName("other").
TEST_F(ConnectTest, WritersReconnectOnlyForANewValue) {
    auto c = NewConnect();
    c->Connect();
    FakeOC::ClearLog();
    c->SetUserName("sa"); // same value
    c->SetLoginTimeout(9);
    c->SetDatabase("   "); // blank: no "use"
    c->SetHostName("other");
    EXPECT_TRUE(FakeOC::Calls().empty()) << FakeOC::LogText();
    EXPECT_EQ(c->GetHostName(), "testhost");

    // A new user name gives one disconnect and one connect. The new login picks up the timeout 9
    // stored earlier.
    c->SetUserName("bob");
    EXPECT_EQ(Events, (std::vector<std::string>{"connect", "disconnect", "connect"}));
    EXPECT_EQ(FakeOC::ConPropText(CS_USERNAME), "bob");
    EXPECT_EQ(FakeOC::ConfigInt(CS_LOGIN_TIMEOUT), 9); // taken at the next login

    // Each writer that logs in anew.
    c->SetServerName("SRV2");
    EXPECT_EQ(FakeOC::ConnectedServer(), "SRV2");
    c->SetPassword("pw2");
    EXPECT_EQ(FakeOC::ConPropText(CS_PASSWORD), "pw2");
    c->SetApplicationName("app2");
    EXPECT_EQ(FakeOC::ConPropText(CS_APPNAME), "app2");
    // 9 is the first connect plus a disconnect and connect for each of the four changed values: 1
    // + 2 × 4.
    EXPECT_EQ(Events.size(), 9u);

    c->SetConnected(false);
    EXPECT_FALSE(c->GetConnected());
    c->SetConnected(true);
    EXPECT_TRUE(c->GetConnected());
    c->Reconnect();
    EXPECT_TRUE(c->GetConnected());
    // After SetConnected(false/true) and Reconnect, only one context is live, so re-logging in
    // leaves no context behind.
    EXPECT_EQ(FakeOC::LiveHandleCounts().Contexts, 1);
}

// 0 means no limit, which the library takes as CS_NO_LIMIT; a live login
// takes a new value at once, a negative one is refused and changes nothing.
TEST_F(ConnectTest, CommandTimeoutReachesTheContextAndTheLiveConnection) {
    // Before login the timeout is only stored: no call is made, and Connect writes 7 into the
    // context configuration.
    auto c = NewConnect();
    EXPECT_EQ(c->GetCommandTimeout(), 0);
    c->SetCommandTimeout(7);
    EXPECT_TRUE(FakeOC::Calls().empty()) << FakeOC::LogText();
    c->Connect();
    EXPECT_EQ(FakeOC::ConfigInt(CS_TIMEOUT), 7);

    FakeOC::ClearLog();
    // On a live login each new value goes straight to the connection properties. 0 is sent as
    // -9999, not as 0, and no reconnect happens.
    c->SetCommandTimeout(0);
    c->SetCommandTimeout(3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ct_con_props(con#1, 34, 9117, -9999, -99999, null) = 1",
                                                 "ct_con_props(con#1, 34, 9117, 3, -99999, null) = 1"}));
    EXPECT_EQ(Events, std::vector<std::string>{"connect"});

    FakeOC::ClearLog();
    try {
        // A negative value is refused before anything is stored or sent, so 3 stays in place and
        // the log stays empty.
        c->SetCommandTimeout(-1);
        ADD_FAILURE() << "a negative timeout was taken";
    } catch (const vcl::Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid CommandTimeout value -1");
    }
    EXPECT_EQ(c->GetCommandTimeout(), 3);
    EXPECT_TRUE(FakeOC::Calls().empty()) << FakeOC::LogText();

    // A reconnect configures the new context with the stored 3.
    c->Reconnect();
    EXPECT_EQ(FakeOC::ConfigInt(CS_TIMEOUT), 3);
}

// The second ct_connect fails with a queued client message. The writer raises but keeps the new
// name, and the connection ends logged out after one disconnect and no further connect.
TEST_F(ConnectTest, ANewServerThatCannotBeReachedLeavesItDisconnected) {
    auto c = NewConnect();
    c->Connect();
    FakeOC::QueueClientMessage("ct_connect", 2, ClientMsg(20009, 9, "Unable to connect"));
    FakeOC::FailCall("ct_connect", 2);
    EXPECT_THROW(c->SetServerName("NOWHERE"), vcl::Exception);
    EXPECT_EQ(c->GetServerName(), "NOWHERE");
    EXPECT_FALSE(c->GetConnected());
    EXPECT_EQ(Events, (std::vector<std::string>{"connect", "disconnect"}));
}

// A database with surrounding spaces makes a "use" follow the login. When its send fails, Connect
// raises yet stays logged in without firing OnConnect. The handler is cleared so the cleanup
// disconnect adds no event.
TEST_F(ConnectTest, DatabaseChangeFailingAfterLoginLeavesItConnectedWithoutOnConnect) {
    auto c = NewConnect();
    c->SetDatabase(" pubs ");
    FakeOC::FailCall("ct_send", 0);
    EXPECT_THROW(c->Connect(), vcl::Exception);
    EXPECT_TRUE(c->GetConnected());
    EXPECT_TRUE(Events.empty());
    c->SetOnDisconnect(nullptr);
    c->Disconnect();
}

// ---------------------------------------------------------------- host name

struct HostNameCase {
    const char* Name;
    // The value the host-name call returns; 0 is success.
    int HostResult;
    // Copied with its terminator into the host buffer.
    const char* Host;
    bool ComputerResult;
    // Copied without a terminator, so only ComputerSize decides how much is read.
    const char* Computer;
    // Written back through the size pointer, as the length of the computer name.
    uint32_t ComputerSize;
    std::string Expected;
};

void PrintTo(const HostNameCase& k, std::ostream* os) { *os << k.Name; }


class HostNameTest : public ConnectTest, public ::testing::WithParamInterface<HostNameCase> {};

// The host call gets a 256-byte buffer pre-filled with 'x'. The computer call gets 16 bytes
// pre-filled with 'y'. The host result wins when it succeeds and is non-empty, then the computer
// name cut to its returned size, then "".
TEST_P(HostNameTest, FallsBackFromHostToComputerToEmpty) {
    const HostNameCase& k = GetParam();
    int hostBuffer = 0;
    uint32_t computerBuffer = 0;
    vcl::Platform::SetHostNameCalls({[&](char* buf, int size) {
                                         hostBuffer = size;
                                         std::memset(buf, 'x', static_cast<size_t>(size));
                                         std::memcpy(buf, k.Host, std::strlen(k.Host) + 1);
                                         return k.HostResult;
                                     },
                                     [&](char* buf, uint32_t* size) {
                                         computerBuffer = *size;
                                         std::memset(buf, 'y', *size);
                                         std::memcpy(buf, k.Computer, std::strlen(k.Computer));
                                         *size = k.ComputerSize;
                                         return k.ComputerResult;
                                     }});
    EXPECT_EQ(TSybConnect::GetDefaultHostName(), k.Expected);
    EXPECT_EQ(hostBuffer, 256);
    // The computer call is checked only in cases where it was made.
    if (computerBuffer) {
        EXPECT_EQ(computerBuffer, 16u);
    }
}

// hostEmpty reads 4 of "MACHINE", giving MACH. computerFull reads all 16 bytes with no terminator
// in the buffer. bothFail gives "".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostNameTest,
    ::testing::Values(HostNameCase{"host", 0, "db-host", true, "PC", 2, "db-host"},
                      HostNameCase{"hostFails", -1, "ignored", true, "MACHINE", 7, "MACHINE"},
                      HostNameCase{"hostEmpty", 0, "", true, "MACHINE", 4, "MACH"},
                      HostNameCase{"computerFull", -1, "", true, "ABCDEFGHIJKLMNOP", 16, "ABCDEFGHIJKLMNOP"},
                      HostNameCase{"bothFail", -1, "", false, "PC", 2, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The host name is looked up at the first Connect, not at construction, and is kept with its space
// and tab. A reconnect does not look it up again, even after the platform answer changed.
TEST_F(ConnectTest, HostNameIsFoundOnceAndKeptUntrimmed) {
    vcl::Platform::SetHostNameCalls({[](char* buf, int) {
                                         std::strcpy(buf, " box\t");
                                         return 0;
                                     },
                                     [](char*, uint32_t*) { return false; }});
    auto c = NewConnect();
    EXPECT_EQ(c->GetHostName(), "");
    c->Connect();
    EXPECT_EQ(c->GetHostName(), " box\t");
    EXPECT_EQ(FakeOC::ConPropText(CS_HOSTNAME), " box\t");
    vcl::Platform::SetHostNameCalls({[](char* buf, int) {
                                         std::strcpy(buf, "changed");
                                         return 0;
                                     },
                                     [](char*, uint32_t*) { return false; }});
    c->Reconnect();
    EXPECT_EQ(FakeOC::ConPropText(CS_HOSTNAME), " box\t");
}

// -------------------------------------------------- libraries not loaded

// Loads through dlopen, except the files of the library a test takes away.
void StartWithout(const char* const* missing) {
    // missing points at a library's two file names. Only those two get 0; every other name goes to
    // dlopen, whose null result on failure is also a failed load.
    vcl::Platform::SetLibraryLoader(
        {[missing](const char* file) -> vcl::Platform::HMODULE {
             // Exactly two elements are compared, so the array must hold at least two names.
             for (int i = 0; i < 2; ++i)
                 if (std::strcmp(file, missing[i]) == 0) return 0;
             return reinterpret_cast<vcl::Platform::HMODULE>(dlopen(file, RTLD_NOW));
         },
         [](vcl::Platform::HMODULE m, const char* name) { return dlsym(reinterpret_cast<void*>(m), name); },
         [](vcl::Platform::HMODULE m) { return dlclose(reinterpret_cast<void*>(m)) == 0; }});
}

// Each test finalizes the package and restores the default loader, so the next test starts
// unloaded.
class MissingLibraryTest : public ::testing::Test {
protected:
    void TearDown() override {
        kestrel::Finalize();
        vcl::Platform::ResetLibraryLoader();
    }
};

// With both CS file names refused, Connect must raise a message naming the CS-Library and both
// names tried, and stay logged out.
TEST_F(MissingLibraryTest, ConnectNamesTheMissingCSLibraryAndTheFilesTried) {
    StartWithout(Cspublic::CSLibraryFileNames);
    kestrel::Initialize();
    ASSERT_FALSE(Cspublic::csDLLLoaded);
    TSybConnect c(nullptr);
    try {
        c.Connect();
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "The Open Client CS-Library is not loaded (tried libsybcs64.so, libct.so.4)");
    }
    EXPECT_FALSE(c.GetConnected());
}

TEST_F(MissingLibraryTest, ConnectNamesTheMissingCTLibraryAndTheFilesTried) {
    StartWithout(Ctpublic::CTLibraryFileNames);
    kestrel::Initialize();
    ASSERT_TRUE(Cspublic::csDLLLoaded);
    ASSERT_FALSE(Ctpublic::ctDLLLoaded);
    // Clears the fake's record so the count below covers only this Connect.
    FakeOC::Reset();
    TSybConnect c(nullptr);
    try {
        c.Connect();
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "The Open Client CT-Library is not loaded (tried libsybct64.so, libkestrel_freetds_ct.so)");
    }
    EXPECT_FALSE(c.GetConnected());
    EXPECT_EQ(FakeOC::Count("cs_ctx_alloc"), 0); // nothing half-started
}

} // namespace
} // namespace ConnectTests
