// kestrel-sql run as a program on scripts, its output compared with the text
// a person would read (timings left out or masked).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sandbox/testing/SandboxProcess.h"
#include "tests/tools/RunShell.h"

namespace {

using ShellTests::MaskTiming;
using ShellTests::RunShell;

// A script file that goes away with the test.
class TScriptFile {
public:
    // mkstemp replaces the trailing XXXXXX in name's buffer in place and creates the file, so name
    // holds the real path afterwards. The descriptor is closed at once and the text is written by
    // path through a temporary ofstream. That stream flushes and closes at the end of its
    // statement, before any test hands the path to the shell.
    explicit TScriptFile(const std::string& text) {
        std::string name = (std::filesystem::temp_directory_path() / "kestrel-sql-test-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd >= 0) ::close(fd);
        FPath = name;
        std::ofstream(FPath) << text;
    }
    // std::remove's result is ignored, so a file that is already gone does not fail the test.
    ~TScriptFile() { std::remove(FPath.c_str()); }
    const std::string& Path() const { return FPath; }

private:
    // Set once by the constructor; Path() hands it to RunShell as the script argument.
    std::string FPath;
};

// Without -S the shell starts its own sandbox with the sample database.
TEST(Shell, AScriptOnStandardInputAgainstTheSandboxItStarts) {
    // The script goes to the shell on standard input. Each go ends a batch, and the backslash
    // commands act on the last result set without a new batch. A \set name is used in later
    // batches as :name. The failing select in the middle shows that one bad batch does not stop
    // the run.
    const auto run = RunShell({"--no-timing"},
                              "select id, name from customers where id <= 2\n"
                              "print 'between the results'\n"
                              "select count(*) as orders from orders\n"
                              "go\n"
                              "\\set cust 2\n"
                              "exec sp_customer_orders :cust\n"
                              "go\n"
                              "declare @n int, @t money\n"
                              "exec sp_order_stats :cust, @n output, @t output\n"
                              "go\n"
                              "select nosuch from customers\n"
                              "go\n"
                              "select id, total, note from orders\n"
                              "go\n"
                              "\\sort total desc\n"
                              "\\locate note gift\n"
                              "\\filter total >= 100\n"
                              "\\filter off\n");
    // Each batch's output ends with a blank line, and a failed batch prints only that blank line.
    // The print message and each result set are also followed by one. With \sort total desc the
    // order becomes 106, 103, 101, 102, 105, 104, so note gift lies at row 5 of 6. A single found
    // row is printed in columns narrowed to its own values, for example total at 5 wide for 42.00.
    // \filter off shows all 6 rows again, still in the sorted order.
    EXPECT_EQ(run.Out,
              "id  name\n"
              "--  -------------\n"
              " 1  Ada Lovelace\n"
              " 2  Blaise Pascal\n"
              "(2 rows)\n"
              "-- between the results\n"
              "\n"
              "orders\n"
              "------\n"
              "     6\n"
              "(1 row)\n"
              "\n"
              " id  ordered               total  note\n"
              "---  -------------------  ------  -------\n"
              "103  2020-02-12 08:15:00  300.00  express\n"
              "104  2020-03-01 17:45:00   15.99  NULL\n"
              "105  2020-03-02 10:00:00   42.00  gift\n"
              "(3 rows)\n"
              "\n"
              "return status = 3\n"
              "\n"
              "name           city\n"
              "-------------  -----\n"
              "Blaise Pascal  Paris\n"
              "(1 row)\n"
              "\n"
              "return status = 0\n"
              "output parameters:\n"
              "  @count = 3\n"
              "  @total = 357.99\n"
              "\n"
              "\n"
              " id   total  note\n"
              "---  ------  -----------\n"
              "101  120.50  first order\n"
              "102   75.25  NULL\n"
              "103  300.00  express\n"
              "104   15.99  NULL\n"
              "105   42.00  gift\n"
              "106  999.99  NULL\n"
              "(6 rows)\n"
              "\n"
              " id   total  note\n"
              "---  ------  -----------\n"
              "106  999.99  NULL\n"
              "103  300.00  express\n"
              "101  120.50  first order\n"
              "102   75.25  NULL\n"
              "105   42.00  gift\n"
              "104   15.99  NULL\n"
              "(6 rows)\n"
              "\n"
              "found at row 5 of 6:\n"
              " id  total  note\n"
              "---  -----  ----\n"
              "105  42.00  gift\n"
              "(1 row)\n"
              "\n"
              " id   total  note\n"
              "---  ------  -----------\n"
              "106  999.99  NULL\n"
              "103  300.00  express\n"
              "101  120.50  first order\n"
              "(3 rows)\n"
              "\n"
              " id   total  note\n"
              "---  ------  -----------\n"
              "106  999.99  NULL\n"
              "103  300.00  express\n"
              "101  120.50  first order\n"
              "102   75.25  NULL\n"
              "105   42.00  gift\n"
              "104   15.99  NULL\n"
              "(6 rows)\n"
              "\n");
    // The failing statement is reported on stderr and the session went on.
    EXPECT_NE(run.Err.find("error: Message 207,Level 16: Invalid column name 'nosuch'.\n"), std::string::npos) << run.Err;
    // The match stops before the port, so whatever port the sandbox listens on passes.
    EXPECT_NE(run.Err.find("kestrel-sql: started kestrel-sandbox on 127.0.0.1:"), std::string::npos) << run.Err;
    // One failed statement is enough for exit status 1, even though the later batches and commands
    // ran.
    EXPECT_EQ(run.Status, 1);
}

// A batch's table and \show of the same result print alike, every kind of
// value written as printf would (exponents, scale, money, milliseconds).
TEST(Shell, ABatchResultAndShowPrintTheSameTable) {
    // Each column is as wide as its longest text, numbers right-aligned and texts left-aligned.
    // The float 123456789012345678 prints as %.15g would, as 1.23456789012346e+17. The real column
    // shows the stored 0.1 as 0.1, so it does not use the float column's 15 digits. Numeric keeps
    // its scale of 4 (-12.3450), and money shows at least cents (123456.78). Datetimes add
    // milliseconds only when they are nonzero. Row 2 has a NULL text, while row 3's '' text prints
    // blank.
    const std::string table =
        "                   f          r              n                      m  d                        t     b\n"
        "--------------------  ---------  -------------  ---------------------  -----------------------  ----  ----\n"
        "               1e+20        0.1       -12.3450                -0.0001  2020-01-31 14:30:15.500  a\\tb  1\n"
        "            -2.5e-07  -3.25e+10         0.0000              123456.78  1753-01-01 00:00:00      NULL  0\n"
        "                NULL       NULL           NULL                   NULL  NULL                           NULL\n"
        "1.23456789012346e+17    1234567  99999999.9999  -922337203685477.5808  9999-12-31 23:59:59.997  x     1\n"
        "(4 rows)\n";
    // The first batch creates and fills the temporary table and returns no result set. The second
    // selects it, and \show then prints that same last result again.
    const auto run = RunShell(
        {"--no-timing"},
        "create table #v (f float, r real, n numeric(12,4), m money, d datetime, t varchar(10), b bit)\n"
        "insert into #v values (1e20, 0.1, -12.345, -0.0001, '2020-01-31 14:30:15.5', 'a\tb', 1)\n"
        "insert into #v values (-2.5e-7, -3.25e10, 0, 123456.78, '1753-01-01 00:00:00', NULL, 0)\n"
        "insert into #v values (NULL, NULL, NULL, NULL, NULL, '', NULL)\n"
        "insert into #v values (123456789012345678, 1234567, 99999999.9999, -922337203685477.5808, "
        "'9999-12-31 23:59:59.997', 'x', 1)\n"
        "go\n"
        "select * from #v\n"
        "go\n"
        "\\show\n");
    // The leading newline is the blank line that closes the first batch, which has no table. Each
    // copy of the table is then followed by its own blank line.
    EXPECT_EQ(run.Out, "\n" + table + "\n" + table + "\n") << run.Err;
}

// Texts, numbers read in place and memos: the batch's table as \show (which
// reads every value through its field) prints it, control characters
// escaped, nulls apart from empty texts, the money range's ends kept.
TEST(Shell, TextsAndNumbersReadInPlacePrintAsShowDoes) {
    // Column t is 57 wide: row 4 holds 'x' plus substr of 60 dots from 1 for 56 characters, which
    // makes 57 characters. Text column s prints an empty value as blanks and a null as NULL. The
    // int column holds both ends of its range. Money keeps both ends of its range with four
    // decimals, and -12.5 shows as -12.50. The datetime 1900-01-01 00:00:00.003 keeps its 3 ms.
    const std::string table =
        "          i  s     t                                                                  f           n                     m  d                        b\n"
        "-----------  ----  ---------------------------------------------------------  ---------  ----------  --------------------  -----------------------  ----\n"
        "         -7  a\\tb  one\\ntwo\\x01\\x7F\\r                                              0.25      -0.005                -12.50  2024-02-29 23:59:59.997  0\n"
        "       NULL  NULL  NULL                                                            NULL        NULL                  NULL  NULL                     NULL\n"
        " 2147483647                                                                   -24999.75       0.000               -0.0001  1900-01-01 00:00:00.003  1\n"
        "-2147483648  end   x........................................................   1.5e+300  123456.789  922337203685477.5807  2009-07-08 12:00:00      1\n"
        "(4 rows)\n";
    // char(10), char(1), char(127) and char(13) are joined with || so that raw control bytes reach
    // the server. They come back escaped as \n, \x01, \x7F and \r. The C++ '\t' inside 'a\tb'
    // sends a real tab byte, which prints as \t.
    const auto run = RunShell(
        {"--no-timing"},
        "create table #w (i int, s varchar(12), t text, f float, n numeric(9,3), m money, d datetime, b bit)\n"
        "insert into #w values (-7, 'a\tb', 'one' || char(10) || 'two' || char(1) || char(127) || char(13), 0.25, "
        "-0.005, -12.5, '2024-02-29 23:59:59.997', 0)\n"
        "insert into #w values (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)\n"
        "insert into #w values (2147483647, '', '', -24999.75, 0, -0.0001, '1900-01-01 00:00:00.003', 1)\n"
        "insert into #w values (-2147483648, 'end', 'x' || substr('" + std::string(60, '.') + "', 1, 56), 1.5e300, "
        "123456.789, 922337203685477.5807, '2009-07-08 12:00:00', 1)\n"
        "go\n"
        "select * from #w\n"
        "go\n"
        "\\show\n");
    // As before: the blank line of the batch with no result, then the select's table and \show's
    // table, each closed by a blank line.
    EXPECT_EQ(run.Out, "\n" + table + "\n" + table + "\n") << run.Err;
}

// Each test gets its own sandbox server that requires the password secret. Tests reach it through
// the argument list Login builds.
class ShellOnAServer : public ::testing::Test {
protected:
    // The lambda is called at once to fill the options, so the server is built from them in the
    // member's own initializer.
    sandbox::testing::TSandboxProcess Server{[] {
        sandbox::testing::TSandboxOptions o;
        o.Password = "secret";
        return o;
    }()};
    // The caller's arguments come after the server, password and database options, so a script
    // path or -e texts end the list.
    std::vector<std::string> Login(std::vector<std::string> more) const {
        std::vector<std::string> args = {"-S", Server.Address(), "-P", "secret", "-D", "kestrel_sample"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

// Timing is left on here, and the expected text shows the batch time as T after MaskTiming. The
// comparison therefore does not depend on how long a batch took.
TEST_F(ShellOnAServer, EachDashERunsAsABatchWithItsTimingAndEcho) {
    // Each -e text is its own batch. With --echo the shell repeats the text and the implied go as
    // lines starting with "> ", before that batch's table.
    const auto run = RunShell(Login({"--echo", "-e", "select name from customers where id = 1", "-e", "select 'x' as s"}));
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(MaskTiming(run.Out),
              "> select name from customers where id = 1\n"
              "> go\n"
              "name\n"
              "------------\n"
              "Ada Lovelace\n"
              "(1 row)\n"
              "(batch took T)\n"
              "\n"
              "> select 'x' as s\n"
              "> go\n"
              "s\n"
              "-\n"
              "x\n"
              "(1 row)\n"
              "(batch took T)\n"
              "\n");
}

// :who is replaced as the string 'Blaise Pascal' and :since as a date. That selects orders 104 and
// 105 for customer 2 from 2020-03-01 on.
TEST_F(ShellOnAServer, AScriptFileWithStringAndDateParametersAndAFilter) {
    // The filter ordered < 2020-03-02 00:00 keeps 104 (17:45 on 03-01) and hides 105 (10:00 on
    // 03-02). So \locate id 105 finds no row. \filter total=42 then shows 105, which the earlier
    // filter had hidden, so it takes that filter's place. The spaces around = are optional. The
    // four faulty commands each report an error. \q ends the run before 'never run' is sent.
    const TScriptFile script(
        "\\set who 'Blaise Pascal'\n"
        "\\set since 2020-03-01\n"
        "select o.id, o.total, o.ordered from orders o, customers c\n"
        "where o.customer_id = c.id and c.name = :who and o.ordered >= :since\n"
        "order by o.id\n"
        "go\n"
        "\\filter ordered < 2020-03-02 00:00\n"
        "\\locate id 105\n"
        "\\filter total=42\n"
        "\\filter nosuch = 1\n"
        "\\filter total = cheap\n"
        "\\set x\n"
        "select :x\n"
        "go\n"
        "\\q\n"
        "select 'never run'\n");
    const auto run = RunShell(Login({"--no-timing", script.Path()}));
    // The batch using :x prints only the blank line of a failed batch, which gives the third
    // newline at the end.
    EXPECT_EQ(run.Out,
              " id  total  ordered\n"
              "---  -----  -------------------\n"
              "104  15.99  2020-03-01 17:45:00\n"
              "105  42.00  2020-03-02 10:00:00\n"
              "(2 rows)\n"
              "\n"
              " id  total  ordered\n"
              "---  -----  -------------------\n"
              "104  15.99  2020-03-01 17:45:00\n"
              "(1 row)\n"
              "\n"
              "no row where id = 105\n"
              "\n"
              " id  total  ordered\n"
              "---  -----  -------------------\n"
              "105  42.00  2020-03-02 10:00:00\n"
              "(1 row)\n"
              "\n"
              "\n");
    EXPECT_EQ(run.Err,
              "error: the last result has no column 'nosuch' (its columns: id, total, ordered)\n"
              "error: 'cheap' is not a number for the column total\n"
              "error: \\set needs a name and a value\n"
              "error: no value for the parameter :x (give it one with \\set x VALUE)\n");
    // Status is 1 because errors were reported, although \q ended the script.
    EXPECT_EQ(run.Status, 1);
}

// \sort reorders the result in memory by several columns, one direction and
// case rule for all; a filter then shows the sorted records it keeps.
TEST_F(ShellOnAServer, SortByTwoColumnsThenFilter) {
    // The direction after the last column applies to every column. So customer_id, id desc gives
    // customer 4 first, then customer 2 as 105, 104, 103, then customer 1 as 102, 101. NOTE
    // matches the column note regardless of case. Ascending with nocase puts the three NULL notes
    // first, in id order. The filter then lists customer 2's rows in that sorted order, 104, 103,
    // 105, with note narrowed to 7 wide.
    const TScriptFile script(
        "select id, customer_id, note from orders\n"
        "go\n"
        "\\sort customer_id, id desc\n"
        "\\sort NOTE, id nocase\n"
        "\\filter customer_id = 2\n"
        "\\sort customer_id desc, id\n"
        "\\sort nosuch\n"
        "\\sort id up\n"
        "\\sort off\n");
    const auto run = RunShell(Login({"--no-timing", script.Path()}));
    const std::string header = " id  customer_id  note\n"
                               "---  -----------  -----------\n";
    // The skip up to the first blank line drops the batch's own table in server order, so only the
    // \sort and \filter output is compared.
    EXPECT_EQ(run.Out.substr(run.Out.find("\n\n") + 2),
              header +
                  "106            4  NULL\n"
                  "105            2  gift\n"
                  "104            2  NULL\n"
                  "103            2  express\n"
                  "102            1  NULL\n"
                  "101            1  first order\n"
                  "(6 rows)\n"
                  "\n" +
                  header.substr(0, header.size() - 1) + "\n" +
                  "102            1  NULL\n"
                  "104            2  NULL\n"
                  "106            4  NULL\n"
                  "103            2  express\n"
                  "101            1  first order\n"
                  "105            2  gift\n"
                  "(6 rows)\n"
                  "\n"
                  " id  customer_id  note\n"
                  "---  -----------  -------\n"
                  "104            2  NULL\n"
                  "103            2  express\n"
                  "105            2  gift\n"
                  "(3 rows)\n"
                  "\n");
    // The rejected \sort commands print no table. \sort off only explains that the server's order
    // needs the batch to be run again.
    EXPECT_EQ(run.Err,
              "error: \\sort takes asc, desc or nocase once, after the last column, not 'desc' after customer_id\n"
              "error: the last result has no column 'nosuch' (its columns: id, customer_id, note)\n"
              "error: \\sort takes asc, desc or nocase after the columns, not 'up'\n"
              "error: \\sort reorders the result in memory; run the batch again for the server's order\n");
}

// \locate moves through the dataset's own search, with the case and prefix
// options; \lookup reads another row; both honour the filter.
TEST_F(ShellOnAServer, LocateAndLookup) {
    // In server order 101 to 106, EXP with nocase and partial matches 103 express at row 3 of 6,
    // but with case kept it matches nothing. Under the filter, rows are counted within the 3 it
    // keeps, so gift is at row 3 of 3. \lookup id 106 finds nothing while 106 is hidden. In "note
    // first order id" the value first order spans two words and the last word, id, names the
    // result column. The last three commands lack a known column or enough words.
    const TScriptFile script(
        "select id, customer_id, note from orders\n"
        "go\n"
        "\\locate note EXP nocase partial\n"
        "\\locate note EXP partial\n"
        "\\locate customer_id 2\n"
        "\\filter customer_id = 2\n"
        "\\locate note gift\n"
        "\\lookup id 105 note\n"
        "\\lookup id 106 note\n"
        "\\filter off\n"
        "\\lookup id 102 note\n"
        "\\lookup note first order id\n"
        "\\locate nosuch 1\n"
        "\\lookup id 101\n"
        "\\locate id\n");
    const auto run = RunShell(Login({"--no-timing", script.Path()}));
    const std::string header = " id  customer_id  note\n"
                               "---  -----------  -------\n";
    const std::string all = run.Out.substr(run.Out.find("\n\n") + 2);
    // Only the text up to the blank line after the filter's table is compared in full. The later
    // \locate and \lookup lines are checked by find, since they sit among other output.
    EXPECT_EQ(all.substr(0, all.find("\n\n", all.find("(3 rows)")) + 2),
              "found at row 3 of 6:\n" + header +
                  "103            2  express\n"
                  "(1 row)\n"
                  "\n"
                  "no row where note = EXP\n"
                  "\n"
                  "found at row 3 of 6:\n" + header +
                  "103            2  express\n"
                  "(1 row)\n"
                  "\n" + header +
                  "103            2  express\n"
                  "104            2  NULL\n"
                  "105            2  gift\n"
                  "(3 rows)\n"
                  "\n");
    EXPECT_NE(run.Out.find("found at row 3 of 3:\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\nnote = gift\n\nno row where id = 106\n\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\nnote = NULL\n\nid = 101\n\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err,
              "error: the last result has no column 'nosuch' (its columns: id, customer_id, note)\n"
              "error: \\lookup needs a key column, a value and a result column\n"
              "error: \\locate needs a column and a value ([nocase] [partial] after it)\n");
}

// No database is named. The password check alone has to end the run before any batch.
TEST_F(ShellOnAServer, AWrongPasswordEndsWithTheServersAnswer) {
    const auto run = RunShell({"-S", Server.Address(), "-P", "wrong", "-e", "select 1"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    // rfind at position 0 tests that stderr starts with this text. The server's own message after
    // the colon is not compared.
    EXPECT_EQ(run.Err.rfind("kestrel-sql: cannot connect to " + Server.Address() + ": ", 0), 0u) << run.Err;
}

// -l ends a login nobody answers and -t a batch the server does not finish in
// time; the next batch logs in anew. A run that hangs is killed at 30 s.
TEST_F(ShellOnAServer, LoginAndBatchTimeoutsSayTheyTimedOut) {
    // The socket listens but never accepts or answers. A connection can still complete into the
    // backlog, so the shell gets no login reply, and -l 1 has to end the wait. SOCK_CLOEXEC keeps
    // the descriptor from being inherited by the shell process.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address has port 0, so the kernel picks a free port; getsockname then reads back
    // which one.
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string nobody = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // The third argument is the 30 s limit after which a hanging run is killed. The socket is
    // closed only after the shell has given up.
    const auto login = RunShell({"-S", nobody, "-l", "1", "-e", "select 1"}, {}, 30);
    ::close(silent);
    EXPECT_EQ(login.Status, 1);
    EXPECT_EQ(login.Out, "");
    EXPECT_EQ(login.Err.rfind("kestrel-sql: cannot connect to " + nobody + ": ", 0), 0u) << login.Err;
    EXPECT_NE(login.Err.find("timed out"), std::string::npos) << login.Err;

    // The first batch waits 20 s against a 1 s batch limit and times out. The second -e shows that
    // the shell logs in again and goes on.
    const auto batch = RunShell(
        Login({"--no-timing", "-t", "1", "-e", "waitfor delay '00:00:20' select 1", "-e", "select 'again' as s"}), {},
        30);
    EXPECT_EQ(batch.Status, 1);
    EXPECT_NE(batch.Err.find("timed out"), std::string::npos) << batch.Err;
    // The new login's own messages come first.
    const std::string again = "s\n-----\nagain\n(1 row)\n\n";
    // Only the end of standard output is compared, because the new login's messages come before
    // the table.
    EXPECT_TRUE(batch.Out.size() >= again.size() && batch.Out.substr(batch.Out.size() - again.size()) == again)
        << batch.Out;
}

// Each case must exit with status 2, print nothing on standard output, and start its stderr with
// the given text. The first argument labels any failure. For -l the range is 1 to 86400, while -t
// also takes 0. 1x is refused, so the whole text must be a number. --help instead exits 0 and
// prints usage on standard output.
TEST(ShellCommandLine, BadArgumentsAreRefusedBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--bogus"}, 2, "kestrel-sql: unknown option '--bogus'\n"},
        {{"-S"}, 2, "kestrel-sql: option -S needs a value\n"},
        {{"-l", "0"}, 2, "kestrel-sql: option -l needs a number of seconds from 1 to 86400, not '0'\n"},
        {{"-t", "-1"}, 2, "kestrel-sql: option -t needs a number of seconds from 0 to 86400, not '-1'\n"},
        {{"-t", "1x"}, 2, "kestrel-sql: option -t needs a number of seconds from 0 to 86400, not '1x'\n"},
        {{"-e", "select 1", "script.sql"}, 2, "kestrel-sql: give either -e or a script file, not both ('script.sql')\n"},
        {{"/nonexistent/script.sql"}, 2, "kestrel-sql: cannot read '/nonexistent/script.sql': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunShell(c.args);
        EXPECT_EQ(run.Status, c.status) << c.args[0];
        EXPECT_EQ(run.Err.substr(0, c.err.size()), c.err) << c.args[0];
        EXPECT_EQ(run.Out, "") << c.args[0];
    }
    const auto help = RunShell({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("usage: kestrel-sql [-S host:port]", 0), 0u) << help.Out;
}

} // namespace
