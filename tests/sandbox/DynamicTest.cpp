// Dynamic SQL: statements prepared with ct_dynamic through FreeTDS, run with
// their parameters, described and deallocated; and the DYNAMIC tokens no
// real client sends, through the raw wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CtFixture.h"
#include "WireClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

class SandboxDynamic : public CtSandboxTest {
protected:
    // Before each test, creates people with Ada (born set) and Alan (born NULL), on top of the
    // base fixture's login.
    void SetUp() override {
        CtSandboxTest::SetUp();
        ASSERT_FALSE(Run("create table people (id int, name varchar(20), born datetime null) "
                         "insert people values (1, 'Ada', '1815-12-10') insert people values (2, 'Alan', null)")
                         .Failed());
    }
};

// The default param type is CS_INT_TYPE, so only the value needs setting.
CtParam Int(CS_INT v) {
    CtParam p;
    p.intValue = v;
    return p;
}

CtParam Text(const std::string& s) {
    CtParam p;
    p.type = CS_CHAR_TYPE;
    p.text = s;
    return p;
}

// Unlike a Rows-based lookup, this returns "<missing>" without an expectation failure when there
// is no row result at all.
std::string Value(const CtOutcome& o, size_t row = 0, size_t col = 0) {
    const CtResult* r = o.First(CS_ROW_RESULT);
    if (!r || row >= r->rows.size() || col >= r->rows[row].size()) return "<missing>";
    return r->rows[row][col].value_or("<NULL>");
}

// Joins every message as "number: text" on its own line, for failure output.
std::string Texts(const CtOutcome& o) {
    std::string s;
    for (const CtMessage& m : o.messages) s += std::to_string(m.number) + ": " + m.text + "\n";
    return s;
}

// The first message of the outcome numbered `number`, or an empty one.
CtMessage Message(const CtOutcome& o, CS_INT number) {
    // A default CtMessage has number 0 and empty text, so a text comparison against an expected
    // message fails visibly when the message is absent.
    for (const CtMessage& m : o.messages)
        if (m.number == number) return m;
    return {};
}

// Column formats of a CS_DESCRIBE_INPUT or CS_DESCRIBE_OUTPUT of `id`.
std::vector<CS_DATAFMT> Describe(CtClient& c, CS_INT what, const char* id) {
    // Uses a fresh command and returns an empty vector if ct_dynamic or ct_send is refused. Only
    // CS_DESCRIBE_RESULT results add formats, read with 1-based ct_describe indexes up to
    // CS_NUMDATA. Each CS_DATAFMT is zeroed first.
    std::vector<CS_DATAFMT> out;
    CS_COMMAND* cmd = c.NewCommand();
    if (ct_dynamic(cmd, what, const_cast<char*>(id), CS_NULLTERM, nullptr, CS_UNUSED) != CS_SUCCEED) return out;
    if (ct_send(cmd) != CS_SUCCEED) return out;
    CS_INT type = 0;
    while (ct_results(cmd, &type) == CS_SUCCEED) {
        if (type != CS_DESCRIBE_RESULT) continue;
        CS_INT n = 0;
        ct_res_info(cmd, CS_NUMDATA, &n, CS_UNUSED, nullptr);
        for (CS_INT i = 1; i <= n; ++i) {
            CS_DATAFMT f;
            std::memset(&f, 0, sizeof f);
            ct_describe(cmd, i, &f);
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace

TEST_F(SandboxDynamic, PreparedStatementsRunWithTheirParametersUntilDeallocated) {
    const auto prepared = Client.Dynamic(CS_PREPARE, "byid", "select name from people where id = ?");
    ASSERT_FALSE(prepared.Failed()) << Texts(prepared);
    EXPECT_TRUE(prepared.messages.empty()) << Texts(prepared);
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "byid", "", {Int(2)})), "Alan");
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "byid", "", {Int(1)})), "Ada");
    // An id with no match still yields a row result, with zero rows rather than none.
    const auto none = Client.Dynamic(CS_EXECUTE, "byid", "", {Int(9)});
    ASSERT_NE(none.First(CS_ROW_RESULT), nullptr);
    EXPECT_TRUE(none.First(CS_ROW_RESULT)->rows.empty());

    // Values of every kind go in as values: quotes and markers inside them are data.
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "add", "insert into people (id, name) values (?, ?)").Failed());
    // The quote and the question mark are stored unchanged as part of the value.
    const auto added = Client.Dynamic(CS_EXECUTE, "add", "", {Int(3), Text("O'Brien?")});
    EXPECT_FALSE(added.Failed()) << Texts(added);
    CtParam null = Text("");
    // The null flag on a text param sends NULL, which reads back as nullopt. Ordering by id puts
    // id 3 before id 4.
    null.null = true;
    EXPECT_FALSE(Client.Dynamic(CS_EXECUTE, "add", "", {Int(4), null}).Failed());
    const auto back = Run("select name from people where id >= 3 order by id");
    ASSERT_NE(back.First(CS_ROW_RESULT), nullptr);
    EXPECT_EQ(back.First(CS_ROW_RESULT)->rows,
              (std::vector<std::vector<std::optional<std::string>>>{{"O'Brien?"}, {std::nullopt}}));

    // A marker inside a string literal or a comment is not a parameter.
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "lit", "select 'why?' /* ? */, ? + 1").Failed());
    // Only the marker outside the literal and the comment counts, so one parameter is taken, and
    // 41 + 1 gives 42.
    const auto lit = Client.Dynamic(CS_EXECUTE, "lit", "", {Int(41)});
    EXPECT_EQ(Value(lit, 0, 0), "why?");
    EXPECT_EQ(Value(lit, 0, 1), "42");

    const auto gone = Client.Dynamic(CS_DEALLOC, "byid");
    EXPECT_FALSE(gone.Failed()) << Texts(gone);
    // A deallocation that succeeds raises no messages at all.
    EXPECT_TRUE(gone.messages.empty()) << Texts(gone);
    // The id is free again for a new statement.
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "byid", "select id from people where name = ?").Failed());
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "byid", "", {Text("Ada")})), "1");
}

TEST_F(SandboxDynamic, PreparedBlocksUseMarkersWhereverAnExpressionGoes) {
    ASSERT_FALSE(Run("create procedure twice @n int, @out int output as select @out = @n * 2").Failed());
    // The three markers are numbered in text order: the if condition, the exec argument, and the
    // else select.
    const char* text =
        "declare @r int "
        "if ? > 0 begin exec twice ?, @r output select 'positive', @r end "
        "else select 'not positive', ? "
        "print 'done'";
    const auto prepared = Client.Dynamic(CS_PREPARE, "block", text);
    ASSERT_TRUE(prepared.messages.empty()) << Texts(prepared);
    // With 5 > 0, twice receives 21 and returns 42. The third value is not used on this path but
    // must still be sent, since the parameter count must match.
    const auto pos = Client.Dynamic(CS_EXECUTE, "block", "", {Int(5), Int(21), Int(0)});
    EXPECT_FALSE(pos.Failed()) << Texts(pos);
    EXPECT_EQ(Value(pos, 0, 0), "positive");
    EXPECT_EQ(Value(pos, 0, 1), "42");
    // With -1, the else branch returns the third value. The second value goes unused.
    const auto neg = Client.Dynamic(CS_EXECUTE, "block", "", {Int(-1), Int(0), Text("third")});
    EXPECT_EQ(Value(neg, 0, 0), "not positive");
    EXPECT_EQ(Value(neg, 0, 1), "third");
}

TEST_F(SandboxDynamic, DescriptionsGiveTheMarkersAndTheColumns) {
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "d", "select id, name, born from people where id = ? or name = ?").Failed());
    // Input description gives one format per marker. The first is reported as CS_CHAR_TYPE even
    // though it is compared with the int id.
    const auto input = Describe(Client, CS_DESCRIBE_INPUT, "d");
    ASSERT_EQ(input.size(), 2u);
    EXPECT_EQ(input[0].datatype, CS_CHAR_TYPE);
    const auto output = Describe(Client, CS_DESCRIBE_OUTPUT, "d");
    ASSERT_EQ(output.size(), 3u);
    // The name is built from namelen rather than read as a terminated string.
    EXPECT_EQ(std::string(output[1].name, static_cast<size_t>(output[1].namelen)), "name");
    EXPECT_EQ(output[0].datatype, CS_INT_TYPE);
    EXPECT_EQ(output[1].datatype, CS_CHAR_TYPE);
    EXPECT_EQ(output[1].maxlength, 20);
    EXPECT_EQ(output[2].datatype, CS_DATETIME_TYPE);
    // Describing did not run anything away: the statement still runs.
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "d", "", {Int(0), Text("Alan")}), 0, 1), "Alan");
}

TEST_F(SandboxDynamic, WrongParameterCountsAndUnknownIdsAreRefusedByName) {
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "two", "select ? + ?").Failed());
    struct Case {
        std::vector<CtParam> params;
        const char* text;
    } cases[] = {
        {{Int(1)}, "Dynamic SQL statement 'two' takes 2 parameters; 1 parameter was sent."},
        {{Int(1), Int(2), Int(3)}, "Dynamic SQL statement 'two' takes 2 parameters; 3 parameters were sent."},
        {{}, "Dynamic SQL statement 'two' takes 2 parameters; 0 parameters were sent."},
    };
    // Sending 1, 3 or 0 values to a two-marker statement must fail with message 16006. The text
    // uses singular or plural wording by count.
    for (const Case& c : cases) {
        const auto o = Client.Dynamic(CS_EXECUTE, "two", "", c.params);
        EXPECT_TRUE(o.Failed()) << c.text;
        EXPECT_EQ(Message(o, 16006).text, c.text);
    }
    // After the refused counts, the statement still runs with the right count: 1 + 2 gives 3.
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "two", "", {Int(1), Int(2)})), "3");

    // A prepare the server refuses leaves no statement behind: executing it names the id.
    struct Refused {
        const char* text;
        CS_INT number;
    } refused[] = {
        {"select * from nosuch where id = ?", 208},
        {"if ? = 1 begin select 1", 102},
        {"select @undeclared", 137},
    };
    int n = 0;
    for (const Refused& r : refused) {
        // Each refused prepare gets its own id (bad0, bad1, bad2), so no earlier refusal can
        // affect a later one.
        const std::string id = "bad" + std::to_string(n++);
        const auto p = Client.Dynamic(CS_PREPARE, id, r.text);
        EXPECT_TRUE(p.HasMessage(r.number)) << r.text << "\n" << Texts(p);
        const auto e = Client.Dynamic(CS_EXECUTE, id, "", {Int(1)});
        EXPECT_TRUE(e.Failed()) << r.text;
        // The execute fails with 16004, which shows that the refused prepare left no statement
        // under that id.
        EXPECT_EQ(Message(e, 16004).text, "Dynamic SQL statement '" + id + "' is not prepared on this session.");
    }
    EXPECT_EQ(Value(Run("select 'still serving'")), "still serving");
}

TEST_F(SandboxDynamic, IdsBelongToTheirSession) {
    CtClient other;
    ASSERT_TRUE(other.Connect(Server.Address()));
    // The same id is prepared on two sessions with different text. Each session runs its own
    // statement, and a deallocation in one leaves the other's in place.
    ASSERT_FALSE(Client.Dynamic(CS_PREPARE, "q", "select 'mine', ?").Failed());
    ASSERT_FALSE(other.Dynamic(CS_PREPARE, "q", "select 'theirs', ?").Failed());
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "q", "", {Int(1)})), "mine");
    EXPECT_EQ(Value(other.Dynamic(CS_EXECUTE, "q", "", {Int(1)})), "theirs");
    ASSERT_FALSE(other.Dynamic(CS_DEALLOC, "q").Failed());
    EXPECT_EQ(Value(Client.Dynamic(CS_EXECUTE, "q", "", {Int(1)})), "mine");
}

namespace {

// A DYNAMIC token as FreeTDS lays it out: the statement length is always there.
std::vector<uint8_t> DynamicToken(uint8_t type, const std::string& id, const std::string& text = "") {
    // Layout is the marker byte, a two-byte little-endian length, type, status 0, a one-byte id
    // length, the id, a two-byte statement length, and the statement. For id "s1" with "select 2",
    // the token is 6+2+2+8 = 18 bytes, with length 15.
    std::vector<uint8_t> t = {0xE7, 0, 0, type, 0, static_cast<uint8_t>(id.size())};
    t.insert(t.end(), id.begin(), id.end());
    t.push_back(static_cast<uint8_t>(text.size()));
    t.push_back(static_cast<uint8_t>(text.size() >> 8));
    t.insert(t.end(), text.begin(), text.end());
    // The length covers everything after the marker byte and the two length bytes, which is why 3
    // is subtracted.
    const size_t len = t.size() - 3;
    t[1] = static_cast<uint8_t>(len);
    t[2] = static_cast<uint8_t>(len >> 8);
    return t;
}

bool Contains(const std::vector<uint8_t>& reply, const std::string& what) {
    // Searches the reply bytes for the string's bytes, comparing each char as an unsigned byte.
    return std::search(reply.begin(), reply.end(), what.begin(), what.end(),
                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }) != reply.end();
}

// The acknowledgement of `id`: DYNAMIC, length, ACK, status 0, the id.
std::string Ack(const std::string& id) {
    // The length byte counts type, status, id length and the id, so "s1" gives 5. The length's
    // high byte is written as 0.
    std::string s = {'\xE7', static_cast<char>(3 + id.size()), '\0', '\x20', '\0', static_cast<char>(id.size())};
    return s + id;
}

}  // namespace

TEST(SandboxDynamicWire, RequestsNoCtLibraryCallSendsAnswerWithServerErrors) {
    TSandboxProcess server;
    WireClient c(server.Port());
    ASSERT_TRUE(c.Login());
    struct Step {
        std::vector<uint8_t> request;
        std::vector<std::string> expected;  // in the reply
        std::vector<std::string> absent;
    } steps[] = {
        // A bare statement, and one wrapped as FreeTDS wraps it.
        {DynamicToken(0x01, "s1", "select 'bare-' || 'text'"), {Ack("s1")}, {}},
        {DynamicToken(0x01, "s2", "create proc s2 as select 'wrapped-' || 'text'"), {Ack("s2")}, {}},
        {DynamicToken(0x02, "s1"), {Ack("s1"), "bare-text"}, {}},
        {DynamicToken(0x02, "s2"), {Ack("s2"), "wrapped-text"}, {}},
        {DynamicToken(0x01, "s1", "select 2"),
         {"Dynamic SQL statement 's1' is already prepared on this session: deallocate it first."},
         {Ack("s1")}},
        {DynamicToken(0x02, "nosuch"), {"Dynamic SQL statement 'nosuch' is not prepared on this session."}, {Ack("nosuch")}},
        {DynamicToken(0x04, "nosuch"), {"Dynamic SQL statement 'nosuch' is not prepared on this session."}, {}},
        {DynamicToken(0x01, "", "select 1"), {"A dynamic SQL statement needs an id to be prepared under."}, {}},
        {DynamicToken(0x10, "s1"), {"The sandbox does not support dynamic SQL requests of type 0x10."}, {}},
        {DynamicToken(0x08, "imm", "create proc imm as select 'immediate-' || 'result'"), {Ack("imm"), "immediate-result"}, {}},
        // Descriptions asked for by token: the markers as a parameter format, the columns as a row format.
        {DynamicToken(0x01, "s3", "select ? as labelled"), {Ack("s3"), "\xEC"}, {}},
        {DynamicToken(0x40, "s3"), {Ack("s3"), "\xEC"}, {"labelled"}},
        {DynamicToken(0x80, "s3"), {Ack("s3"), "\xEE", "labelled"}, {"\xEC"}},
        {DynamicToken(0x04, "s1"), {Ack("s1")}, {}},
        {DynamicToken(0x02, "s1"), {"Dynamic SQL statement 's1' is not prepared on this session."}, {"bare-text"}},
    };
    int n = 0;
    // The steps share one connection and depend on their order: s1 is prepared, re-preparing it is
    // refused, and the deallocation near the end makes the last execute fail. The absent strings
    // check that refusals carry no acknowledgement and that no stale result leaks.
    for (const Step& s : steps) {
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.SendPacket(0x0F, s.request)) << n;
        // Each step must get a reply within 5000 ms rather than a closed connection. n labels the
        // failing step.
        ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply) << n;
        for (const std::string& e : s.expected) EXPECT_TRUE(Contains(reply, e)) << "step " << n << ": " << e;
        for (const std::string& e : s.absent) EXPECT_FALSE(Contains(reply, e)) << "step " << n << ": " << e;
        ++n;
    }
}

TEST(SandboxDynamicWire, ASessionHoldsABoundedNumberOfStatements) {
    TSandboxProcess server;
    WireClient c(server.Port());
    ASSERT_TRUE(c.Login());
    std::vector<uint8_t> reply;
    // Ids s0 through s511 must each be acknowledged. The next prepare is refused with a message
    // naming the limit and the id.
    for (int k = 0; k < 512; ++k) {
        const std::string id = "s" + std::to_string(k);
        reply.clear();
        ASSERT_TRUE(c.SendPacket(0x0F, DynamicToken(0x01, id, "select ?")));
        ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply);
        ASSERT_TRUE(Contains(reply, Ack(id))) << id;
    }
    reply.clear();
    ASSERT_TRUE(c.SendPacket(0x0F, DynamicToken(0x01, "one-more", "select ?")));
    ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply);
    EXPECT_TRUE(Contains(reply, "A session may hold at most 512 prepared statements: deallocate one before preparing "
                                "'one-more'."));
    // Deallocating one makes room.
    ASSERT_TRUE(c.SendPacket(0x0F, DynamicToken(0x04, "s7")));
    ASSERT_EQ(c.ReadReply(5000), WireClient::Outcome::Reply);
    reply.clear();
    ASSERT_TRUE(c.SendPacket(0x0F, DynamicToken(0x01, "one-more", "select ?")));
    ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply);
    EXPECT_TRUE(Contains(reply, Ack("one-more")));
}

TEST(SandboxDynamicWire, MalformedTokensEndOnlyTheirConnection) {
    TSandboxProcess server;
    CtClient bystander;
    ASSERT_TRUE(bystander.Connect(server.Address()));
    // Each malformed request goes over its own wire connection, since the one before it is
    // expected to close.
    std::vector<uint8_t> shortLength = DynamicToken(0x01, "s", "select 1");
    shortLength[1] = 2;  // too short for even a type, a status and an id length
    std::vector<uint8_t> longText = DynamicToken(0x01, "s", "select 1");
    // With id "s", byte 7 is the low byte of the statement length, set past the eight bytes
    // actually present.
    longText[7] = 200;  // statement length past the token
    std::vector<uint8_t> paramsMissing = DynamicToken(0x02, "s");
    paramsMissing[4] = 0x01;  // "parameters follow", and none do
    for (const auto& request : {shortLength, longText, paramsMissing}) {
        WireClient c(server.Port());
        ASSERT_TRUE(c.Login());
        ASSERT_TRUE(c.SendPacket(0x0F, request));
        // The sandbox must close only the offending connection. The bystander's CT-Library
        // connection, opened before the loop, must keep answering after each request.
        EXPECT_EQ(c.ReadReply(5000), WireClient::Outcome::Closed);
        const auto o = bystander.Run("select 'serving'");
        ASSERT_NE(o.First(CS_ROW_RESULT), nullptr);
        EXPECT_EQ(o.First(CS_ROW_RESULT)->rows[0][0], "serving");
    }
}
