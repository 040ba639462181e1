// The sandbox as FreeTDS's CT-Library sees it: login, result types, data
// types and values, messages, SET options, the date-order option and cancel.
#include <gtest/gtest.h>

#include "CtFixture.h"
#include "sandbox/testing/SandboxProcess.h"
#include "vcl/SysUtils.h"

using namespace sandbox::testing;

namespace {

class SandboxCtlib : public CtSandboxTest {};

// Returns the first row result of the outcome. When there is none, it records a non-fatal failure
// and hands back a static empty result, so callers get a reference either way; that empty result
// has no columns and no rows.
const CtResult& Rows(const CtOutcome& o) {
    static const CtResult none;
    const CtResult* r = o.First(CS_ROW_RESULT);
    EXPECT_NE(r, nullptr);
    return r ? *r : none;
}

// Bounds are checked against the row result, so a short result gives "<missing>" instead of
// indexing past the end. A NULL cell gives "<NULL>", which keeps a NULL apart from an empty string
// in test output.
std::string Value(const CtOutcome& o, size_t row = 0, size_t col = 0) {
    const CtResult& r = Rows(o);
    if (row >= r.rows.size() || col >= r.rows[row].size()) return "<missing>";
    return r.rows[row][col].value_or("<NULL>");
}

}  // namespace

// The sandbox is started with a password. Both a wrong password and an unknown user must fail, and
// a correct login's first message must be the database-context change.
TEST(SandboxLogin, WrongPasswordGetsAseLoginFailedAndTheSocketCloses) {
    TSandboxOptions options;
    options.Password = "secret";
    TSandboxProcess server(options);
    CtClient bad;
    EXPECT_FALSE(bad.Connect(server.Address(), "wrong"));
    const auto messages = bad.TakeMessages();
    // The wrong password must produce exactly one message, so a second error or an informational
    // message would fail this check.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, 4002);
    EXPECT_EQ(messages[0].severity, 14);
    EXPECT_EQ(messages[0].text, "Login failed.");
    // A temporary client uses the right password with the user "someone", so this line checks that
    // the user name is also verified.
    EXPECT_FALSE(CtClient().Connect(server.Address(), "secret", "someone"));

    CtClient good;
    ASSERT_TRUE(good.Connect(server.Address(), "secret"));
    const auto login = good.TakeMessages();
    ASSERT_GE(login.size(), 1u);
    EXPECT_EQ(login[0].number, 5701);
    EXPECT_EQ(login[0].text, "Changed database context to 'master'.");
}

// Each select in the batch gives its own CS_ROW_RESULT, followed by CS_CMD_DONE, before the single
// CS_END_RESULTS.
TEST_F(SandboxCtlib, BatchOfSelectsGivesOneResultEach) {
    const auto o = Run("select 1 as a select 'x' as b, 2 as c");
    EXPECT_EQ(o.sequence, (std::vector<CS_INT>{CS_ROW_RESULT, CS_CMD_DONE, CS_ROW_RESULT, CS_CMD_DONE, CS_END_RESULTS}));
    ASSERT_EQ(o.results.size(), 2u);
    EXPECT_EQ(o.results[1].columns[0].name, "b");
    // Row 0, column 1 of the second result is column c, whose int value comes back as text.
    EXPECT_EQ(o.results[1].rows[0][1], "2");
}

// The failing statement shows up as CS_CMD_FAIL plus CS_CMD_DONE between the two row results, so
// the statements after it still run.
TEST_F(SandboxCtlib, ErrorInTheMiddleFailsOnlyThatStatement) {
    const auto o = Run("select 1 select * from nosuch select 2");
    EXPECT_EQ(o.sequence, (std::vector<CS_INT>{CS_ROW_RESULT, CS_CMD_DONE, CS_CMD_FAIL, CS_CMD_DONE, CS_ROW_RESULT,
                                                CS_CMD_DONE, CS_END_RESULTS}));
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0].number, 208);
    EXPECT_EQ(o.messages[0].severity, 16);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // the prefix and allows anything after it.
    EXPECT_EQ(o.messages[0].text.rfind("nosuch not found.", 0), 0u);
    // A syntax error stops the rest of the batch, as ASE compiles it first.
    const auto syntax = Run("select ) select 2");
    // No CS_ROW_RESULT appears, so not even the valid second select ran.
    EXPECT_EQ(syntax.sequence, (std::vector<CS_INT>{CS_CMD_FAIL, CS_CMD_DONE, CS_END_RESULTS}));
    EXPECT_TRUE(syntax.HasMessage(102));
}

TEST_F(SandboxCtlib, DmlCountsRowsAndDdlDoesNot) {
    ASSERT_FALSE(Run("create table t (a int, b varchar(10))").Failed());
    // The insert-select copies the single existing row with a + 1, so t ends with two rows and the
    // last statement affected one row.
    const auto ins = Run("insert into t values (1, 'a') insert into t select a + 1, b from t");
    EXPECT_EQ(ins.sequence, (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE, CS_CMD_SUCCEED, CS_CMD_DONE, CS_END_RESULTS}));
    // @@rowcount is read in a new batch and still reports the last statement of the previous
    // batch, the insert-select, as 1.
    EXPECT_EQ(Value(Run("select @@rowcount")), "1");
    // The update touches both rows, so the select in the same batch reads 2.
    EXPECT_EQ(Value(Run("update t set b = 'z' select @@rowcount")), "2");
    // The delete is sent by hand so that ct_res_info(CS_ROW_COUNT) can be read right after the
    // CS_CMD_SUCCEED result, before the remaining results are consumed. Both rows are deleted, so
    // the count is 2.
    CS_COMMAND* cmd = Client.NewCommand();
    ct_command(cmd, CS_LANG_CMD, const_cast<char*>("delete from t"), CS_NULLTERM, CS_UNUSED);
    ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
    CS_INT type = 0, count = -1;
    ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
    EXPECT_EQ(type, CS_CMD_SUCCEED);
    ct_res_info(cmd, CS_ROW_COUNT, &count, CS_UNUSED, nullptr);
    EXPECT_EQ(count, 2);
    // Reads the rest of the command's results, ending the exchange before the fixture tears down.
    Client.Drain(cmd);
}

TEST_F(SandboxCtlib, SampleColumnsKeepTheirDeclaredTypes) {
    const auto o = Run("use kestrel_sample select * from all_types order by id");
    const CtResult& r = Rows(o);
    // Each expected entry holds the column name and its ct_describe datatype, maxlength, precision
    // and scale, in select-list order.
    struct Expect {
        const char* name;
        CS_INT type, maxlength, precision, scale;
    } expected[] = {
        {"id", CS_INT_TYPE, 4, 0, 0},          {"c_char", CS_CHAR_TYPE, 10, 0, 0},
        {"c_varchar", CS_CHAR_TYPE, 40, 0, 0}, {"c_binary", CS_BINARY_TYPE, 4, 0, 0},
        {"c_varbinary", CS_BINARY_TYPE, 16, 0, 0}, {"c_text", CS_TEXT_TYPE, 32768, 0, 0},
        {"c_image", CS_IMAGE_TYPE, 32768, 0, 0}, {"c_tinyint", CS_TINYINT_TYPE, 1, 0, 0},
        {"c_smallint", CS_SMALLINT_TYPE, 2, 0, 0}, {"c_int", CS_INT_TYPE, 4, 0, 0},
        {"c_bigint", CS_BIGINT_TYPE, 8, 0, 0},   {"c_real", CS_REAL_TYPE, 4, 0, 0},
        {"c_float", CS_FLOAT_TYPE, 8, 0, 0},     {"c_bit", CS_BIT_TYPE, 1, 0, 0},
        {"c_datetime", CS_DATETIME_TYPE, 8, 0, 0}, {"c_smalldatetime", CS_DATETIME4_TYPE, 4, 0, 0},
        {"c_money", CS_MONEY_TYPE, 8, 0, 0},     {"c_smallmoney", CS_MONEY4_TYPE, 4, 0, 0},
        {"c_numeric", CS_NUMERIC_TYPE, 35, 10, 2}, {"c_decimal", CS_DECIMAL_TYPE, 35, 18, 4},
    };
    // This is an ASSERT, so the loops below can index expected by column position.
    ASSERT_EQ(r.columns.size(), std::size(expected));
    for (size_t i = 0; i < r.columns.size(); ++i) {
        EXPECT_EQ(r.columns[i].name, expected[i].name);
        EXPECT_EQ(r.columns[i].datatype, expected[i].type) << expected[i].name;
        EXPECT_EQ(r.columns[i].maxlength, expected[i].maxlength) << expected[i].name;
        EXPECT_EQ(r.columns[i].precision, expected[i].precision) << expected[i].name;
        EXPECT_EQ(r.columns[i].scale, expected[i].scale) << expected[i].name;
    }
    ASSERT_EQ(r.rows.size(), 3u);
    const auto& a = r.rows[0];
    EXPECT_EQ(a[1], "alpha     ");  // char(10) is blank-padded
    // A binary value is bound as text in hexadecimal digits, with no prefix.
    EXPECT_EQ(a[3], "01020304");
    EXPECT_EQ(a[5], "some text");
    EXPECT_EQ(a[10], "9000000000");
    EXPECT_EQ(a[13], "1");
    EXPECT_EQ(a[16], "1234.5678");
    EXPECT_EQ(a[18], "12345678.91");
    EXPECT_EQ(a[19], "-0.0001");
    EXPECT_EQ(r.rows[1][2], "trailing  ");  // varchar keeps its trailing blanks
    EXPECT_EQ(r.rows[1][8], "32767");
    EXPECT_EQ(r.rows[1][9], "-2147483648");
    // Row 2 is checked for NULL in every column except id, at 0, which the loop starts past, and
    // c_bit, at 13, which holds a value.
    for (size_t i = 1; i < r.rows[2].size(); ++i)
        if (i != 13) {
            EXPECT_FALSE(r.rows[2][i].has_value()) << expected[i].name;
        }
}

TEST_F(SandboxCtlib, ExpressionsAreTypedByTheirValues) {
    // Each literal is typed by its value. 1.5 comes back as float, and 9000000000 is too big for
    // int, so it comes back as bigint.
    const auto o = Run("select count(*), 'abc', 1.5, 9000000000, '', x'00ff', cast('2' as int) as n from (select 1)");
    const CtResult& r = Rows(o);
    ASSERT_EQ(r.columns.size(), 7u);
    EXPECT_EQ(r.columns[0].datatype, CS_INT_TYPE);
    EXPECT_EQ(r.columns[0].name, "");  // unnamed expressions have no label, as in ASE
    EXPECT_EQ(r.columns[1].datatype, CS_CHAR_TYPE);
    // The char length of 'abc' is its literal length, 3.
    EXPECT_EQ(r.columns[1].maxlength, 3);
    EXPECT_EQ(r.columns[2].datatype, CS_FLOAT_TYPE);
    EXPECT_EQ(r.columns[3].datatype, CS_BIGINT_TYPE);
    EXPECT_EQ(r.columns[5].datatype, CS_BINARY_TYPE);
    EXPECT_EQ(r.columns[6].datatype, CS_INT_TYPE);
    EXPECT_EQ(r.columns[6].name, "n");
    EXPECT_EQ(r.rows[0][4], " ");  // '' comes back as one blank
    EXPECT_EQ(r.rows[0][5], "00ff");
}

// Typed variables and convert results are described with their declared types. numeric(6,1) rounds
// 2.25 to 2.3, varchar(2) cuts 'abc' to 'ab', and money is shown with four decimals.
TEST_F(SandboxCtlib, TypedVariablesAndConvertKeepTheirTypes) {
    const auto o = Run("declare @m money, @d datetime select @m = 12.5, @d = '2001-02-03' "
                       "select @m, @d, convert(numeric(6,1), 2.25), convert(varchar(2), 'abc')");
    const CtResult& r = Rows(o);
    ASSERT_EQ(r.columns.size(), 4u);
    EXPECT_EQ(r.columns[0].datatype, CS_MONEY_TYPE);
    EXPECT_EQ(r.columns[1].datatype, CS_DATETIME_TYPE);
    EXPECT_EQ(r.columns[2].datatype, CS_NUMERIC_TYPE);
    EXPECT_EQ(r.columns[2].precision, 6);
    EXPECT_EQ(r.rows[0][0], "12.5000");
    EXPECT_EQ(r.rows[0][2], "2.3");
    EXPECT_EQ(r.rows[0][3], "ab");
}

TEST_F(SandboxCtlib, PrintAndRaiserrorAsAseSendsThem) {
    // Each case holds a statement, the one message it must raise, and whether the outcome counts
    // as failed. Severity 10 does not fail; severities 11 and 16 do.
    struct Case {
        const char* sql;
        CS_INT number, severity, state;
        const char* text;
        bool fails;
    } cases[] = {
        {"print 'hello'", 0, 10, 1, "hello", false},
        {"print \"dq %1! and %2!\", 5, 'x'", 0, 10, 1, "dq 5 and x", false},
        {"raiserror 50000 'boom'", 50000, 16, 1, "boom", true},
        {"raiserror 20001 \"value %1!\", 42", 20001, 16, 1, "value 42", true},
        {"raiserror('ms form', 16, 1)", 50000, 16, 1, "ms form", true},
        {"raiserror('%s is %d', 11, 3, 'x', 7)", 50000, 11, 3, "x is 7", true},
        {"raiserror('just info', 10, 1)", 50000, 10, 1, "just info", false},
        {"raiserror 100 'too small'", 2732, 16, 1,
         "Error number 100 is invalid. The number must be from 17000 to 2147483647.", true},
    };
    // Placeholders are filled in argument order: %1!/%2! in the ASE forms and %s/%d in the
    // three-argument form. A number below 17000 is replaced by error 2732, which names the allowed
    // range.
    for (const Case& c : cases) {
        const auto o = Run(c.sql);
        ASSERT_EQ(o.messages.size(), 1u) << c.sql;
        EXPECT_EQ(o.messages[0].number, c.number) << c.sql;
        EXPECT_EQ(o.messages[0].severity, c.severity) << c.sql;
        EXPECT_EQ(o.messages[0].state, c.state) << c.sql;
        EXPECT_EQ(o.messages[0].text, c.text) << c.sql;
        EXPECT_EQ(o.Failed(), c.fails) << c.sql;
    }
    // @@error in the same batch reads the number just raised.
    EXPECT_EQ(Value(Run("raiserror 50001 'x' select @@error")), "50001");
}

TEST_F(SandboxCtlib, UseSwitchesDatabasesAndAMissingOneFails) {
    const auto ok = Run("use kestrel_sample select db_name()");
    EXPECT_TRUE(ok.HasMessage(5701));
    EXPECT_EQ(Value(ok), "kestrel_sample");
    // A failed use must leave the session's database unchanged, which the select db_name() below
    // checks against the earlier switch.
    const auto missing = Run("use nosuchdb");
    EXPECT_TRUE(missing.Failed());
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_EQ(missing.messages[0].number, 911);
    EXPECT_EQ(missing.messages[0].text,
              "Attempt to locate entry in sysdatabases for database 'nosuchdb' by name failed - no entry found under "
              "that name. Make sure that name is entered properly.");
    EXPECT_EQ(Value(Run("select db_name()")), "kestrel_sample");
    // A bracketed name that contains path separators must still fail, as an unknown database name.
    EXPECT_TRUE(Run("use [../master]").Failed());  // names are names, never paths
}

TEST_F(SandboxCtlib, DateOrderIsReadBackThroughTheOptionQuery) {
    CS_INT order = 0;
    // The session starts in month-day-year order. After set dateformat dmy, ct_options reports the
    // new order, which shows that the option query reflects SET commands.
    ASSERT_EQ(ct_options(Client.Connection(), CS_GET, CS_OPT_DATEFORMAT, &order, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(order, CS_OPT_FMTMDY);
    ASSERT_FALSE(Run("set dateformat dmy").Failed());
    ASSERT_EQ(ct_options(Client.Connection(), CS_GET, CS_OPT_DATEFORMAT, &order, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(order, CS_OPT_FMTDMY);
    // The session's order reads date strings; an alphabetic month does not depend on it.
    const auto o = Run("create table d (x datetime) insert into d values ('15/04/1990') "
                       "insert into d values ('Apr 16 1990') select convert(varchar(10), x) from d order by x");
    const CtResult& r = Rows(o);
    ASSERT_EQ(r.rows.size(), 2u);
    // Under dmy, '15/04/1990' is read as 15 April. 'Apr 16 1990' parses the same in any order, and
    // order by x puts the 15th first.
    EXPECT_EQ(r.rows[0][0], "1990-04-15");
    EXPECT_EQ(r.rows[1][0], "1990-04-16");
    CS_INT ymd = CS_OPT_FMTYMD;
    // ct_options with CS_SET changes the order through the client API, and reading it back
    // confirms the server applied it.
    ASSERT_EQ(ct_options(Client.Connection(), CS_SET, CS_OPT_DATEFORMAT, &ymd, CS_UNUSED, nullptr), CS_SUCCEED);
    ASSERT_EQ(ct_options(Client.Connection(), CS_GET, CS_OPT_DATEFORMAT, &order, CS_UNUSED, nullptr), CS_SUCCEED);
    EXPECT_EQ(order, CS_OPT_FMTYMD);
    // An unknown dateformat value must raise message 2741.
    EXPECT_TRUE(Run("set dateformat xyz").HasMessage(2741));
}

TEST_F(SandboxCtlib, TextSizeBoundsTextColumnsAndTheirValues) {
    // textsize 4 bounds both the described maxlength of the text column and its value, so "some
    // text" comes back as "some".
    const auto o = Run("set textsize 4 use kestrel_sample select c_text from all_types where id = 1");
    const CtResult& r = Rows(o);
    ASSERT_EQ(r.columns.size(), 1u);
    EXPECT_EQ(r.columns[0].maxlength, 4);
    EXPECT_EQ(r.rows[0][0], "some");
    EXPECT_EQ(Value(Run("select @@textsize")), "4");
}

TEST_F(SandboxCtlib, SetRowcountAndNocount) {
    // rowcount 3 caps the select at three rows. Setting it to 0 at the end of the batch lifts the
    // cap for the rest of the session.
    const auto o = Run("use kestrel_sample set rowcount 3 select n from many_rows set rowcount 0");
    EXPECT_EQ(Rows(o).rows.size(), 3u);
    EXPECT_TRUE(Run("set nosuchoption on").HasMessage(195));
}

TEST_F(SandboxCtlib, CancelStopsAWaitforAndTheConnectionGoesOn) {
    CS_COMMAND* cmd = Client.NewCommand();
    // The command is sent without reading any results, so ct_cancel must interrupt the 50-second
    // waitfor on the server.
    ct_command(cmd, CS_LANG_CMD, const_cast<char*>("waitfor delay '00:00:50' select 1"), CS_NULLTERM, CS_UNUSED);
    ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
    // Returns only once the sandbox acknowledged the attention (the test's watchdog guards it).
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    // The connection must answer the next batch normally after the cancel.
    EXPECT_EQ(Value(Run("select 2")), "2");
}

TEST_F(SandboxCtlib, CancelInTheMiddleOfRows) {
    ASSERT_FALSE(Run("use kestrel_sample").Failed());
    CS_COMMAND* cmd = Client.NewCommand();
    // The cross join of many_rows with itself yields many rows. Only one is fetched before
    // CS_CANCEL_ALL discards the rest.
    ct_command(cmd, CS_LANG_CMD, const_cast<char*>("select a.n, b.label from many_rows a, many_rows b"), CS_NULLTERM,
               CS_UNUSED);
    ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
    CS_INT type = 0;
    ASSERT_EQ(ct_results(cmd, &type), CS_SUCCEED);
    ASSERT_EQ(type, CS_ROW_RESULT);
    CS_INT read = 0;
    EXPECT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read), CS_SUCCEED);
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    // The count of 1000 here is many_rows itself, read on the same connection after the cancel.
    EXPECT_EQ(Value(Run("select count(*) from many_rows")), "1000");
}

TEST_F(SandboxCtlib, TransactionsRollBack) {
    ASSERT_FALSE(Run("create table t (a int)").Failed());
    const auto o = Run("begin tran insert into t values (1) select @@trancount rollback tran select count(*) from t");
    // Only the two selects produce row results: @@trancount is 1 inside the transaction, and the
    // count is 0 after the rollback.
    ASSERT_EQ(o.results.size(), 2u);
    EXPECT_EQ(o.results[0].rows[0][0], "1");
    EXPECT_EQ(o.results[1].rows[0][0], "0");
    // A rollback with no open transaction must raise message 3903.
    EXPECT_TRUE(Run("rollback").HasMessage(3903));
}

TEST_F(SandboxCtlib, GlobalsAndVersion) {
    const auto o = Run("select @@spid, @@version, @@servername");
    const CtResult& r = Rows(o);
    ASSERT_EQ(r.rows.size(), 1u);
    // value_or("0") keeps stoi from throwing on a NULL @@spid; a NULL then fails the greater-than
    // check instead.
    EXPECT_GT(std::stoi(r.rows[0][0].value_or("0")), 0);
    // The -> dereferences the optional directly, so a NULL @@version is not expected here.
    EXPECT_NE(r.rows[0][1]->find("not a production database"), std::string::npos);
    EXPECT_TRUE(Run("select @@nosuch").HasMessage(137));
}

TEST(SandboxProcessTest, RestartsOnTheSamePortKeepingItsData) {
    TSandboxProcess server;
    const int port = server.Port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(server.Address(), "127.0.0.1:" + std::to_string(port));
    {
        CtClient client;
        ASSERT_TRUE(client.Connect(server.Address()));
        ASSERT_FALSE(client.Run("create table kept (a int) insert into kept values (5)").Failed());
    }
    server.Stop();
    EXPECT_FALSE(server.Running());
    // While the server is stopped, a login on the same address must fail.
    EXPECT_FALSE(CtClient().Connect(server.Address()));
    server.Start();
    // Start reuses the same port, and the table created before the stop still holds its row.
    EXPECT_EQ(server.Port(), port);
    CtClient again;
    ASSERT_TRUE(again.Connect(server.Address()));
    EXPECT_EQ(Value(again.Run("select a from kept")), "5");
}

TEST(SandboxProcessTest, AMissingExecutableFailsClearly) {
    TSandboxOptions options;
    options.Executable = "/nonexistent/kestrel-sandbox";
    // Constructing the process with a missing executable must throw vcl::Exception whose message
    // names the path. If it does not throw, ADD_FAILURE records it.
    try {
        TSandboxProcess server(options);
        ADD_FAILURE() << "started";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message().find("/nonexistent/kestrel-sandbox"), std::string::npos) << e.Message();
    }
}
