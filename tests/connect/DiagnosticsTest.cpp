// Reading a connection's message queue: which handler hears what, what is
// raised and how texts are joined, broken connections, failing reads, and the
// message objects themselves.
#include <cstring>

#include "Fixture.h"

namespace ConnectTests {
namespace {

using namespace Cstypes;
using SybConnect::TSybMessage;
using SybConnect::TSybMessageProc;

// Each test gets a logged-in connection with a disconnect counter and an empty log, so expected
// calls start after the login.
class DiagnosticsTest : public FakeOCTest {
protected:
    void SetUp() override {
        FakeOCTest::SetUp();
        c = std::make_unique<TTestConnect>(nullptr);
        c->SetOnDisconnect([this](vcl::TObject*) { ++Disconnects; });
        c->Connect();
        FakeOC::ClearLog();
    }
    void TearDown() override {
        // The connection is destroyed before the base teardown, while the fake still serves its
        // logout calls.
        c.reset();
        FakeOCTest::TearDown();
    }
    // Runs CheckMessages; the raised text, or "" when nothing was raised.
    std::string Check() {
        try {
            c->CheckMessages();
        } catch (const vcl::Exception& e) {
            return e.Message();
        }
        return "";
    }
    std::unique_ptr<TTestConnect> c;
    int Disconnects = 0;
};

// A handler that records its name and marks the message handled.
TSybMessageProc Recorder(std::vector<std::string>& heard, std::string name) {
    // heard is captured by reference and must outlive the handler; name is copied.
    return [&heard, name](const TSybMessage& m, bool& handled) {
        heard.push_back(name + ":" + m.GetText());
        // Marking the message handled keeps it from being raised.
        handled = true;
    };
}

struct ChoiceCase {
    const char* Name;
    // The first four flags choose which handlers are set; Active makes a query active.
    bool ConnMsg, ConnErr, QueryMsg, QueryErr, Active;
    std::vector<std::string> Heard;
    std::string Raised;
};

void PrintTo(const ChoiceCase& k, std::ostream* os) { *os << k.Name; }


class HandlerChoiceTest : public DiagnosticsTest, public ::testing::WithParamInterface<ChoiceCase> {};

// A query's handler is used only while a query is active, and each kind of message picks
// separately: the query's handler if set, otherwise the connection's. With no handler at all, the
// severity-16 error is raised and the severity-10 message is dropped.
TEST_P(HandlerChoiceTest, QueryHandlersWinOneByOne) {
    const ChoiceCase& k = GetParam();
    std::vector<std::string> heard;
    if (k.ConnMsg) c->SetOnServerMessage(Recorder(heard, "connMsg"));
    if (k.ConnErr) c->SetOnServerError(Recorder(heard, "connErr"));
    if (k.QueryMsg) c->QueryOnServerMessage = Recorder(heard, "queryMsg");
    if (k.QueryErr) c->QueryOnServerError = Recorder(heard, "queryErr");
    if (k.Active) c->SetActiveQuery(StandInQuery());
    FakeOC::PostServerMessage(ServerMsg(5701, 10, "info"));
    FakeOC::PostServerMessage(ServerMsg(208, 16, "error"));
    EXPECT_EQ(Check(), k.Raised);
    EXPECT_EQ(heard, k.Heard);
    // Clears the active query before teardown destroys the connection.
    c->SetActiveQuery(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerChoiceTest,
    ::testing::Values(
        ChoiceCase{"ConnectionOnly", true, true, false, false, false, {"connMsg:info", "connErr:error"}, ""},
        ChoiceCase{"QueryBoth", true, true, true, true, true, {"queryMsg:info", "queryErr:error"}, ""},
        ChoiceCase{"QueryErrorConnectionMessage", true, false, false, true, true, {"connMsg:info", "queryErr:error"}, ""},
        ChoiceCase{"QueryMessageConnectionError", true, true, true, false, true, {"queryMsg:info", "connErr:error"}, ""},
        ChoiceCase{"NoActiveQuery", true, true, true, true, false, {"connMsg:info", "connErr:error"}, ""},
        ChoiceCase{"NoHandlers", false, false, false, false, true, {}, "Message 208,Level 16: error"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Severity 10 is information: handled is ignored, and nothing is raised with or without a handler.
// Severity 11 is an error: it is raised when no handler exists or the handler leaves handled
// false, which is also its starting value. The queue empties and the login stays.
TEST_F(DiagnosticsTest, SeverityTenInformsAndElevenIsAnError) {
    std::vector<std::string> seen;
    c->SetOnServerMessage([&](const TSybMessage& m, bool& handled) {
        seen.push_back(std::to_string(m.GetMsgNumber()) + "/" + std::to_string(m.GetSeverity()) + "/" + m.GetText());
        handled = false; // ignored for information
    });
    FakeOC::PostServerMessage(ServerMsg(0, 10, "printed"));
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(seen, std::vector<std::string>{"0/10/printed"});

    c->SetOnServerMessage(nullptr);
    FakeOC::PostServerMessage(ServerMsg(0, 10, "printed"));
    EXPECT_EQ(Check(), "");

    FakeOC::PostServerMessage(ServerMsg(2601, 11, "dup key"));
    EXPECT_EQ(Check(), "Message 2601,Level 11: dup key");

    c->SetOnServerError([](const TSybMessage&, bool& handled) { EXPECT_FALSE(handled); });
    FakeOC::PostServerMessage(ServerMsg(2601, 11, "dup key"));
    EXPECT_EQ(Check(), "Message 2601,Level 11: dup key"); // heard but not handled
    EXPECT_TRUE(c->GetConnected());
    EXPECT_EQ(FakeOC::QueuedServerMessages(), 0);
}

// Errors are joined with ";\n" and "first \n" loses its trailing space and newline. Information is
// left out. Client error 20017 at severity 9 breaks the login: the text ends there, so 20006 is
// not in it. The connection is closed and dropped without OnDisconnect, but the context is kept.
TEST_F(DiagnosticsTest, ErrorsJoinAndABrokenConnectionIsReleasedWithoutTheContext) {
    FakeOC::PostServerMessage(ServerMsg(1, 16, "first \n"));
    FakeOC::PostServerMessage(ServerMsg(2, 11, "second"));
    FakeOC::PostServerMessage(ServerMsg(3, 10, "information is not raised"));
    FakeOC::PostClientMessage(ClientMsg(20017, 9, "EOF"));
    FakeOC::PostClientMessage(ClientMsg(20006, 9, "never read"));
    EXPECT_EQ(Check(),
              "Message 1,Level 16: first;\n"
              "Message 2,Level 11: second;\n"
              "Client library error 20017, severity 9, number 49, origin 0, layer 0 EOF");
    EXPECT_FALSE(c->GetConnected());
    EXPECT_EQ(c->GetConnection(), nullptr);
    EXPECT_NE(c->GetContext(), nullptr);
    EXPECT_EQ(Disconnects, 0);
    EXPECT_EQ(FakeOC::Count("ct_exit"), 0);
    EXPECT_EQ(FakeOC::Count("cs_ctx_drop"), 0);
    ASSERT_TRUE(FakeOC::Find("ct_close"));
    EXPECT_EQ(FakeOC::Find("ct_close")->Args[1], "-99999");
    EXPECT_EQ(FakeOC::Count("ct_con_drop"), 1);
    // The queue was read in full and cleared first; nothing touched it after
    // the connection went.
    bool dropped = false;
    // Fails if any ct_diag comes after ct_con_drop in the log.
    for (const auto& call : FakeOC::Calls()) {
        if (call.Name == "ct_con_drop") dropped = true;
        EXPECT_FALSE(dropped && call.Name == "ct_diag") << "read after the connection went";
    }

    FakeOC::ClearLog();
    // After the break, Disconnect has nothing to close, and a check has nothing to read.
    c->Disconnect();
    EXPECT_TRUE(FakeOC::Calls().empty());
    EXPECT_EQ(Check(), ""); // nothing left to read

    // The next login starts from a fresh context.
    c->Connect();
    // The next login leaves one live context.
    EXPECT_EQ(FakeOC::LiveHandleCounts().Contexts, 1);
}

// A severity-0 client message is neither raised nor breaking, and it is still cleared. Severity 6
// breaks the login and is raised.
TEST_F(DiagnosticsTest, AnInformationalClientMessageNeitherRaisesNorBreaks) {
    FakeOC::PostClientMessage(ClientMsg(20100, 0, "note"));
    EXPECT_EQ(Check(), "");
    EXPECT_TRUE(c->GetConnected());
    EXPECT_EQ(FakeOC::QueuedClientMessages(), 0);

    FakeOC::PostClientMessage(ClientMsg(20100, 0, "note"));
    FakeOC::PostClientMessage(ClientMsg(20003, 6, "timed out"));
    EXPECT_EQ(Check(), "Client library error 20003, severity 6, number 35, origin 0, layer 0 timed out");
    EXPECT_FALSE(c->GetConnected());
}

// Even an empty queue costs three ct_diag calls, and CSCHECK reads the queue only for a result
// other than CS_SUCCEED.
TEST_F(DiagnosticsTest, AnEmptyQueueRaisesNothingAndIsStillCleared) {
    EXPECT_EQ(Check(), "");
    const std::vector<std::string> expected = {
        "ct_diag(con#1, 37, 4701, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4700, -99999, ptr) = 1",
        "ct_diag(con#1, 35, 4702, -99999, null) = 1",
    };
    std::vector<std::string> texts;
    for (const auto& call : FakeOC::Calls()) texts.push_back(call.Text());
    EXPECT_EQ(texts, expected);

    FakeOC::ClearLog();
    c->CSCHECK(CS_SUCCEED);
    EXPECT_TRUE(FakeOC::Calls().empty());
    c->CSCHECK(CS_FAIL);
    EXPECT_EQ(FakeOC::Calls().size(), 3u);
}

struct ReadFailure {
    const char* Name;
    // The failing read, counted from the ct_diag calls made so far.
    int Occurrence; // of ct_diag after the login
};

void PrintTo(const ReadFailure& k, std::ostream* os) { *os << k.Name; }


class ReadFailureTest : public DiagnosticsTest, public ::testing::WithParamInterface<ReadFailure> {};

// Any failing read raises "Message handling failed", leaves both messages queued and keeps the
// login.
TEST_P(ReadFailureTest, RaisesMessageHandlingFailedAndKeepsTheQueue) {
    FakeOC::PostServerMessage(ServerMsg(208, 16, "error"));
    FakeOC::PostClientMessage(ClientMsg(20100, 0, "note"));
    // Adding the current count makes the failure land on that read within this check.
    FakeOC::FailCall("ct_diag", FakeOC::Count("ct_diag") + GetParam().Occurrence);
    EXPECT_EQ(Check(), "Message handling failed");
    EXPECT_EQ(FakeOC::QueuedServerMessages(), 1);
    EXPECT_EQ(FakeOC::QueuedClientMessages(), 1);
    EXPECT_TRUE(c->GetConnected());
}

// Reads 1 to 4 are the server count, a server message, the client count and a client message.
INSTANTIATE_TEST_SUITE_P(Reads, ReadFailureTest,
                         ::testing::Values(ReadFailure{"ServerCount", 1}, ReadFailure{"ServerMessage", 2},
                                           ReadFailure{"ClientCount", 3}, ReadFailure{"ClientMessage", 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The error handler logs in anew by changing the user name. The client EOF read later in the same
// check is still raised but must not drop the new login, so ct_con_drop runs only once, for the
// old connection.
TEST_F(DiagnosticsTest, AClientErrorReadBeforeAHandlerLoggedInAnewLeavesTheNewLoginAlone) {
    int heard = 0;
    c->SetOnServerError([&](const TSybMessage&, bool& handled) {
        ++heard;
        handled = true;
        c->SetUserName(c->GetUserName() + "x"); // reconnects
    });
    FakeOC::PostServerMessage(ServerMsg(1, 16, "one"));
    FakeOC::PostClientMessage(ClientMsg(20017, 9, "EOF"));
    CS_CONNECTION* const before = c->GetConnection();
    EXPECT_EQ(Check(), "Client library error 20017, severity 9, number 49, origin 0, layer 0 EOF");
    EXPECT_EQ(heard, 1);
    // The broken login went with the reconnect; the new one is not dropped.
    EXPECT_TRUE(c->GetConnected());
    EXPECT_NE(c->GetConnection(), nullptr);
    EXPECT_NE(c->GetConnection(), before);
    EXPECT_EQ(FakeOC::Count("ct_con_drop"), 1);
    EXPECT_EQ(Check(), "");
}

// A query run inside the handler raises its own server error to its own caller. The outer message
// is heard only once, and the outer check raises nothing.
TEST_F(DiagnosticsTest, AQueryRunFromAHandlerRaisesItsOwnErrorsAndNeverSeesTheMessageAgain) {
    std::vector<std::string> heard, nested;
    c->SetOnServerMessage([&](const TSybMessage& m, bool&) {
        heard.push_back(m.GetText());
        // Stops the handler after three calls, so a repeated message would show up in heard
        // instead of recursing.
        if (heard.size() > 3) return; // a bound against a handler fed the same message forever
        SybConnect::TSybQuery q(nullptr);
        q.SetDatabaseName(c->GetDatabaseName());
        q.GetSQL()->SetText("select * from no_such_table");
        FakeOC::QueueServerMessage("ct_send", FakeOC::Count("ct_send") + 1, ServerMsg(208, 16, "not found"));
        try {
            q.ExecSQL();
        } catch (const vcl::Exception& e) {
            nested.push_back(e.Message());
        }
    });
    FakeOC::PostServerMessage(ServerMsg(0, 10, "outer note"));
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(heard, std::vector<std::string>{"outer note"});
    EXPECT_EQ(nested, std::vector<std::string>{"Message 208,Level 16: not found"});
    EXPECT_TRUE(c->GetConnected());
}

// A raising handler loses only the message it raised on. "two" and the EOF stay queued and come
// out in the next check ahead of "three", which was posted later.
TEST_F(DiagnosticsTest, AHandlerThatRaisesLeavesTheRestForTheNextCheck) {
    c->SetOnServerError([](const TSybMessage& m, bool&) { throw vcl::Exception("handler: " + m.GetText()); });
    FakeOC::PostServerMessage(ServerMsg(1, 16, "one"));
    FakeOC::PostServerMessage(ServerMsg(2, 16, "two"));
    FakeOC::PostClientMessage(ClientMsg(20017, 9, "EOF"));
    EXPECT_EQ(Check(), "handler: one");
    EXPECT_TRUE(c->GetConnected());

    // The message the handler raised on is not offered again; the rest is,
    // before anything queued since.
    FakeOC::PostServerMessage(ServerMsg(3, 16, "three"));
    c->SetOnServerError(nullptr);
    EXPECT_EQ(Check(),
              "Message 2,Level 16: two;\nMessage 3,Level 16: three;\n"
              "Client library error 20017, severity 9, number 49, origin 0, layer 0 EOF");
    EXPECT_FALSE(c->GetConnected());
}

// ------------------------------------------------------------ message objects

TEST(MessageObjects, CopyTheRecordAsFarAsItsTextReaches) {
    // textlen 5000 is cut to the size of the text field, 3 keeps "aaa", and -1 gives "".
    // GetMsgText ends with a space after the text.
    Cspublic::CS_SERVERMSG server{};
    server.msgnumber = 102;
    server.severity = 15;
    std::memset(server.text, 'a', sizeof server.text);
    server.textlen = 5000; // beyond the field: cut to it
    const SybConnect::TSybServerMessage s(&server);
    EXPECT_EQ(s.GetText(), std::string(sizeof server.text, 'a'));
    server.textlen = 3;
    EXPECT_EQ(SybConnect::TSybServerMessage(&server).GetMsgText(), "Message 102,Level 15: aaa ");
    server.textlen = -1;
    EXPECT_EQ(SybConnect::TSybServerMessage(&server).GetText(), "");

    // A null record gives zeros and empty text.
    const SybConnect::TSybServerMessage none(nullptr);
    EXPECT_EQ(none.GetMsgNumber(), 0);
    EXPECT_EQ(none.GetSeverity(), 0);
    EXPECT_EQ(none.GetText(), "");

    Cspublic::CS_CLIENTMSG client{};
    // GetMsgText splits msgnumber by bytes. 0x04030201 = 67305985 gives number 1 from the low
    // byte, origin 3 from the third byte and layer 4 from the top byte. Likewise 20017 = 0x4E31
    // gives number 49.
    client.msgnumber = 0x04030201;
    client.severity = 5;
    std::memcpy(client.msgstring, "x\0y", 3);
    client.msgstringlen = 3; // byte for byte, NUL included
    const SybConnect::TSybClientMessage m(&client);
    EXPECT_EQ(m.GetText(), std::string("x\0y", 3));
    client.msgstringlen = 1;
    EXPECT_EQ(SybConnect::TSybClientMessage(&client).GetMsgText(),
              "Client library error 67305985, severity 5, number 1, origin 3, layer 4 x ");
    // As a signed value 0xFF000000 is -16777216, which shows as layer 255 with number and origin
    // 0.
    client.msgnumber = static_cast<CS_INT>(0xFF000000u);
    EXPECT_EQ(SybConnect::TSybClientMessage(&client).GetMsgText(),
              "Client library error -16777216, severity 5, number 0, origin 0, layer 255 x ");
    EXPECT_EQ(SybConnect::TSybClientMessage(nullptr).GetText(), "");
}

} // namespace
} // namespace ConnectTests
