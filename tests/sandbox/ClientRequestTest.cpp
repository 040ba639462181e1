// Requests as independent TDS 5.0 clients send them: their log-in batches,
// the plain-text language packet, unnamed parameters, nesting without end,
// and the values and type names they expect ASE's answers for.
#include <gtest/gtest.h>

#include <algorithm>

#include "CtFixture.h"
#include "WireClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

class SandboxClients : public CtSandboxTest {};

// Returns the cell at row and col of the first row result. A missing result or an index out of
// range gives "<missing>", and a SQL NULL gives "<NULL>". That way a failed EXPECT_EQ prints what
// came back instead of reading out of bounds. For example, an expected "1" checked against a batch
// that returned no rows reports "<missing>".
std::string Value(const CtOutcome& o, size_t row = 0, size_t col = 0) {
    const CtResult* r = o.First(CS_ROW_RESULT);
    if (!r || row >= r->rows.size() || col >= r->rows[row].size()) return "<missing>";
    return r->rows[row][col].value_or("<NULL>");
}

}  // namespace

// Each batch puts a set statement and then a select on the same line or the next one, with no
// separator between them. The select must run as its own statement, raise no message, and return
// the value shown. In the last case, set textsize 100 is followed by select @@textsize, which
// reads back "100", so the option takes effect before the next statement of the same batch.
TEST_F(SandboxClients, StatementAfterASetOptionStandsOnItsOwn) {
    struct Case {
        const char* batch;
        const char* value;
    } cases[] = {
        {"set nocount on select 1", "1"},
        {"set nocount on\nselect 2", "2"},
        {"set quoted_identifier on select 3", "3"},
        {"set ansinull on select 4", "4"},
        {"set nocount off select 5", "5"},
        {"set nocount on set textsize 100 select @@textsize", "100"},
    };
    // Every case runs on the same connection, so options turned on by earlier cases stay on for
    // the later ones. The textsize of 100 holds only until the login batch below sets it again.
    for (const Case& c : cases) {
        const auto o = Run(c.batch);
        EXPECT_FALSE(o.Failed()) << c.batch;
        EXPECT_TRUE(o.messages.empty()) << c.batch << ": " << (o.messages.empty() ? "" : o.messages[0].text);
        EXPECT_EQ(Value(o), c.value) << c.batch;
    }
    // A common log-in batch: both options take effect.
    const auto login = Run("SET QUOTED_IDENTIFIER ON\nSET TEXTSIZE 2147483647");
    EXPECT_FALSE(login.Failed());
    EXPECT_TRUE(login.messages.empty());
    // The value is read in a separate batch, which shows the option outlived the batch that set
    // it. 2147483647 is the largest 32-bit signed integer.
    EXPECT_EQ(Value(Run("select @@textsize")), "2147483647");
    // With quoted_identifier on, "a b" names a column rather than being a string, so the outer
    // select returns the inner column's 7.
    EXPECT_EQ(Value(Run("select \"a b\" from (select 7 as \"a b\")")), "7");
}

namespace {

// Searches the raw reply bytes for the string's bytes. Each char is compared as an unsigned byte,
// so chars above 0x7F, such as the first byte that envChange builds, still match.
bool Contains(const std::vector<uint8_t>& reply, const std::string& what) {
    return std::search(reply.begin(), reply.end(), what.begin(), what.end(),
                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }) != reply.end();
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Talks to the server below the client library: it logs in, sends hand-built packets, and checks
// the reply by searching its bytes for expected text rather than decoding the reply.
TEST(SandboxWire, PlainTextLanguagePacketIsABatch) {
    TSandboxProcess server;
    WireClient c(server.Port());
    ASSERT_TRUE(c.Login());
    // Longer than one packet: the text goes on in the next packet of the message.
    const std::string batch = "/*" + std::string(900, '.') + "*/ select 'first-' || 'result' select * from nosuch";
    ASSERT_TRUE(c.SendPacket(0x01, Bytes(batch)));
    std::vector<uint8_t> reply;
    ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply);
    EXPECT_TRUE(Contains(reply, "first-result"));
    EXPECT_TRUE(Contains(reply, "nosuch not found."));
    // The connection goes on, for either kind of language request.
    for (const auto& [type, payload] : {std::pair{uint8_t{0x01}, Bytes("select 'again'")},
                                        std::pair{uint8_t{0x0F}, LanguageToken("select 'tokenised'")}}) {
        reply.clear();
        ASSERT_TRUE(c.SendPacket(type, payload));
        ASSERT_EQ(c.ReadReply(5000, &reply), WireClient::Outcome::Reply);
        EXPECT_TRUE(Contains(reply, type == 0x01 ? "again" : "tokenised"));
    }
}

// The second client, other, connects first and only runs a plain select after each runaway batch,
// which shows that one session hitting the limit does not stop another.
TEST(SandboxNesting, EndlessNestingStopsAtSixteenLevelsAndTheServerServesOn) {
    TSandboxProcess server;
    CtClient other;
    ASSERT_TRUE(other.Connect(server.Address()));
    CtClient client;
    ASSERT_TRUE(client.Connect(server.Address()));
    // mixed nests without end by exec-ing a string that calls mixed again, so a procedure call and
    // dynamic SQL alternate at each level.
    ASSERT_FALSE(client.Run("create procedure mixed as exec ('exec mixed')").Failed());
    struct Case {
        const char* batch;
    } cases[] = {
        {"declare @s varchar(50) select @s = 'exec (@s)' exec (@s)"},
        {"exec mixed"},
        {"exec ('exec mixed')"},
    };
    // All three batches nest without end: a dynamic exec that runs itself, the procedure, and a
    // string that calls the procedure. Each must fail with message 217, whose text must be exactly
    // the one below.
    for (const Case& c : cases) {
        const auto o = client.Run(c.batch);
        EXPECT_TRUE(o.Failed()) << c.batch;
        EXPECT_TRUE(o.HasMessage(217)) << c.batch;
        for (const CtMessage& m : o.messages) {
            if (m.number == 217) {
                EXPECT_EQ(m.text, "Maximum stored procedure nesting level exceeded (limit 16).");
            }
        }
        // Both sessions go on.
        EXPECT_EQ(Value(client.Run("select 'client'")), "client") << c.batch;
        EXPECT_EQ(Value(other.Run("select 'other'")), "other") << c.batch;
    }
    // Sixteen levels of exec() run; the seventeenth is refused.
    const auto counted = client.Run("declare @n int, @s varchar(60) select @n = 0 "
                                    "select @s = 'select @n = @n + 1 exec (@s)' exec (@s) select @n");
    ASSERT_NE(counted.First(CS_ROW_RESULT), nullptr);
    EXPECT_EQ(counted.First(CS_ROW_RESULT)->rows.back()[0], "16");
    EXPECT_TRUE(counted.HasMessage(217));
}

// An empty string stored in text reads back as one blank, and in image as one zero byte. Drain
// binds every column as character data, so image bytes arrive as hex digits, which is why x'01'
// reads as "01". Non-empty values and NULLs come back unchanged.
TEST_F(SandboxClients, EmptyTextAndImageReadBackAsOneBlankOrZeroByte) {
    ASSERT_FALSE(Run("create table ti (id int, t text null, i image null) "
                     "insert into ti values (1, '', '') insert into ti values (2, 'x', x'01') "
                     "insert into ti values (3, null, null)")
                     .Failed());
    const auto o = Run("select t, i from ti order by id");
    const CtResult* r = o.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->rows.size(), 3u);
    EXPECT_EQ(r->rows[0][0], " ");
    EXPECT_EQ(r->rows[0][1], "00");
    EXPECT_EQ(r->rows[1][0], "x");
    EXPECT_EQ(r->rows[1][1], "01");
    EXPECT_FALSE(r->rows[2][0].has_value());
    EXPECT_FALSE(r->rows[2][1].has_value());
    // A text expression alike.
    EXPECT_EQ(Value(Run("select convert(text, '')")), " ");
}

namespace {

// Builds an int parameter and leaves its type at CtParam's default; SendWithParams sends intValue
// for any type other than CS_CHAR_TYPE. An empty name makes the parameter unnamed.
CtParam Int(CS_INT v, const std::string& name = "") {
    CtParam p;
    p.name = name;
    p.intValue = v;
    return p;
}

// Builds an unnamed char parameter, which SendWithParams sends as text.
CtParam Chars(const std::string& v) {
    CtParam p;
    p.type = CS_CHAR_TYPE;
    p.text = v;
    return p;
}

}  // namespace

// Unnamed parameters bind, in order, to the variables of the text in the order they first appear.
// In "select @in2 + 1, @P0, @in2 * 10" with 5 and 7, @in2 comes first and gets 5, and @P0 gets 7,
// giving 6, 7 and 50. @B and @b count as one variable, which gets 2, so @a gets 3.
TEST_F(SandboxClients, UnnamedLanguageParametersBindToTheTextsVariablesInOrder) {
    struct Case {
        const char* sql;
        std::vector<CtParam> params;
        std::vector<std::string> row;
    } cases[] = {
        {"select @x, @y", {Int(1), Chars("two")}, {"1", "two"}},
        // First appearance decides, not the names' order or spelling.
        {"select @in2 + 1, @P0, @in2 * 10", {Int(5), Int(7)}, {"6", "7", "50"}},
        {"select @B, @a where @b = 2", {Int(2), Int(3)}, {"2", "3"}},
        // The batch's own variables and @@globals are not parameters; named ones bind by name.
        {"declare @t int select @t = @in1 * 2 select @t, @@nestlevel, @in2",
         {Int(4), Int(9)},
         {"8", "0", "9"}},
        {"select @first, @named, @second", {Int(1), Int(2, "@named"), Int(3)},
         {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        const auto o = Client.Language(c.sql, c.params);
        EXPECT_TRUE(o.messages.empty()) << c.sql << ": " << (o.messages.empty() ? "" : o.messages[0].text);
        const CtResult* r = o.First(CS_ROW_RESULT);
        ASSERT_NE(r, nullptr) << c.sql;
        ASSERT_EQ(r->rows.size(), 1u) << c.sql;
        std::vector<std::string> row;
        // NULL cells become "<NULL>" so a whole row compares with one EXPECT_EQ.
        for (const auto& v : r->rows.back()) row.push_back(v.value_or("<NULL>"));
        EXPECT_EQ(row, c.row) << c.sql;
    }
    // A variable no parameter reaches is undeclared, as without parameters.
    EXPECT_TRUE(Client.Language("select @a, @b", {Int(1)}).HasMessage(137));
}

// Every case must fail with exactly one message of severity 16 and return no row result. An
// unknown type in a declaration gives 2715, while one in convert or cast gives 243, each with its
// own text.
TEST_F(SandboxClients, UnknownTypeNamesAreRefusedWithAseErrors) {
    struct Case {
        const char* sql;
        CS_INT number;
        const char* text;
    } cases[] = {
        {"create table t (a foo)", 2715, "Can't find type 'foo'."},
        {"create table t (id int primary key, a varchar(10) not null, b nosuch(3) null)", 2715,
         "Can't find type 'nosuch'."},
        {"declare @v foo", 2715, "Can't find type 'foo'."},
        {"select convert(nosuchtype, 1)", 243, "Type nosuchtype is not a defined system type."},
        {"select cast('<a/>' as xml)", 243, "Type xml is not a defined system type."},
    };
    for (const Case& c : cases) {
        const auto o = Run(c.sql);
        EXPECT_TRUE(o.Failed()) << c.sql;
        EXPECT_EQ(o.First(CS_ROW_RESULT), nullptr) << c.sql;
        ASSERT_EQ(o.messages.size(), 1u) << c.sql;
        EXPECT_EQ(o.messages[0].number, c.number) << c.sql;
        EXPECT_EQ(o.messages[0].severity, 16) << c.sql;
        EXPECT_EQ(o.messages[0].text, c.text) << c.sql;
    }
    EXPECT_TRUE(Run("select * from t").HasMessage(208));  // nothing was created
    // Known names in every spelling still work, and constraints are not columns.
    ASSERT_FALSE(Run("create table k (a double precision, b char varying(5), c numeric(5,2), d int, "
                     "constraint pk primary key (d), unique (a))").Failed());
    // Adding a column of an unknown type gets the same 2715 as create; adding one of a known type
    // succeeds.
    EXPECT_TRUE(Run("alter table k add e bogus").HasMessage(2715));
    EXPECT_FALSE(Run("alter table k add e money null").Failed());
    // Value checks only the first cell: convert to varchar(3) cuts 12345 to "123". The other two
    // expressions only need the batch to run.
    EXPECT_EQ(Value(Run("select convert(varchar(3), 12345), cast(2.5 as int), cast('x' as char(2)) + 'y'")), "123");
}

TEST(SandboxWire, LoginNamingACharsetGetsItBackAsTheSessionsCharset) {
    TSandboxProcess server;
    // ENVCHANGE type 3 carrying the name: E3, length, 3, name length, name, empty old value.
    auto envChange = [](const std::string& name) {
        std::string t = {'\xE3', static_cast<char>(name.size() + 3), '\0', '\3', static_cast<char>(name.size())};
        return t + name + '\0';
    };
    // Each charset gets a fresh connection. Its login reply must hold the environment change with
    // exactly that name, and the informational message naming it.
    for (const std::string charset : {"iso_1", "utf8"}) {
        WireClient c(server.Port());
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.Login("", charset, &reply)) << charset;
        EXPECT_TRUE(Contains(reply, envChange(charset))) << charset;
        EXPECT_TRUE(Contains(reply, "Changed client character set setting to '" + charset + "'.")) << charset;
    }
    // A client that converts characters itself names none and is told none.
    WireClient c(server.Port());
    std::vector<uint8_t> reply;
    // An empty charset means the reply must not hold the phrase "character set" at all.
    ASSERT_TRUE(c.Login("", "", &reply));
    EXPECT_FALSE(Contains(reply, "character set"));
}

// Each query's rows are compared cell by cell through Value, so NULLs compare as "<NULL>". The
// type codes in sysobjects are two chars wide, as "P " shows.
TEST_F(SandboxClients, SystemTablesDescribeWhatTheDatabaseHolds) {
    ASSERT_FALSE(Run("create table t_sys (id int not null, name varchar(20), amount numeric(12,2))").Failed());
    ASSERT_FALSE(Run("create procedure p_sys as select 1").Failed());
    struct Case {
        const char* query;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"select name, id, csid from master..syscharsets order by type",
         {{"utf8", "190", "0"}, {"bin_utf8", "50", "190"}}},
        {"select name, type, sysstat from sysobjects where name in ('t_sys', 'p_sys', 'syscolumns') order by name",
         {{"p_sys", "P ", "4"}, {"syscolumns", "S ", "1"}, {"t_sys", "U ", "3"}}},
        {"select c.colid, c.name, c.type, c.usertype, c.length, c.prec, c.scale, c.status from syscolumns c "
         "join master.dbo.sysobjects o on o.id = c.id where o.name = 't_sys' order by c.colid",
         {{"1", "id", "56", "7", "4", "<NULL>", "<NULL>", "0"},
          {"2", "name", "39", "2", "20", "<NULL>", "<NULL>", "8"},
          {"3", "amount", "63", "10", "17", "12", "2", "8"}}},
        {"select name, type, usertype from systypes where name in ('int', 'money', 'varchar') order by usertype",
         {{"varchar", "39", "2"}, {"int", "56", "7"}, {"money", "60", "11"}}},
        {"select name, dbid from master..sysdatabases order by dbid", {{"master", "1"}, {"kestrel_sample", "2"}}},
        {"select uid, name from sysusers order by uid", {{"0", "public"}, {"1", "dbo"}, {"2", "guest"}}},
    };
    for (const Case& c : cases) {
        const auto o = Run(c.query);
        ASSERT_FALSE(o.Failed()) << c.query << ": " << (o.messages.empty() ? "" : o.messages[0].text);
        const CtResult* r = o.First(CS_ROW_RESULT);
        ASSERT_NE(r, nullptr) << c.query;
        // The row count must match exactly. Within each row only the expected columns are
        // compared, so extra columns on the right go unchecked.
        ASSERT_EQ(r->rows.size(), c.rows.size()) << c.query;
        for (size_t i = 0; i < c.rows.size(); ++i)
            for (size_t k = 0; k < c.rows[i].size(); ++k) EXPECT_EQ(Value(o, i, k), c.rows[i][k]) << c.query << " row " << i;
    }
    // Typed as ASE types them: the name is a varchar, not a text column.
    const auto typed = Run("select name from sysobjects where name = 't_sys'");
    const CtResult* r = typed.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->columns.size(), 1u);
    // datatype is what ct_describe reported, recorded before Drain binds the column as char, so
    // this is the server's own type for the column.
    EXPECT_EQ(r->columns[0].datatype, CS_CHAR_TYPE);
    // Read-only.
    const auto o = Run("delete from sysusers");
    EXPECT_TRUE(o.Failed());
    EXPECT_EQ(Value(Run("select count(*) from sysusers")), "3");
}

TEST_F(SandboxClients, BooleanOptionsReadBackWhatWasSetAndRefuseWhatCannotBeKept) {
    CS_CONNECTION* con = Client.Connection();
    // v starts at 2, which is neither CS_TRUE nor CS_FALSE, so a get that writes nothing shows up
    // as 2.
    auto get = [&](CS_INT option) {
        CS_BOOL v = 2;
        EXPECT_EQ(ct_options(con, CS_GET, option, &v, CS_UNUSED, nullptr), CS_SUCCEED) << option;
        return v;
    };
    auto set = [&](CS_INT option, CS_BOOL v) { return ct_options(con, CS_SET, option, &v, CS_UNUSED, nullptr); };
    // (FreeTDS reads back no value for NOEXEC and PARSEONLY: their effect is shown below.)
    for (CS_INT option : {CS_OPT_CHAINXACTS, CS_OPT_CURCLOSEONXACT}) {
        EXPECT_EQ(get(option), CS_FALSE) << option;
        ASSERT_EQ(set(option, CS_TRUE), CS_SUCCEED) << option;
        EXPECT_EQ(get(option), CS_TRUE) << option;
        ASSERT_EQ(set(option, CS_FALSE), CS_SUCCEED) << option;
        EXPECT_EQ(get(option), CS_FALSE) << option;
    }
    // What SQLite does: ANSI comparison with NULL, a silent NULL for arithmetic faults.
    struct Fixed {
        CS_INT option;
        CS_BOOL kept;
    } fixed[] = {{CS_OPT_ANSINULL, CS_TRUE}, {CS_OPT_ARITHIGNORE, CS_TRUE}, {CS_OPT_ARITHABORT, CS_FALSE}};
    // Setting a fixed option to its kept value succeeds. Setting the opposite value returns
    // CS_FAIL, and the kept value still reads back afterwards.
    for (const Fixed& f : fixed) {
        EXPECT_EQ(get(f.option), f.kept) << f.option;
        EXPECT_EQ(set(f.option, f.kept), CS_SUCCEED) << f.option;
        EXPECT_EQ(set(f.option, f.kept ? CS_FALSE : CS_TRUE), CS_FAIL) << f.option;
        EXPECT_EQ(get(f.option), f.kept) << f.option;
    }
    EXPECT_EQ(set(CS_OPT_FORCEPLAN, CS_TRUE), CS_FAIL);
    // The refused sets leave server messages queued. Drain collects every pending message, so
    // without this call they would show up in the next Run's outcome.
    Client.TakeMessages();
    // The same through set statements.
    EXPECT_FALSE(Run("set chained on set noexec off set ansinull on set arithignore arith_overflow on").Failed());
    EXPECT_EQ(get(CS_OPT_CHAINXACTS), CS_TRUE);
    const auto refused = Run("set arithabort on");
    EXPECT_TRUE(refused.HasMessage(16002));
}

// Chained mode is turned on once through the library option and once by statement. Either way, the
// insert opens a transaction (@@trancount 1) and the rollback removes its row.
TEST_F(SandboxClients, ChainedModeBeginsATransactionARollbackUndoes) {
    ASSERT_FALSE(Run("create table t_chain (id int)").Failed());
    // Through the option and through the set statement.
    for (int way = 0; way < 2; ++way) {
        CS_BOOL on = CS_TRUE;
        if (way == 0) ASSERT_EQ(ct_options(Client.Connection(), CS_SET, CS_OPT_CHAINXACTS, &on, CS_UNUSED, nullptr), CS_SUCCEED);
        else ASSERT_FALSE(Run("set chained on").Failed());
        ASSERT_FALSE(Run("insert into t_chain values (1)").Failed());
        EXPECT_EQ(Value(Run("select @@trancount")), "1") << way;
        ASSERT_FALSE(Run("rollback").Failed());
        EXPECT_EQ(Value(Run("select count(*) from t_chain")), "0") << way;
        ASSERT_FALSE(Run("commit").Failed());  // ends the transaction the select began
        // Turning chained off at the end of each pass makes the next pass start from off.
        ASSERT_FALSE(Run("set chained off").Failed());
    }
    // Not inside a transaction.
    ASSERT_FALSE(Run("begin tran insert into t_chain values (2)").Failed());
    EXPECT_TRUE(Run("set chained on").HasMessage(226));
    ASSERT_FALSE(Run("commit").Failed());
    EXPECT_EQ(Value(Run("select count(*) from t_chain")), "1");
}

TEST_F(SandboxClients, NoexecAndParseonlyRunNothing) {
    ASSERT_FALSE(Run("create table t_noexec (id int) insert into t_noexec values (1)").Failed());
    struct Case {
        const char* batch;
        int error;  // expected message, 0 for none
    } cases[] = {
        {"set noexec on delete from t_noexec update t_noexec set id = 5 set noexec off", 0},
        {"set noexec on\ndelete t_noexec\nselect * from no_such_table\nset noexec off", 208},
        {"set parseonly on delete from t_noexec select * from no_such_table set parseonly off", 0},
    };
    // Statements between on and off must not run: no rows come back and t_noexec still holds its
    // single id 1. Under noexec the missing table is still reported (208), while under parseonly
    // nothing is.
    for (const Case& c : cases) {
        const auto o = Run(c.batch);
        if (c.error) EXPECT_TRUE(o.HasMessage(c.error)) << c.batch;
        else EXPECT_TRUE(o.messages.empty()) << c.batch << ": " << o.messages[0].text;
        EXPECT_EQ(o.First(CS_ROW_RESULT), nullptr) << c.batch;
        EXPECT_EQ(Value(Run("select id from t_noexec")), "1") << c.batch;
    }
    // The same options set by the client library.
    for (CS_INT option : {CS_OPT_NOEXEC, CS_OPT_PARSEONLY}) {
        CS_BOOL v = CS_TRUE;
        ASSERT_EQ(ct_options(Client.Connection(), CS_SET, option, &v, CS_UNUSED, nullptr), CS_SUCCEED) << option;
        EXPECT_EQ(Run("delete from t_noexec select 1").First(CS_ROW_RESULT), nullptr) << option;
        v = CS_FALSE;
        ASSERT_EQ(ct_options(Client.Connection(), CS_SET, option, &v, CS_UNUSED, nullptr), CS_SUCCEED) << option;
        EXPECT_EQ(Value(Run("select id from t_noexec")), "1") << option;
    }
}

namespace {

// Returns the column names in the order ct_describe gave them.
std::vector<std::string> ColumnNames(const CtResult& r) {
    std::vector<std::string> names;
    for (const CtColumn& c : r.columns) names.push_back(c.name);
    return names;
}

// The row whose column `key` holds `value`, or null.
const std::vector<std::optional<std::string>>* RowWith(const CtResult& r, size_t key, const std::string& value) {
    // Returns the first matching row. A key past the end of a row is skipped, and a NULL cell
    // never equals value.
    for (const auto& row : r.rows)
        if (key < row.size() && row[key] == value) return &row;
    return nullptr;
}

}  // namespace

// Each case checks the exact list of column names in order. It then finds a row by one column's
// value and checks other cells by index. In the sp_columns t_cat case, the row whose column_name
// is "amount" must have type_name numeric, precision 12, scale 2, ordinal_position 3 and
// is_nullable YES.
TEST_F(SandboxClients, CatalogProceduresAnswerWithAsesColumns) {
    ASSERT_FALSE(Run("create table t_cat (id int not null, label varchar(20), amount numeric(12,2))").Failed());
    ASSERT_FALSE(Run("create procedure p_cat @who varchar(10), @n int output as select @n = 1").Failed());
    struct Case {
        const char* call;
        std::vector<std::string> columns;
        size_t key;                      // a row with this column ...
        std::string value;               // ... holding this value ...
        std::vector<std::pair<size_t, std::string>> expect;  // ... has these values
    } cases[] = {
        {"exec sp_tables 't_%'",
         {"table_qualifier", "table_owner", "table_name", "table_type", "remarks"},
         2, "t_cat", {{0, "master"}, {1, "dbo"}, {3, "TABLE"}}},
        {"exec sp_tables @table_type = \"'SYSTEM TABLE'\"",
         {"table_qualifier", "table_owner", "table_name", "table_type", "remarks"},
         2, "sysobjects", {{3, "SYSTEM TABLE"}}},
        {"exec sp_columns t_cat",
         {"table_qualifier", "table_owner", "table_name", "column_name", "data_type", "type_name", "precision", "length",
          "scale", "radix", "nullable", "remarks", "ss_data_type", "colid", "column_def", "sql_data_type",
          "sql_datetime_sub", "char_octet_length", "ordinal_position", "is_nullable"},
         3, "amount", {{4, "2"}, {5, "numeric"}, {6, "12"}, {8, "2"}, {10, "1"}, {18, "3"}, {19, "YES"}}},
        {"exec sp_columns 't_cat', @column_name = 'id'",
         {"table_qualifier", "table_owner", "table_name", "column_name", "data_type", "type_name", "precision", "length",
          "scale", "radix", "nullable", "remarks", "ss_data_type", "colid", "column_def", "sql_data_type",
          "sql_datetime_sub", "char_octet_length", "ordinal_position", "is_nullable"},
         3, "id", {{4, "4"}, {5, "int"}, {10, "0"}, {19, "NO"}}},
        {"exec sp_stored_procedures 'p_cat'",
         {"procedure_qualifier", "procedure_owner", "procedure_name", "num_input_params", "num_output_params",
          "num_result_sets", "remarks"},
         2, "p_cat;1", {{1, "dbo"}}},
        {"exec sp_sproc_columns 'p_cat'",
         {"procedure_qualifier", "procedure_owner", "procedure_name", "column_name", "column_type", "data_type",
          "type_name", "precision", "length", "scale", "radix", "nullable", "remarks", "column_def", "sql_data_type",
          "sql_datetime_sub", "char_octet_length", "ordinal_position", "is_nullable"},
         3, "@n", {{4, "2"}, {5, "4"}, {6, "int"}, {17, "2"}}},
        {"exec sp_server_info 18", {"attribute_id", "attribute_name", "attribute_value"},
         1, "COLLATION_SEQ", {{2, "charset=utf8 sort_order=bin_utf8"}}},
        {"exec sp_datatype_info",
         {"type_name", "data_type", "precision", "literal_prefix", "literal_suffix", "create_params", "nullable",
          "case_sensitive", "searchable", "unsigned_attribute", "money", "auto_increment", "local_type_name",
          "minimum_scale", "maximum_scale", "sql_data_type", "sql_datetime_sub", "num_prec_radix", "interval_precision"},
         0, "varchar", {{1, "12"}, {3, "'"}, {5, "max length"}}},
        {"exec sp_help t_cat", {"Name", "Owner", "Object_type"}, 0, "t_cat", {{2, "user table"}}},
        {"exec sp_helpdb", {"name", "db_size", "owner", "dbid", "created", "status"}, 0, "master", {{3, "1"}}},
        {"exec sp_who", {"fid", "spid", "status", "loginame", "origname", "hostname", "blk_xloid", "dbname", "cmd",
                         "block_xloid", "threadpool"},
         3, "sa", {{7, "master"}}},
    };
    for (const Case& c : cases) {
        const auto o = Run(c.call);
        ASSERT_FALSE(o.Failed()) << c.call << ": " << (o.messages.empty() ? "" : o.messages[0].text);
        const CtResult* r = o.First(CS_ROW_RESULT);
        ASSERT_NE(r, nullptr) << c.call;
        EXPECT_EQ(ColumnNames(*r), c.columns) << c.call;
        const auto* row = RowWith(*r, c.key, c.value);
        ASSERT_NE(row, nullptr) << c.call << ": no row with " << c.value;
        for (const auto& [k, v] : c.expect) EXPECT_EQ((*row)[k].value_or("<NULL>"), v) << c.call << " column " << k;
    }
    // sp_help on a table goes on with its columns.
    const auto help = Run("exec sp_help t_cat");
    size_t rowResults = 0;
    // The increment runs only for row results, because the && short-circuits. The second row
    // result must be the column listing: it starts with Column_name, has one row for each of
    // t_cat's three columns, and its third row (amount) has the type numeric.
    for (const CtResult& r : help.results)
        if (r.type == CS_ROW_RESULT && ++rowResults == 2) {
            EXPECT_EQ(r.columns.at(0).name, "Column_name");
            ASSERT_EQ(r.rows.size(), 3u);
            EXPECT_EQ(r.rows[2][1].value_or(""), "numeric");
        }
    EXPECT_EQ(rowResults, 2u);
    // Drivers call them as remote procedures too.
    CtParam table;
    table.name = "@table_name";
    table.type = CS_CHAR_TYPE;
    table.text = "t_cat";
    const auto rpc = Client.Rpc("sp_columns", {table});
    const CtResult* r = rpc.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows.size(), 3u);
}
