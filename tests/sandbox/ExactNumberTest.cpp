// Money and numeric values through FreeTDS's CT-Library: every digit the
// declared type holds is kept, rounded half away from zero to the scale, and a
// value out of range is refused with ASE's overflow error.
#include <gtest/gtest.h>

#include "CtClient.h"
#include "sandbox/testing/SandboxProcess.h"

using namespace sandbox::testing;

namespace {

// gtest builds this fixture anew for each test, so each test gets its own Server, Client and a
// fresh create of table x.
class SandboxExactNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Client.Connect(Server.Address())) << "login failed";
        // Clears whatever messages the login left with the client, so each test starts from none.
        Client.TakeMessages();
        // n numeric(38,10) holds 28 integer and 10 fraction digits, and r numeric(5,1) holds 4
        // integer digits, so 9999.9 fits but 10000.0 does not. Every value column is nullable, so
        // one insert can fill a single column and leave the rest null.
        ASSERT_FALSE(Client.Run("create table x (k int, n numeric(38,10) null, m money null, s smallmoney null, "
                                "r numeric(5,1) null)")
                         .Failed());
    }
    // The one value of a one-row, one-column result, or the failure's message numbers.
    std::string One(const std::string& sql) {
        // Any message at all counts as failure and is returned as text such as "error 247 ", so a
        // test expecting a value sees exactly which errors came back.
        const auto o = Client.Run(sql);
        std::string errors;
        for (const auto& m : o.messages) errors += "error " + std::to_string(m.number) + " ";
        if (!errors.empty()) return errors;
        const CtResult* r = o.First(CS_ROW_RESULT);
        if (!r || r->rows.size() != 1 || r->rows[0].size() != 1) return "<not one value>";
        // A SQL NULL reads as "<NULL>", so it cannot pass for an empty string.
        return r->rows[0][0].value_or("<NULL>");
    }
    // written is pasted into the insert as SQL text, so quotes in it make a string literal that
    // the server must convert.
    struct Case {
        const char* column;
        const char* written;
        const char* read;
    };
    // Stores each case's written value in its column of row k, k+1, ... and
    // expects to read back its read text.
    template <size_t N>
    void ExpectReadBack(const Case (&cases)[N], int k) {
        for (const Case& c : cases) {
            // k is raised before use, so the first case goes into row k+1. Tests pass different
            // starting k values (0 and 100) to keep their keys apart.
            ++k;
            const std::string insert = "insert x (k, " + std::string(c.column) + ") values (" + std::to_string(k) +
                                       ", " + c.written + ")";
            // A failed insert does not stop the read, which then reports the errors or "<not one
            // value>".
            EXPECT_FALSE(Client.Run(insert).Failed()) << insert;
            EXPECT_EQ(One("select " + std::string(c.column) + " from x where k = " + std::to_string(k)), c.read)
                << c.written;
        }
    }

    TSandboxProcess Server;
    CtClient Client;
};

}  // namespace

TEST_F(SandboxExactNumbers, EveryDigitOfTheDeclaredTypeComesBack) {
    // The money bounds are a signed 64-bit count of ten-thousandths: 2^63-1 = 9223372036854775807
    // reads as 922337203685477.5807. smallmoney does the same with 32 bits, giving 214748.3647.
    const Case cases[] = {
        {"n", "1234567890123456789012345678.1234567891", "1234567890123456789012345678.1234567891"},
        {"n", "-1234567890123456789012345678.1234567891", "-1234567890123456789012345678.1234567891"},
        {"n", "9999999999999999999999999999.9999999999", "9999999999999999999999999999.9999999999"},
        {"n", "'0.0000000001'", "0.0000000001"},
        {"m", "922337203685477.5807", "922337203685477.5807"},
        {"m", "-922337203685477.5808", "-922337203685477.5808"},
        {"m", "123456789012.3456", "123456789012.3456"},
        {"s", "214748.3647", "214748.3647"},
        {"s", "-214748.3648", "-214748.3648"},
    };
    ExpectReadBack(cases, 0);
}

TEST_F(SandboxExactNumbers, LongLiteralsAndMoneyVariablesKeepTheirDigits) {
    // The second literal has 20 integer and 10 fraction digits, which is why precision 30 and
    // scale 10 are expected.
    const auto o = Client.Run("declare @m money select @m = -922337203685477.5808 "
                              "select @m, 12345678901234567890.1234567890, -0.1234567890123456789");
    const CtResult* r = o.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->rows.size(), 1u);
    EXPECT_EQ(r->rows[0][0], "-922337203685477.5808");
    EXPECT_EQ(r->columns[1].datatype, CS_NUMERIC_TYPE);
    EXPECT_EQ(r->columns[1].precision, 30);
    EXPECT_EQ(r->columns[1].scale, 10);
    EXPECT_EQ(r->rows[0][1], "12345678901234567890.1234567890");
    EXPECT_EQ(r->rows[0][2], "-0.1234567890123456789");
}

TEST_F(SandboxExactNumbers, RoundsHalfAwayFromZeroToTheScale) {
    // 2.25 at scale 1 becomes 2.3 because the dropped digit is exactly half, while 2.249 becomes
    // 2.2. The last n value has 11 fraction digits, so ...78905 rounds to ...7891.
    const Case cases[] = {
        {"r", "2.25", "2.3"},       {"r", "-2.25", "-2.3"},         {"r", "2.249", "2.2"},
        {"m", "1.23455", "1.2346"}, {"m", "-1.23455", "-1.2346"},   {"s", "0.00005", "0.0001"},
        {"n", "0.00000000005", "0.0000000001"},
        {"n", "1234567890123456789012345678.12345678905", "1234567890123456789012345678.1234567891"},
    };
    ExpectReadBack(cases, 100);
}

TEST_F(SandboxExactNumbers, OutOfRangeIsRefusedWithArithmeticOverflowAndNothingStored) {
    // Each entry is k, m, s, r. The values are one unit past the money and smallmoney bounds, or
    // carry 5 integer digits where r holds 4.
    for (const char* values : {"1, 922337203685477.5808, null, null", "2, -922337203685477.5809, null, null",
                               "3, null, 214748.3648, null", "4, null, -214748.3649, null",
                               "5, null, null, 10000.0", "6, null, null, -99999.95"}) {
        const auto o = Client.Run(std::string("insert x (k, m, s, r) values (") + values + ")");
        ASSERT_EQ(o.messages.size(), 1u) << values;
        EXPECT_EQ(o.messages[0].number, 247) << values;
        // rfind with position 0 is a prefix test on the message text.
        EXPECT_EQ(o.messages[0].text.rfind("Arithmetic overflow during implicit conversion", 0), 0u) << o.messages[0].text;
    }
    // This value has 29 integer digits, one more than n holds.
    const auto big = Client.Run("insert x (k, n) values (7, 12345678901234567890123456789.0)");
    EXPECT_TRUE(big.HasMessage(247));
    // A count of zero shows that none of the seven inserts stored a row.
    EXPECT_EQ(One("select count(*) from x"), "0");
}

TEST_F(SandboxExactNumbers, ComparesAndOrdersByValueNotByText) {
    ASSERT_FALSE(Client.Run("insert x (k, n) values (1, 1234567890123456789012345678.0000000002) "
                            "insert x (k, n) values (2, 1234567890123456789012345678.0000000001) "
                            "insert x (k, n) values (3, 9.5) insert x (k, n) values (4, -10) "
                            "insert x (k, n) values (5, 10.50)")
                     .Failed());
    // By value the order is -10 (k 4), 9.5 (3), 10.50 (5), then the two long values (2, 1).
    // Sorting as text would put "10.50" before "9.5".
    const auto o = Client.Run("select k from x order by n");
    const CtResult* r = o.First(CS_ROW_RESULT);
    ASSERT_NE(r, nullptr);
    std::string order;
    for (const auto& row : r->rows) order += row[0].value_or("?");
    EXPECT_EQ(order, "43521");
    EXPECT_EQ(One("select k from x where n = 1234567890123456789012345678.0000000001"), "2");
    EXPECT_EQ(One("select k from x where n = 10.5"), "5");
    // Only 10.5 and the two long values exceed 9.75.
    EXPECT_EQ(One("select count(*) from x where n > 9.75"), "3");
    EXPECT_EQ(One("select max(n) from x"), "1234567890123456789012345678.0000000002");
}
