// Message handlers are application code: one that disconnects, logs in anew or
// runs a query on the same connection while its message is dispatched.
#include "tests/integration/Fixture.h"

namespace Integration {
namespace {

class HandlerTest : public IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        Conn->Connect();
        Exec("create procedure e2e_fails as\n"
             "raiserror 20001 'first failure'\n"
             "raiserror 20002 'second failure'\n"
             "return 1");
    }
    static constexpr const char* kBothFailures = "Message 20001,Level 16: first failure;\n"
                                                 "Message 20002,Level 16: second failure";
};

// What a handler does to the login while its message is dispatched. A new
// login's handle may well have the old one's address.
struct TLoginAction {
    const char* name;
    std::function<void(TSybConnect&)> act;
    bool connectedAfter;
};
const TLoginAction kLoginActions[] = {
    {"Disconnect", [](TSybConnect& c) { c.Disconnect(); }, false},
    {"a login property", [](TSybConnect& c) { c.SetApplicationName(c.GetApplicationName() + "x"); }, true},
};

TEST_F(HandlerTest, AHandlerThatDisconnectsOrLogsInAnewStillGetsEveryMessageOnce) {
    for (const TLoginAction& c : kLoginActions) {
        SCOPED_TRACE(c.name);
        if (!Conn->GetConnected()) Conn->Connect();
        std::vector<std::string> seen;
        Conn->SetOnServerError([&](const SybConnect::TSybMessage& m, bool&) {
            seen.push_back(m.GetText());
            if (seen.size() == 1) c.act(*Conn);
        });
        // The errors nobody handled are raised, nothing is read from the
        // released handle.
        EXPECT_EQ(Raised([&] { Exec("exec e2e_fails"); }), kBothFailures);
        EXPECT_EQ(seen, (std::vector<std::string>{"first failure", "second failure"}));
        EXPECT_EQ(Conn->GetConnected(), c.connectedAfter);
        Conn->SetOnServerError(nullptr);
        EXPECT_EQ(Select("select 7"), (std::vector<TRow>{{"7"}}));
    }
}

TEST_F(HandlerTest, AHandlerThatEndsTheLoginBeforeTheRowsEndsTheQueryWithAClearError) {
    for (const TLoginAction& c : kLoginActions) {
        SCOPED_TRACE(c.name);
        if (!Conn->GetConnected()) Conn->Connect();
        Conn->SetOnServerError([&](const SybConnect::TSybMessage&, bool& handled) {
            handled = true;
            c.act(*Conn);
        });
        TSybQuery* q = NewQuery("raiserror 20003 'stop here'\nselect 1");
        EXPECT_EQ(Raised([&] { q->Open(); }), "Connection \"E2E\" was closed while a query ran on it");
        EXPECT_FALSE(q->Active());
        EXPECT_EQ(Conn->GetConnected(), c.connectedAfter);
        // The next execution runs (and logs in again where needed).
        Conn->SetOnServerError(nullptr);
        EXPECT_EQ(Select("select 8"), (std::vector<TRow>{{"8"}}));
    }
}

// The server takes no new command on a connection before the results of the
// last one end, and sending one anyway makes the library give up on the login
// under the query that is still reading: the nested query is refused before
// anything is sent, its error raised inside the handler.
TEST_F(HandlerTest, AQueryRunFromAHandlerDuringAnExecutionIsRefusedInsideTheHandler) {
    const std::string busy = "Connection \"E2E\" is busy with the results of another query";
    for (const std::string batch : {"print 'outer note'", "print 'outer note'\nselect 1"}) {
        SCOPED_TRACE(batch);
        std::vector<std::string> seen, nested;
        Conn->SetOnServerMessage([&](const SybConnect::TSybMessage& m, bool&) {
            seen.push_back(m.GetText());
            // A bound against a handler fed the same message again and again.
            if (seen.size() > 3) return;
            nested.push_back(Raised([&] { Exec("select * from no_such_table"); }));
        });
        TSybQuery* q = NewQuery(batch);
        q->Open();
        EXPECT_EQ(seen, std::vector<std::string>{"outer note"});
        EXPECT_EQ(nested, std::vector<std::string>{busy});
        EXPECT_TRUE(Conn->GetConnected());
        Conn->SetOnServerMessage(nullptr);
        EXPECT_EQ(Select("select 9"), (std::vector<TRow>{{"9"}}));
    }
}

} // namespace
} // namespace Integration
