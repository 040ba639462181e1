// Requests as independent TDS 5.0 clients send them: their log-in batches,
// the plain-text language packet, unnamed parameters, nesting without end,
// and the values and type names they expect ASE's answers for.
#include <gtest/gtest.h>

#include "CtClient.h"
#include "WireClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

class SandboxClients : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Client.Connect(Server.Address())) << "login failed";
        Client.TakeMessages();
    }
    CtOutcome Run(const std::string& sql) { return Client.Run(sql); }

    TSandboxProcess Server;
    CtClient Client;
};

std::string Value(const CtOutcome& o, size_t row = 0, size_t col = 0) {
    const CtResult* r = o.First(CS_ROW_RESULT);
    if (!r || row >= r->rows.size() || col >= r->rows[row].size()) return "<missing>";
    return r->rows[row][col].value_or("<NULL>");
}

}  // namespace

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
    EXPECT_EQ(Value(Run("select @@textsize")), "2147483647");
    EXPECT_EQ(Value(Run("select \"a b\" from (select 7 as \"a b\")")), "7");
}
