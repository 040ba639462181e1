// Transact-SQL forms client test suites use: "alias = expr" select items,
// select into, drop database, identity columns, #tables.
#include <gtest/gtest.h>

#include "CtClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

// Each test gets its own sandbox server and a client connected to it, working in a fresh database
// tsql_work; the ASSERTs in SetUp stop the test before its body if connecting or either setup
// batch fails.
class SandboxTransactSql : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Client.Connect(Server.Address()));
        ASSERT_FALSE(Client.Run("create database tsql_work").Failed());
        ASSERT_FALSE(Client.Run("use tsql_work").Failed());
    }
    // Declared before Client, so the server is constructed before the client and destroyed after
    // it.
    TSandboxProcess Server;
    CtClient Client;
};

// Gives the column names of a result, or none when the batch produced no row result, so a missing
// result shows as a mismatch instead of a null dereference.
std::vector<std::string> Names(const CtResult* r) {
    std::vector<std::string> out;
    if (r)
        for (const auto& c : r->columns) out.push_back(c.name);
    return out;
}

// Gives row i of a result. A missing result or row becomes the single value "<missing>", which no
// expected row holds, so the comparison fails with a readable value.
std::vector<std::optional<std::string>> Row(const CtResult* r, size_t i = 0) {
    if (!r || i >= r->rows.size()) return {std::string("<missing>")};
    return r->rows[i];
}

}  // namespace

// Each case gives the names and first row that the batch's first row result must have. "name =
// expr" and "[name] = expr" name a column like "expr as name", also inside a subquery, after
// distinct and in a union all. A plain column keeps its own name. In the union all case the first
// row is sum(a) = 1 + 2 = 3.
TEST_F(SandboxTransactSql, SelectItemsNamedAliasEqualsExpression) {
    ASSERT_FALSE(Client.Run("create table t (a int, b varchar(10)) insert into t values (1, 'x') insert into t values (2, 'y')")
                     .Failed());
    struct Case {
        const char* sql;
        std::vector<std::string> names;
        std::vector<std::optional<std::string>> row;
    } cases[] = {
        {"select n = a, b from t where a = 1", {"n", "b"}, {"1", "x"}},
        {"select n = a + 1, b as c, [m] = upper(b) from t where a = 2", {"n", "c", "m"}, {"3", "y", "Y"}},
        {"select total = (select count = count(*) from t), x = 'lit'", {"total", "x"}, {"2", "lit"}},
        {"select distinct k = a from t where a > 1", {"k"}, {"2"}},
        {"select a from t where b = 'y'", {"a"}, {"2"}},
        {"select s = sum(a) from t union all select s = 9", {"s"}, {"3"}},
    };
    for (const Case& c : cases) {
        const auto o = Client.Run(c.sql);
        EXPECT_FALSE(o.Failed()) << c.sql;
        EXPECT_EQ(Names(o.First(CS_ROW_RESULT)), c.names) << c.sql;
        EXPECT_EQ(Row(o.First(CS_ROW_RESULT)), c.row) << c.sql;
    }
}

TEST_F(SandboxTransactSql, SelectIntoCreatesTheTableAndCountsItsRows) {
    ASSERT_FALSE(Client.Run("create table t (a int, b varchar(10)) insert into t values (1, 'x') insert into t values (2, 'y')")
                     .Failed());
    // Only the row with a = 2 passes a >= @min, so select into copies one row and @@rowcount
    // reports 1; t2 takes its column names k and b from the alias and the plain column.
    const auto o = Client.Run("declare @min int select @min = 2 select k = a, b into t2 from t where a >= @min select @@rowcount");
    EXPECT_FALSE(o.Failed());
    EXPECT_EQ(Row(o.First(CS_ROW_RESULT)), (std::vector<std::optional<std::string>>{"1"}));
    const auto back = Client.Run("select * from t2");
    EXPECT_EQ(Names(back.First(CS_ROW_RESULT)), (std::vector<std::string>{"k", "b"}));
    EXPECT_EQ(Row(back.First(CS_ROW_RESULT)), (std::vector<std::optional<std::string>>{"2", "y"}));
    // Copied columns keep their types, money and numeric their digits.
    ASSERT_FALSE(Client.Run("create table m (amount money, price numeric(30,4)) "
                            "insert m values (12.3456, 12345678901234567890.1234)")
                     .Failed());
    // amount and price must keep the money and numeric types and all their digits through the
    // copy. The value of twice is not checked: Row(r)[2] copies it into the expected row.
    const auto typed = Client.Run("select amount, price, twice = price * 2 into m2 from m select * from m2 order by price");
    // On failure the last server message is printed.
    EXPECT_FALSE(typed.Failed()) << (typed.messages.empty() ? "" : typed.messages.back().text);
    const CtResult* r = typed.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->columns.size(), 3u);
    EXPECT_EQ(r->columns[0].datatype, CS_MONEY_TYPE);
    EXPECT_EQ(r->columns[1].datatype, CS_NUMERIC_TYPE);
    EXPECT_EQ(Row(r), (std::vector<std::optional<std::string>>{"12.3456", "12345678901234567890.1234",
                                                                 Row(r)[2]}));
    // t2 exists by now, so a second select into it must fail with message 2714.
    const auto again = Client.Run("select * into t2 from t");
    EXPECT_TRUE(again.Failed());
    EXPECT_TRUE(again.HasMessage(2714));
}

// Cases run in order in one session, and each depends on the ones before it. gone_db is created
// and dropped, then can be neither used (911) nor dropped again (3701). other_db is created inside
// an open transaction and can't be dropped while it is open (226); after rollback tran the drop
// succeeds. tsql_work is refused because this session is in it, and master is refused too.
TEST_F(SandboxTransactSql, DropDatabaseRemovesItOrSaysWhyNot) {
    struct Case {
        const char* sql;
        CS_INT error;  // 0: succeeds
    } cases[] = {
        {"drop database tsql_work", 3702},  // this session is in it
        {"drop database no_such_db", 3701},
        {"drop database master", 3708},
        {"create database gone_db", 0},
        {"drop database gone_db", 0},
        {"use gone_db", 911},
        {"drop database gone_db", 3701},
        {"begin tran create database other_db", 0},
        {"drop database other_db", 226},
        {"rollback tran drop database other_db", 0},
    };
    for (const Case& c : cases) {
        const auto o = Client.Run(c.sql);
        if (c.error == 0) {
            EXPECT_FALSE(o.Failed()) << c.sql << ": " << (o.messages.empty() ? "" : o.messages.back().text);
        } else {
            // A failure is matched by message number at any position; the first message is printed
            // to explain.
            EXPECT_TRUE(o.HasMessage(c.error)) << c.sql << ": " << (o.messages.empty() ? "" : o.messages[0].text);
        }
    }
}

// Table n puts a numeric(10,0) identity first, and table i puts an int identity not null last.
// @@identity gives the last number assigned. Inserting n's own two rows assigns 3 and 4, so
// @@identity is 4 and @@rowcount 2. In table i two inserts leave 2, and numbering starts at 1, as
// row "x" shows.
TEST_F(SandboxTransactSql, IdentityColumnsNumberRowsAndSetAtAtIdentity) {
    ASSERT_FALSE(Client.Run("create table n (id numeric(10,0) identity, name varchar(10))\n"
                            "create table i (name varchar(10), id int identity not null)")
                     .Failed());
    struct Case {
        const char* sql;
        std::vector<std::optional<std::string>> row;
    } cases[] = {
        {"insert into n (name) values ('a') select @@identity", {"1"}},
        {"insert n values ('b') select @@identity", {"2"}},  // ASE's values leave the identity out
        {"insert into n (name) select name from n select @@identity, @@rowcount", {"4", "2"}},
        {"select id, name from n where name = 'b' order by id", {"2", "b"}},
        {"insert into i values ('x') insert into i values ('y') select @@identity", {"2"}},
        {"select name, id from i where id = 1", {"x", "1"}},
    };
    for (const Case& c : cases) {
        const auto o = Client.Run(c.sql);
        EXPECT_FALSE(o.Failed()) << c.sql << ": " << (o.messages.empty() ? "" : o.messages.back().text);
        EXPECT_EQ(Row(o.First(CS_ROW_RESULT)), c.row) << c.sql;
    }
    // A table with two identity columns is refused with message 102.
    const auto twice = Client.Run("create table bad (a int identity, b int identity)");
    EXPECT_TRUE(twice.Failed());
    EXPECT_TRUE(twice.HasMessage(102));
}

// #t is made by the earlier batch, so the first case checks that it outlives its batch within the
// session. Cases run in order: #u comes from a select into from #t. After use kestrel_sample,
// tempdb..#t still reaches this session's table. A #table numbers its identity column from 1 on
// its own.
TEST_F(SandboxTransactSql, HashTablesArePrivateToTheSessionAndGoWithIt) {
    ASSERT_FALSE(Client.Run("create table #t (a int, b varchar(10) null) insert #t values (1, 'mine')").Failed());
    struct Case {
        const char* sql;
        std::vector<std::optional<std::string>> row;
    } cases[] = {
        {"select b from #t where #t.a = 1", {"mine"}},  // a later batch of the same session
        {"select k = a into #u from #t select count(*) from #u", {"1"}},
        {"use kestrel_sample select b from tempdb..#t", {"mine"}},  // "use" keeps them
        {"create table #i (id int identity, v int) insert #i values (5) insert #i values (6) select @@identity", {"2"}},
    };
    for (const Case& c : cases) {
        const auto o = Client.Run(c.sql);
        EXPECT_FALSE(o.Failed()) << c.sql << ": " << (o.messages.empty() ? "" : o.messages.back().text);
        EXPECT_EQ(Row(o.First(CS_ROW_RESULT)), c.row) << c.sql;
    }
    // Another session has its own #t and does not see this one's.
    CtClient other;
    ASSERT_TRUE(other.Connect(Server.Address()));
    EXPECT_TRUE(other.Run("select * from #t").HasMessage(208));
    ASSERT_FALSE(other.Run("create table #t (a int) insert #t values (2)").Failed());
    EXPECT_EQ(Row(Client.Run("select a from #t").First(CS_ROW_RESULT)), (std::vector<std::optional<std::string>>{"1"}));
    EXPECT_EQ(Row(other.Run("select a from #t").First(CS_ROW_RESULT)), (std::vector<std::optional<std::string>>{"2"}));
}

// printed lists the text of every message the batch returns, in order, so an error message would
// also show as a mismatch. A null condition runs neither branch, and an else pairs with the
// nearest if. A false if skips a whole begin...end block with everything nested in it, and an
// empty block is allowed. The end of a case expression closes no block, and SQLite's if not exists
// and if exists stay part of their create and drop.
TEST_F(SandboxTransactSql, IfElseAndBlocksRunTheBranchTheConditionChooses) {
    ASSERT_FALSE(Client.Run("create table t (a int) insert t values (1)").Failed());
    struct Case {
        const char* sql;
        std::vector<std::string> printed;
    } cases[] = {
        {"if 1 = 1 print 'yes' else print 'no'", {"yes"}},
        {"declare @x int select @x = 5\nif @x > 9\n  print 'big'\nelse\n  print 'small'\nprint 'after'", {"small", "after"}},
        {"if exists (select 1 from t where a = 1) begin print 'one' print 'two' end else begin print 'three' end",
         {"one", "two"}},
        {"if not exists (select 1 from t where a = 2) print 'none'", {"none"}},
        {"if null = null print 'never'", {}},
        {"if 0 = 1 begin print 'a' if 1 = 1 print 'b' end print 'c'", {"c"}},
        {"if 1 = 1 if 0 = 1 print 'inner' else print 'inner else' else print 'outer else'", {"inner else"}},
        {"if 1 = 1 begin end print 'empty block'", {"empty block"}},
        {"select case when a = 1 then 'x' else 'y' end from t if 1 = 1 print 'case kept'", {"case kept"}},
        {"create table if not exists u (b int) drop table if exists u print 'sqlite words'", {"sqlite words"}},
    };
    for (const Case& c : cases) {
        const auto o = Client.Run(c.sql);
        EXPECT_FALSE(o.Failed()) << c.sql << ": " << (o.messages.empty() ? "" : o.messages.back().text);
        std::vector<std::string> printed;
        for (const auto& m : o.messages) printed.push_back(m.text);
        EXPECT_EQ(printed, c.printed) << c.sql;
    }
    // A block left open, or an else with no if, runs nothing of the batch.
    for (const char* bad : {"print 'x' begin print 'y'", "print 'x' else print 'y'", "print 'x' end", "print 'x' if 1 = 1"}) {
        const auto o = Client.Run(bad);
        EXPECT_TRUE(o.HasMessage(102)) << bad;
        for (const auto& m : o.messages) EXPECT_NE(m.text, "x") << bad;
    }
    // 5000 nested ifs must fail with message 191, and the select 1 after it shows the session
    // still answers.
    std::string deep = "print 'x' ";
    for (int i = 0; i < 5000; ++i) deep += "if 1 = 1 ";
    deep += "print 'deep'";
    EXPECT_TRUE(Client.Run(deep).HasMessage(191));
    EXPECT_FALSE(Client.Run("select 1").Failed());
}
