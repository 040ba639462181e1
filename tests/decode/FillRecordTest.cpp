// Row decoding: the conversion of every mapped type, nulls, and failures.
#include <cmath>

#include "components/SybConnect/Decode/Decode.h"
#include "tests/decode/DecodeStore.h"

namespace DecodeTests {

using FakeOC::Column;
using FakeOC::Value;

namespace {
// Milliseconds in a day. A decoded date is its day number times this, plus the time of day in
// milliseconds.
constexpr double MsPerDay = 86400000.0;
// 1/300-second ticks.
constexpr int32_t Ticks(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 300; }
} // namespace

// One row decodes through every mapped column. The expected values follow from the inputs:
// Money4(12345) gives 1.2345, so money counts ten-thousandths, and Numeric(5, 2) with sign byte 1
// gives a negative value with two decimal places.
TEST_F(DecodeTest, EveryMappedTypeDecodesIntoItsRecordFormat) {
    // numeric(38,0): 16 magnitude bytes, 2^120 + 2^72.
    std::vector<uint8_t> big(17, 0);
    // Byte 0 is the sign and stays 0 for a positive value. Byte k, for k from 1 to 16, weighs
    // 256^(16 - k), so byte 1 weighs 256^15 = 2^120.
    big[1] = 1;
    // Index 7 weighs 256^9 = 2^72.
    big[16 - 9] = 1;
    const std::vector<Column> columns = {
        Column::Of("money", CS_MONEY_TYPE),         Column::Of("smallmoney", CS_MONEY4_TYPE),
        Column::Numeric("n52", 5, 2),               Column::Numeric("n380", 38, 0),
        Column::Numeric("d", 10, 4, true),          Column::Of("dt1900", CS_DATETIME_TYPE),
        Column::Of("dt1753", CS_DATETIME_TYPE),     Column::Of("sdt", CS_DATETIME4_TYPE),
        Column::Of("tiny", CS_TINYINT_TYPE),        Column::Of("small", CS_SMALLINT_TYPE),
        Column::Of("int", CS_INT_TYPE),             Column::Of("real", CS_REAL_TYPE),
        Column::Of("float", CS_FLOAT_TYPE),         Column::Of("bit", CS_BIT_TYPE),
        Column::Of("char", CS_CHAR_TYPE, 8),        Column::Of("bin", CS_BINARY_TYPE, 4),
    };
    // Each value belongs to the column at the same position. Several sit at the edge of their
    // type, such as -32768 for smallint and 200 for tinyint, which decodes as 200 and not as a
    // negative number.
    const std::vector<Value> row = {
        Value::Money(-1, 4294957296u), Value::Money4(12345),
        Value::Numeric(5, 2, {1, 0x00, 0x30, 0x39}), Value::Numeric(38, 0, big),
        Value::NumericOf(10, 4, 123456789), Value::DateTime(0, 0),
        Value::DateTime(-53690, Ticks(10, 0, 0)), Value::DateTime4(1, 90),
        Value::TinyInt(200), Value::SmallInt(-32768),
        Value::Int(-2000000000), Value::Real(1.5f),
        Value::Float(-2.25e300), Value::Bit(true),
        Value::Char("abcdefgh"), Value::Binary(std::string("\0\xff\0\x01", 4)),
    };
    auto store = NewStore();
    ASSERT_EQ(OpenOn(*store, columns, {row}), "");
    // A flag byte of 255 marks every field as holding a value. A null gets flag 0, as the next
    // test checks.
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) EXPECT_EQ(store->Flag(0, i), 255) << i;
    EXPECT_EQ(store->Value<double>(0, 0), -1.0);
    EXPECT_EQ(store->Value<double>(0, 1), 1.2345);
    EXPECT_EQ(store->Value<double>(0, 2), -123.45);
    EXPECT_EQ(store->Value<double>(0, 3), std::ldexp(1.0, 120) + std::ldexp(1.0, 72));
    EXPECT_EQ(store->Value<double>(0, 4), 12345.6789);
    // Datetime day 0 decodes to day number 693596, which the calendar test below anchors at
    // 1900-01-01, counting 0001-01-01 as day 1.
    EXPECT_EQ(store->Value<double>(0, 5), 693596.0 * MsPerDay);
    // 1753-01-01 10:00: day 693596 - 53690, its ten o'clock kept.
    EXPECT_EQ(store->Value<double>(0, 6), (693596.0 - 53690.0) * MsPerDay + 10 * 3600000.0);
    // The four-byte datetime holds days and minutes: day 1 becomes 693597, and 90 minutes add 90 *
    // 60000 ms.
    EXPECT_EQ(store->Value<double>(0, 7), 693597.0 * MsPerDay + 90 * 60000.0);
    // Tinyint and bit land in two-byte slots, and int lands in a four-byte slot.
    EXPECT_EQ(store->Value<int16_t>(0, 8), 200);
    EXPECT_EQ(store->Value<int16_t>(0, 9), -32768);
    EXPECT_EQ(store->Value<int32_t>(0, 10), -2000000000);
    EXPECT_EQ(store->Value<double>(0, 11), 1.5);
    EXPECT_EQ(store->Value<double>(0, 12), -2.25e300);
    EXPECT_EQ(store->Value<int16_t>(0, 13), 1);
    // Every slot starts with its flag byte, so the data begins at offset 1. A char(8) slot holds
    // the eight characters and then a terminating zero.
    EXPECT_EQ(std::string(store->Slot(0, 14) + 1, 9), std::string("abcdefgh\0", 9));
    // Binary keeps its zero bytes as data, and one more zero byte follows them.
    EXPECT_EQ(std::string(store->Slot(0, 15) + 1, 5), std::string("\0\xff\0\x01\0", 5));
}

// The three rows are values, all nulls, and then an empty char beside a zero int and a zero
// datetime. An empty string counts as a value; a null does not.
TEST_F(DecodeTest, NullLeavesFlagAndDataZeroAnEmptyCharIsAValue) {
    auto store = NewStore();
    ASSERT_EQ(OpenOn(*store,
                     {Column::Of("c", CS_CHAR_TYPE, 5), Column::Of("i", CS_INT_TYPE), Column::Of("d", CS_DATETIME_TYPE)},
                     {{Value::Char("xyz"), Value::Int(7), Value::DateTime(1, 0)},
                      {Value::Null(), Value::Null(), Value::Null()},
                      {Value::Char(""), Value::Int(0), Value::DateTime(0, 0)}}),
              "");
    // The bound buffers keep the first row's bytes under a NULL: none of them
    // may reach the record.
    const int widths[] = {6, 4, 8};
    // The widths are the data bytes after the flag: char(5) takes 5 + 1 for its terminating zero,
    // int takes 4 and datetime takes 8.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store->Flag(1, i), 0) << i;
        EXPECT_EQ(std::string(store->Slot(1, i) + 1, widths[i]), std::string(widths[i], '\0')) << i;
    }
    // The empty char still gets flag 255 and six zero bytes, and the zero int also counts as a
    // value.
    EXPECT_EQ(store->Flag(2, 0), 255);
    EXPECT_EQ(std::string(store->Slot(2, 0) + 1, 6), std::string(6, '\0'));
    EXPECT_EQ(store->Flag(2, 1), 255);
    // cs_dt_crack runs only for values.
    EXPECT_EQ(FakeOC::Count("cs_dt_crack"), 2);
}

TEST_F(DecodeTest, FailureNamesQueryAndFieldAndLeavesTheRowHalfDecoded) {
    // Field 2 fails; field 3 is never reached.
    auto store = NewStore();
    // Precision 25 is outside the decoder's table, so decoding stops at column "n". The message
    // counts fields from 0, which makes "n" field 2.
    const std::string error =
        OpenOn(*store, {Column::Of("a", CS_INT_TYPE), Column::Of("b", CS_INT_TYPE), Column::Numeric("n", 25, 0),
                        Column::Of("d", CS_INT_TYPE)},
               {{Value::Int(1), Value::Int(2), Value::Numeric(25, 0, std::vector<uint8_t>(12, 1)), Value::Int(4)}});
    EXPECT_EQ(error, "Q1._InternalFillRecord failed for field 2: Precision 25 not supported for numeric types");
    ASSERT_EQ(store->FailedRecords.size(), 1u);
    const std::string& rec = store->FailedRecords[0];
    // Slots of 1 + 4, 1 + 4, 1 + 8, 1 + 4 bytes.
    EXPECT_EQ(rec.substr(0, 10), std::string("\xff\x01\0\0\0\xff\x02\0\0\0", 10));
    // The failing field's flag byte is already 255, while its eight data bytes stay zero.
    EXPECT_EQ(rec.substr(10, 9), std::string("\xff\0\0\0\0\0\0\0\0", 9));
    // Field 3 comes after the failure, so all five of its bytes stay zero.
    EXPECT_EQ(rec.substr(19, 5), std::string(5, '\0'));
    // After a decoding failure the dataset is not active.
    EXPECT_FALSE(store->Active());
}

// The date column is field 1 in every case. Without a context, decoding reports no connection. A
// query with an empty name puts nothing before the dot. A scripted cs_dt_crack failure passes on
// that call's own message.
TEST_F(DecodeTest, DateFailuresArriveWrapped) {
    const struct {
        bool Context;
        std::string Name;
        bool FailCrack;
        std::string Message;
    } cases[] = {
        {false, "Q1", false, "Q1._InternalFillRecord failed for field 1: Connection not defined"},
        // A query an execution created has no name.
        {false, "", false, "._InternalFillRecord failed for field 1: Connection not defined"},
        {true, "Q1", true, "Q1._InternalFillRecord failed for field 1: cs_dt_crack failed."},
    };
    for (const auto& c : cases) {
        if (c.FailCrack) FakeOC::FailCall("cs_dt_crack", 0);
        auto store = NewStore(c.Context, c.Name);
        EXPECT_EQ(OpenOn(*store, {Column::Of("i", CS_INT_TYPE), Column::Of("d", CS_DATETIME4_TYPE)},
                         {{Value::Int(1), Value::DateTime4(0, 0)}}),
                  c.Message);
    }
}

TEST_F(DecodeTest, PrecisionTableBoundaries) {
    // Supported precisions decode; their neighbours outside the table fail.
    for (int p : {1, 2, 3, 9, 10, 19, 20, 38}) {
        auto store = NewStore();
        // -7 fits every precision from 1 upward, so one expected value checks each boundary.
        ASSERT_EQ(OpenOn(*store, {Column::Numeric("n", p, 0)}, {{Value::NumericOf(static_cast<uint8_t>(p), 0, -7)}}),
                  "")
            << p;
        EXPECT_EQ(store->Value<double>(0, 0), -7.0) << p;
    }
    // Only the value's precision byte changes here, while the column stays numeric(38,0). The
    // refusal therefore follows the precision carried by the value.
    for (int p : {0, 21, 37, 39}) {
        std::vector<uint8_t> array(17, 0);
        auto store = NewStore();
        EXPECT_EQ(OpenOn(*store, {Column::Numeric("n", 38, 0)}, {{Value::Numeric(static_cast<uint8_t>(p), 0, array)}}),
                  "Q1._InternalFillRecord failed for field 0: Precision " + std::to_string(p) +
                      " not supported for numeric types");
    }
}

TEST_F(DecodeTest, CrackedDatesCountDaysOnTheProlepticCalendar) {
    // Splits ms into hour, minute, second and millisecond parts, scripts those parts for the next
    // cs_dt_crack, and returns what DecodeDateTime computes from them.
    auto crack = [&](int32_t year, int32_t month, int32_t day, int32_t ms) {
        FakeOC::DateParts parts;
        parts.Year = year;
        parts.Month = month; // from 0
        parts.DayOfMonth = day;
        parts.Hour = ms / 3600000;
        parts.Minute = ms / 60000 % 60;
        parts.Second = ms / 1000 % 60;
        parts.Millisecond = ms % 1000;
        FakeOC::ScriptDateCrack(0, parts);
        const uint8_t value[8] = {};
        return SybConnect::Decode::DecodeDateTime(Session.Context, CS_DATETIME_TYPE, value);
    };
    // Known day numbers (0001-01-01 is day 1).
    const struct {
        int32_t Year, Month, Day;
        double Number;
    } anchors[] = {{1, 0, 1, 1},           {1899, 11, 30, 693594}, {1900, 0, 1, 693596},
                   {2000, 1, 29, 730179},  {2000, 2, 1, 730180},   {1900, 2, 1, 693655},
                   {9999, 11, 31, 3652059}};
    // 45296789 ms is 12:34:56.789 (12 * 3600000 + 34 * 60000 + 56 * 1000 + 789). Each result must
    // be the anchor's day in milliseconds plus exactly that time.
    for (const auto& a : anchors)
        EXPECT_EQ(crack(a.Year, a.Month, a.Day, 45296789), a.Number * MsPerDay + 45296789.0)
            << a.Year << "-" << a.Month + 1 << "-" << a.Day;
    // Every month around the leap rules, and parts outside their ranges (a
    // month past December, before January, years 0 and before), against the
    // day number counted the general way.
    for (int32_t year : {-401, -1, 0, 1, 3, 4, 99, 100, 399, 400, 1582, 1900, 2000, 2100, 9999, 100000})
        for (int32_t month = -14; month <= 25; ++month)
            for (int32_t day : {0, 1, 28, 29, 31}) {
                // DayNumber counts months from 1, which is why month + 1 is passed. The 1 ms of
                // time given to crack is added back here.
                const double expected =
                    static_cast<double>(SybConnect::Decode::DayNumber(year, month + 1, day)) * MsPerDay + 1.0;
                // ASSERT stops at the first mismatch, so one broken rule reports one case rather
                // than a share of the 16 * 40 * 5 = 3200 combinations.
                ASSERT_EQ(crack(year, month, day, 1), expected) << year << " " << month << " " << day;
            }
}

TEST_F(DecodeTest, DatesOfAColumnDecodeAsEachAloneWhateverMonthCameBefore) {
    // A column remembers the month of its last date: a run of the same
    // month, a month left and come back to, parts outside their ranges and
    // a first date in the month the empty memory holds (year 0, January).
    const struct {
        int32_t Year, Month, Day; // month from 0
    } dates[] = {{0, 0, 1},        {0, 0, 31},        {2000, 1, 28},  {2000, 1, 29},    {2000, 2, 1},
                 {2000, 1, 1},     {2001, 1, 1},      {1, 0, 1},      {1, 0, 0},        {1, -1, 5},
                 {1, -1, 6},       {1, 11, 31},       {1, 12, 1},     {2, 0, 1},        {-1, 0, 1},
                 {-1, 0, -3},      {100000000, 11, 31}, {100000001, 0, 1}, {9999, 11, 31}, {1900, 0, 1},
                 {1900, 0, 1},     {1900, 0, 40}};
    // One TLastMonth carries the remembered month from each date to the next, as a single column
    // would.
    SybConnect::Decode::TLastMonth last;
    const uint8_t value[8] = {};
    for (const auto& d : dates) {
        FakeOC::DateParts parts;
        parts.Year = d.Year;
        parts.Month = d.Month;
        parts.DayOfMonth = d.Day;
        parts.Hour = 13;
        parts.Millisecond = 7;
        FakeOC::ScriptDateCrack(0, parts);
        // 13 hours and 7 ms make 13 * 3600000 + 7 = 46800007 ms.
        const double expected =
            static_cast<double>(SybConnect::Decode::DayNumber(d.Year, d.Month + 1, d.Day)) * MsPerDay + 46800007.0;
        EXPECT_EQ(SybConnect::Decode::DecodeDateTime(Session.Context, CS_DATETIME_TYPE, value, last), expected)
            << d.Year << " " << d.Month << " " << d.Day;
        // The overload without the memory decodes the same parts on their own. Its result must
        // equal the expected value that the memory-carrying call also had to reach.
        EXPECT_EQ(SybConnect::Decode::DecodeDateTime(Session.Context, CS_DATETIME_TYPE, value), expected);
    }
}

} // namespace DecodeTests
