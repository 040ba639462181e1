// One execution end to end: the calls it makes with their values, finding the
// connection, logging it in, the busy cursor, the lock and ActiveQuery while
// it runs, an external connection, and the connection's "use".
#include "Fixture.h"

namespace QueryTests {
namespace {

class ExecuteTest : public QueryTest {
protected:
    // One text per logged Open Client call, in the order the calls were made.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& call : FakeOC::Calls()) out.push_back(call.Text());
        return out;
    }
};

// Compares the whole call sequence of one Open. First a command is allocated, sent and its results
// read. Each column is described and bound. Fetches run until one returns something other than 1.
// Then ct_results repeats until its return differs from 1, and the command is dropped. Each
// ct_results is followed by the same three ct_diag calls.
TEST_F(ExecuteTest, OpenMakesEveryCallWithItsValuesInOrder) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select id, name from t where id > :id");
    // The parameter's value is written into the statement as a literal: ":id" becomes "5" in the
    // text sent below, which ends with "\r\n".
    q->ParamByName("id")->SetValue(vcl::Variant(int32_t(5)));
    FakeOC::QueueResults(FakeOC::Select({Column::Of("id", CS_INT_TYPE), Column::Of("name", CS_CHAR_TYPE, 10)},
                                        {{Value::Int(6), Value::Char("six")}, {Value::Int(7), Value::Null()}}));
    // Clears the log so only the calls made by Open are compared.
    FakeOC::ClearLog();
    q->Open();

    const std::string text = "select id, name from t where id > 5\r\n";
    const std::vector<std::string> expected = {
        "ct_cmd_alloc(con#1, ptr) = 1",
        "ct_command(cmd#1, 148, " + text + ", " + std::to_string(text.size()) + ", -99999) = 1",
        "ct_send(cmd#1) = 1",
        "ct_results(cmd#1, ptr) = 1",
        "ct_diag(con#1, 37, 4701, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4700, -99999, ptr) = 1",
        "ct_diag(con#1, 35, 4702, -99999, null) = 1",
        "ct_res_info(cmd#1, 803, ptr, 4, null) = 1",
        "ct_describe(cmd#1, 1, ptr) = 1",
        "ct_bind(cmd#1, 1, 8, 4, 0, ptr, ptr, ptr) = 1",
        "ct_describe(cmd#1, 2, ptr) = 1",
        "ct_bind(cmd#1, 2, 0, 10, 0, ptr, ptr, ptr) = 1",
        "ct_fetch(cmd#1, -99999, -99999, -99999, null) = 1",
        "ct_fetch(cmd#1, -99999, -99999, -99999, null) = 1",
        "ct_fetch(cmd#1, -99999, -99999, -99999, null) = -204",
        "ct_results(cmd#1, ptr) = 1",
        "ct_diag(con#1, 37, 4701, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4700, -99999, ptr) = 1",
        "ct_diag(con#1, 35, 4702, -99999, null) = 1",
        "ct_results(cmd#1, ptr) = -205",
        "ct_diag(con#1, 37, 4701, -99999, ptr) = 1",
        "ct_diag(con#1, 37, 4700, -99999, ptr) = 1",
        "ct_diag(con#1, 35, 4702, -99999, null) = 1",
        "ct_cmd_drop(cmd#1) = 1",
    };
    // On a mismatch, the full log is printed next to the failure.
    EXPECT_EQ(Texts(), expected) << FakeOC::LogText();

    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(FieldInt(q, "id"), 6);
    EXPECT_EQ(q->FieldByName("name")->AsString(), "six");
    q->Next();
    // The second row's NAME came back null and must read as null, not as empty text.
    EXPECT_TRUE(q->FieldByName("name")->IsNull());
    EXPECT_EQ(q->GetConnectionInUse(), Conn.get());
    // The connection used is remembered after Open, while the command handle is no longer held
    // once all rows have been read.
    EXPECT_EQ(q->GetCommand(), nullptr);
    ExpectRestored();
}

// The statement is checked before the database name is looked up. "NOWHERE" would fail the lookup,
// so the message shows which check ran first, and no command is ever allocated.
TEST_F(ExecuteTest, BlankTextIsRefusedBeforeAnyConnectionIsLookedUp) {
    TSybQuery* q = NewQuery(" \t\r\n  ");
    q->SetDatabaseName("NOWHERE");
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "No SQL statement available");
    }
    EXPECT_EQ(FakeOC::Count("ct_cmd_alloc"), 0);
    EXPECT_FALSE(q->Active());
}

// The database name is matched without regard to case or surrounding whitespace, but an inner
// space makes a different name. The error quotes the name exactly as it was set, and a failed
// lookup leaves no active query on the connection.
TEST_F(ExecuteTest, TheConnectionIsFoundByItsNameKey) {
    Conn->Connect();
    for (const char* name : {"DB", "db", "  Db\t", "\ndB "}) {
        TSybQuery* q = NewQuery("select 1");
        q->SetDatabaseName(name);
        FakeOC::QueueResults(IdRows({1}));
        q->Open();
        EXPECT_EQ(q->GetConnectionInUse(), Conn.get()) << name;
        EXPECT_TRUE(q->Active()) << name;
    }
    TSybQuery* q = NewQuery("select 1");
    q->SetDatabaseName("D B");
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Sybase connection named \"D B\" not found");
    }
    EXPECT_EQ(Conn->GetActiveQuery(), nullptr);
}

// Opening on a closed connection logs it in first. Since a database is set, the login sends its
// own "use". That "use" consumes the first queued result, and the query's select sends second.
TEST_F(ExecuteTest, AClosedConnectionIsLoggedInAndTheQueryKeepsItsHandlersAfterTheUse) {
    Conn->SetDatabase("pubs2");
    TSybQuery* q = NewQuery("select id from t");
    std::vector<std::string> seen;
    q->SetOnServerMessage([&](const SybConnect::TSybMessage& m, bool&) {
        seen.push_back(m.GetText());
        EXPECT_EQ(Conn->GetActiveQuery(), q);
    });
    // The login's "use" is the first command, the query's own the second.
    FakeOC::QueueResults({FakeOC::Result::CmdDone()});
    FakeOC::QueueResults(IdRows({1, 2}));
    // The message is attached to the second ct_send, which is the query's own. The handler then
    // checks that the query is the connection's active query while it runs.
    FakeOC::QueueServerMessage("ct_send", 2, ServerMsg(5701, 10, "query note"));
    q->Open();

    EXPECT_TRUE(Conn->GetConnected());
    ASSERT_TRUE(FakeOC::Find("ct_command", 1));
    EXPECT_EQ(FakeOC::Find("ct_command", 1)->Args[2], "use pubs2\r\n");
    EXPECT_EQ(seen, std::vector<std::string>{"query note"});
    EXPECT_EQ(q->RecordCount(), 2);
    ExpectRestored();
}

// The OnConnect handler disconnects right away, so Open must detect that the connection is still
// closed after connecting. It reports this before allocating any command.
TEST_F(ExecuteTest, AConnectionThatIsStillClosedAfterConnectIsReported) {
    // A login whose OnConnect handler logs out again.
    Conn->SetOnConnect([this](vcl::TObject*) { Conn->Disconnect(); });
    TSybQuery* q = NewQuery("select 1");
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Could not open sybase connection \"DB\"");
    }
    EXPECT_EQ(FakeOC::Count("ct_cmd_alloc"), 0);
    ExpectRestored();
}

// Inside the server message handler, the query must be the active query, the connection lock must
// be held and the cursor must be the SQL wait cursor.
TEST_F(ExecuteTest, WhileItRunsTheQueryIsActiveQueryHoldsTheLockAndShowsTheBusyCursor) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select id from t");
    int calls = 0;
    q->SetOnServerMessage([&](const SybConnect::TSybMessage&, bool&) {
        ++calls;
        EXPECT_EQ(Conn->GetActiveQuery(), q);
        EXPECT_FALSE(LockFree(*Conn));
        EXPECT_EQ(vcl::Screen()->Cursor(), vcl::crSQLWait);
    });
    FakeOC::QueueResults(IdRows({1}));
    FakeOC::QueueServerMessage("ct_results", 0, ServerMsg(1, 10, "note"));
    q->Open();
    // Three matches the three ct_results calls a one-row select makes (see the first test's log),
    // which fits a message queued with call number 0.
    EXPECT_EQ(calls, 3);
    ExpectRestored();
}

// A failed command with a server error raises the error formatted as "Message N,Level L: text". It
// cancels the command once, leaves the query closed and leaves nothing to restore.
TEST_F(ExecuteTest, ServerErrorsOfAStatementRaiseAndLeaveNothingBehind) {
    Conn->Connect();
    TSybQuery* q = NewQuery("select nothing");
    FakeOC::QueueResults({FakeOC::Result::CmdFail()});
    // The count plus one targets the next ct_results call, the one this Open makes.
    FakeOC::QueueServerMessage("ct_results", FakeOC::Count("ct_results") + 1,
                               ServerMsg(207, 16, "Invalid column name 'nothing'."));
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Message 207,Level 16: Invalid column name 'nothing'.");
    }
    EXPECT_EQ(FakeOC::Count("ct_cancel"), 1);
    EXPECT_FALSE(q->Active());
    ExpectRestored();
}

// A statement that returns no rows is sent by both ExecSQL and Open, and Open leaves the query
// inactive.
TEST_F(ExecuteTest, AStatementWithoutRowsLeavesTheQueryClosed) {
    Conn->Connect();
    TSybQuery* q = NewQuery("update t set x = 1");
    std::vector<std::string> events;
    q->BeforeOpen = [&](vcl::TDataSet*) { events.push_back("BeforeOpen"); };
    q->AfterOpen = [&](vcl::TDataSet*) { events.push_back("AfterOpen"); };
    q->AfterClose = [&](vcl::TDataSet*) { events.push_back("AfterClose"); };
    q->ExecSQL();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(FakeOC::Count("ct_send"), 1);
    q->Open();
    EXPECT_EQ(q->State(), vcl::dsInactive);
    EXPECT_EQ(FakeOC::Count("ct_send"), 2);
    // Never opened, so neither AfterOpen nor AfterClose.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "BeforeOpen"}));
    ExpectRestored();
}

// An external connection replaces the database name lookup only when vcl::IsLibrary is set. Its
// server messages then go to the connection's own handler with no active query, and never to the
// query's handler.
TEST_F(ExecuteTest, AnExternalConnectionIsUsedOnlyInsideALibraryAndNeverGetsTheQueryAsActiveQuery) {
    auto other = std::make_unique<TSybConnect>(nullptr);
    other->SetServerName("SRV2");
    other->SetDatabaseName("OTHER");
    other->Connect();
    std::vector<std::string> connectionSaw;
    other->SetOnServerError([&](const SybConnect::TSybMessage& m, bool& handled) {
        connectionSaw.push_back(m.GetText());
        EXPECT_EQ(other->GetActiveQuery(), nullptr);
        handled = true;
    });
    TSybQuery* q = NewQuery("select id from t");
    q->SetDatabaseName("NOWHERE");
    int querySaw = 0;
    q->SetOnServerError([&](const SybConnect::TSybMessage&, bool& handled) {
        ++querySaw;
        handled = true;
    });
    q->SetExternalConnect(other.get());

    // Outside a library the external connection does not apply.
    EXPECT_THROW(q->Open(), vcl::Exception);

    vcl::IsLibrary = true;
    FakeOC::QueueResults(IdRows({4}));
    FakeOC::QueueServerMessage("ct_send", FakeOC::Count("ct_send") + 1, ServerMsg(100, 11, "to the connection"));
    q->Open();
    EXPECT_EQ(q->GetConnectionInUse(), other.get());
    EXPECT_EQ(FieldInt(q, "ID"), 4);
    EXPECT_EQ(connectionSaw, std::vector<std::string>{"to the connection"});
    EXPECT_EQ(querySaw, 0);
    // Once the rows are read, no command handle remains live and the external connection's lock is
    // released.
    EXPECT_EQ(FakeOC::LiveHandleCounts().Commands, 0);
    EXPECT_TRUE(LockFree(*other));
    // The query is closed before the connection it uses is destroyed.
    q->Close();
    other.reset();
}

// SetDatabase sends nothing for a blank name. Otherwise it sends "use " followed by the name
// exactly as given, untrimmed, hence the two spaces below. The server's refusal is raised to the
// caller, yet the new name is still stored.
TEST_F(ExecuteTest, ChangeDatabaseSendsUseWithTheNameAsStoredAndNothingForABlankName) {
    Conn->Connect();
    FakeOC::ClearLog();
    Conn->SetDatabase("   ");
    EXPECT_TRUE(FakeOC::Calls("ct_command").empty());

    Conn->SetDatabase(" pubs2 ");
    auto commands = FakeOC::Calls("ct_command");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Args[2], "use  pubs2 \r\n");
    EXPECT_EQ(Conn->GetActiveQuery(), nullptr);

    // The server's refusal reaches the caller.
    FakeOC::QueueResults({FakeOC::Result::CmdFail()});
    FakeOC::QueueServerMessage("ct_results", FakeOC::Count("ct_results") + 1,
                               ServerMsg(911, 11, "Attempt to locate entry in sysdatabases failed."));
    try {
        Conn->SetDatabase("nosuch");
        FAIL() << "no error";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Message 911,Level 11: Attempt to locate entry in sysdatabases failed.");
    }
    EXPECT_EQ(Conn->GetDatabase(), "nosuch");
    ExpectRestored();
}

// Date literals follow the connection's date order. With order 2, the day comes first in the sent
// text. Once the connection is destroyed, each query using it drops its pointer and formats with
// the default order, month first.
TEST_F(ExecuteTest, ADestroyedConnectionIsForgottenByTheQueriesThatUsedIt) {
    FakeOC::SetDateFormat(2); // day month year
    const vcl::TDateTime moment = vcl::EncodeDate(2001, 1, 3) + vcl::EncodeTime(14, 5, 9, 7);
    TSybQuery* q = NewQuery("select :d");
    q->ParamByName("d")->SetAsDateTime(moment);
    q->ExecSQL();
    ASSERT_EQ(q->GetConnectionInUse(), Conn.get());
    EXPECT_EQ(q->GetSQLText(), "select \"03.01.2001 14:05:09:7\"\r\n");

    TSybQuery* external = NewQuery("select 1");
    // This query references the connection only as its external connection, and must also forget
    // it when the connection is destroyed.
    external->SetExternalConnect(Conn.get());

    Conn.reset();
    // Without a connection literals take the default order, month day year.
    EXPECT_EQ(q->GetConnectionInUse(), nullptr);
    EXPECT_EQ(q->GetSQLText(), "select \"01.03.2001 14:05:09:7\"\r\n");
    EXPECT_EQ(q->ParamStrValue(*q->ParamByName("d")), "\"01.03.2001 14:05:09:7\"");
    EXPECT_EQ(q->DateTimeAsString(moment), "01.03.2001 14:05:09:7");
    // Inside a library the forgotten external connection is no connection.
    vcl::IsLibrary = true;
    // With the library flag set, the forgotten external connection counts as no connection, so
    // ExecSQL raises.
    EXPECT_THROW(external->ExecSQL(), vcl::Exception);
}

} // namespace
} // namespace QueryTests
