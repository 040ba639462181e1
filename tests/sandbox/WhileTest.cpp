// while with break and continue, in batches and procedure bodies, through
// FreeTDS's CT-Library: the loops run as ASE runs them, refuse what cannot be
// placed, and an endless one is cancelled while other sessions are served.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CtFixture.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

class SandboxWhile : public CtSandboxTest {};

std::string Last(const CtOutcome& o) {
    for (auto r = o.results.rbegin(); r != o.results.rend(); ++r)
        if (r->type == CS_ROW_RESULT && !r->rows.empty() && !r->rows.back().empty())
            return r->rows.back()[0].value_or("<NULL>");
    return "<missing>";
}

std::string Texts(const CtOutcome& o) {
    std::string s;
    for (const CtMessage& m : o.messages) s += std::to_string(m.number) + ": " + m.text + "\n";
    return s;
}

}  // namespace

TEST_F(SandboxWhile, LoopsRunUntilTheirConditionFailsOrTheyBreak) {
    ASSERT_FALSE(Run("create table t (n int)").Failed());
    const auto filled = Run("declare @i int select @i = 0 "
                            "while @i < 100 begin insert t values (@i) select @i = @i + 1 end "
                            "select count(*), sum(n) from t");
    EXPECT_FALSE(filled.Failed()) << Texts(filled);
    ASSERT_NE(filled.First(CS_ROW_RESULT), nullptr);
    EXPECT_EQ(filled.results.back().rows,
              (std::vector<std::vector<std::optional<std::string>>>{{"100", "4950"}}));

    struct Case {
        const char* batch;
        const char* result;
    } cases[] = {
        // A false condition runs nothing.
        {"declare @i int select @i = 5 while @i < 5 select @i = @i + 1 select @i", "5"},
        // break ends the loop from inside an if, skipping the rest of the body.
        {"declare @i int, @after int select @i = 0, @after = 0 "
         "while 1 = 1 begin select @i = @i + 1 if @i >= 7 break select @after = @after + 1 end "
         "select @i * 100 + @after",
         "706"},
        // continue goes back to the condition: only odd numbers are added.
        {"declare @i int, @s int select @i = 0, @s = 0 "
         "while @i < 10 begin select @i = @i + 1 if @i % 2 = 0 continue select @s = @s + @i end select @s",
         "25"},
        // break and continue act on the innermost loop only.
        {"declare @i int, @j int, @n int select @i = 0, @n = 0 "
         "while @i < 4 begin "
         "  select @i = @i + 1, @j = 0 "
         "  while 1 = 1 begin select @j = @j + 1 if @j > @i break if @j = 2 continue select @n = @n + 1 end "
         "end select @n",
         "7"},
        // The condition may read tables; a single statement is a body.
        {"while (select count(*) from t) < 105 insert t values (0) select count(*) from t", "105"},
        // A loop inside if/else, and an else after a loop.
        {"declare @i int select @i = 0 if 1 = 1 while @i < 3 select @i = @i + 1 else select @i = -1 select @i", "3"},
    };
    for (const Case& c : cases) {
        const auto o = Run(c.batch);
        EXPECT_FALSE(o.Failed()) << c.batch << "\n" << Texts(o);
        EXPECT_EQ(Last(o), c.result) << c.batch;
    }
    // Under noexec a loop is compiled, not run: it cannot spin on a condition nothing changes.
    const auto compiled = Run("set noexec on while 1 = 1 insert t values (1) set noexec off select count(*) from t");
    EXPECT_FALSE(compiled.Failed()) << Texts(compiled);
    EXPECT_EQ(Last(compiled), "105");
}

TEST_F(SandboxWhile, ProceduresLoopWithTheirOwnBreakAndContinue) {
    ASSERT_FALSE(Run("create table log (k int)").Failed());
    const auto created = Run("create procedure fill @n int, @stop int as "
                             "declare @k int select @k = 0 "
                             "while @k < @n begin "
                             "  select @k = @k + 1 "
                             "  if @k = 2 continue "
                             "  if @k = @stop break "
                             "  insert log values (@k) "
                             "end "
                             "return @k");
    ASSERT_FALSE(created.Failed()) << Texts(created);
    const auto o = Run("declare @r int exec @r = fill 6, 5 select @r, (select count(*) from log), (select sum(k) from log)");
    EXPECT_FALSE(o.Failed()) << Texts(o);
    ASSERT_FALSE(o.results.empty());
    EXPECT_EQ(o.results.back().rows, (std::vector<std::vector<std::optional<std::string>>>{{"5", "3", "8"}}));
    // A loop around a call: the procedure's break does not end the caller's loop.
    const auto around = Run("declare @i int select @i = 0 while @i < 3 begin exec fill 3, 1 select @i = @i + 1 end "
                            "select @i");
    EXPECT_EQ(Last(around), "3") << Texts(around);
}

TEST_F(SandboxWhile, MisplacedLoopsAreRefusedBeforeAnythingRuns) {
    ASSERT_FALSE(Run("create table t (n int)").Failed());
    struct Case {
        const char* batch;
        CS_INT number;
    } cases[] = {
        {"insert t values (1) break", 135},
        {"insert t values (1) if 1 = 1 continue", 136},
        {"insert t values (1) while 1 = 0", 102},
        {"insert t values (1) while begin insert t values (2) end", 102},
        {"insert t values (1) while 1 = 0 begin insert t values (2)", 102},
    };
    for (const Case& c : cases) {
        const auto o = Run(c.batch);
        EXPECT_TRUE(o.Failed()) << c.batch;
        EXPECT_TRUE(o.HasMessage(c.number)) << c.batch << "\n" << Texts(o);
    }
    EXPECT_EQ(Last(Run("select count(*) from t")), "0");
    // A text run by exec() is a batch of its own: a break in it has no loop around it.
    const auto nested = Run("declare @i int select @i = 0 while @i < 2 begin select @i = @i + 1 exec ('break') end select @i");
    EXPECT_TRUE(nested.HasMessage(135)) << Texts(nested);
    EXPECT_EQ(Last(nested), "2");
}

TEST_F(SandboxWhile, AnEndlessLoopIsCancelledAndOtherSessionsAreServedMeanwhile) {
    ASSERT_FALSE(Run("create table shared (n int)").Failed());
    CtClient other;
    ASSERT_TRUE(other.Connect(Server.Address()));
    struct Case {
        const char* batch;
        bool answers;  // sends something every turn
    } cases[] = {
        {"declare @i int while 1 = 1 select @i = 1", true},
        {"while 1 = 1 select 'row'", true},
        {"while 1 = 1 begin if 1 = 0 break continue end", false},
    };
    for (const Case& c : cases) {
        const char* endless = c.batch;
        CS_COMMAND* cmd = Client.NewCommand();
        ct_command(cmd, CS_LANG_CMD, const_cast<char*>(endless), CS_NULLTERM, CS_UNUSED);
        ASSERT_EQ(ct_send(cmd), CS_SUCCEED);
        if (c.answers) {
            // What a loop sends reaches the client while it runs, not once it ends.
            CS_INT type = 0;
            EXPECT_EQ(ct_results(cmd, &type), CS_SUCCEED) << c.batch;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The spinning session holds no lock between its statements.
        const auto served = other.Run("insert shared values (1) select count(*) from shared");
        EXPECT_FALSE(served.Failed()) << endless << "\n" << Texts(served);
        // Returns once the sandbox acknowledged the attention (the test's watchdog guards it).
        EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED) << endless;
        Client.TakeMessages();
        EXPECT_EQ(Last(Run("select 'after'")), "after") << endless;
    }
    EXPECT_EQ(Last(Run("select count(*) from shared")), "3");
}

TEST(SandboxWhileSessions, AnEndlessLoopEndsWithItsClientAndWithTheServer) {
    TSandboxOptions options;
    options.ExtraArgs = {"--max-connections", "1"};
    TSandboxProcess server(options);
    auto startEndless = [](CtClient& c) {
        CS_COMMAND* cmd = c.NewCommand();
        ct_command(cmd, CS_LANG_CMD, const_cast<char*>("while 1 = 1 insert spins values (1)"), CS_NULLTERM, CS_UNUSED);
        return ct_send(cmd) == CS_SUCCEED;
    };
    {
        CtClient quitter;
        ASSERT_TRUE(quitter.Connect(server.Address()));
        ASSERT_FALSE(quitter.Run("create table spins (n int)").Failed());
        ASSERT_TRUE(startEndless(quitter));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }  // closed without waiting for the reply
    // The only session the server allows, once the one before has ended.
    auto connect = [&server] {
        std::unique_ptr<CtClient> c;
        for (int attempt = 0; attempt < 50 && !c; ++attempt) {
            c = std::make_unique<CtClient>();
            if (!c->Connect(server.Address())) {
                c.reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return c;
    };
    {
        const auto next = connect();
        ASSERT_TRUE(next) << "the spinning session still holds the only connection";
        // The loop ran, and runs no more.
        const std::string counted = Last(next->Run("select count(*) from spins"));
        EXPECT_GT(std::stoi(counted), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(Last(next->Run("select count(*) from spins")), counted);
    }
    const auto last = connect();
    ASSERT_TRUE(last);
    ASSERT_TRUE(startEndless(*last));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // An orderly stop ends the spinning session too: the server is not killed.
    EXPECT_TRUE(server.Stop());
}
