// Values on the wire: the byte layouts FreeTDS reads, and the conversions that
// must fail rather than send a wrong value.
#include <gtest/gtest.h>

#include "sandbox/sql/Decimal.h"
#include "sandbox/sql/SqlError.h"
#include "sandbox/tds/Decode.h"
#include "sandbox/tds/Encode.h"

using namespace sandbox;
using sql::ColumnType;
using sql::Kind;
using sql::Value;

namespace {

// Columns are nullable unless the last argument says otherwise, and length, precision and scale
// default to zero for kinds that don't use them.
ColumnType Type(Kind k, uint32_t length = 0, uint8_t p = 0, uint8_t s = 0, bool nullable = true) {
    ColumnType t;
    t.kind = k, t.length = length, t.precision = p, t.scale = s, t.nullable = nullable;
    return t;
}

// Encodes one value with a default EncodeContext and returns the bytes PutValue appended to a
// fresh buffer.
std::vector<uint8_t> Encode(const ColumnType& t, const Value& v) {
    tds::Buffer b;
    tds::PutValue(b, t, v.View(), tds::EncodeContext{});
    return b;
}

// Returns the number of the SqlError that encoding throws, or 0 when encoding succeeds, so a value
// that is wrongly accepted fails the comparison; other exception types pass through.
int ErrorOf(const ColumnType& t, const Value& v) {
    try {
        Encode(t, v);
    } catch (const SqlError& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace

// Each case carries a label for the failure output. Numeric ties round half away from zero, and a
// bit of 5 is sent as 1. Char is padded with blanks and binary with zeros to the declared length.
// Varchar is cut to its length but keeps trailing blanks, and an empty varchar goes out as a
// single blank.
TEST(SandboxEncoding, ValuesUseAseWireLayouts) {
    using B = std::vector<uint8_t>;
    struct Case {
        const char* what;
        ColumnType type;
        Value value;
        B bytes;
    } cases[] = {
        {"numeric(5,2) -123.45", Type(Kind::Numeric, 0, 5, 2), Value::Text("-123.45"), {4, 1, 0, 0x30, 0x39}},
        {"numeric rounds half away", Type(Kind::Numeric, 0, 5, 2), Value::Text("1.005"), {4, 0, 0, 0, 101}},
        {"numeric from an integer", Type(Kind::Numeric, 0, 3, 0), Value::Int(255), {3, 0, 0, 0xFF}},
        {"money -1", Type(Kind::Money, 0, 0, 0, false), Value::Int(-1), {0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xD8, 0xFF, 0xFF}},
        {"moneyn 1.5", Type(Kind::Money), Value::Real(1.5), {8, 0, 0, 0, 0, 0x98, 0x3A, 0, 0}},
        {"smallmoney", Type(Kind::SmallMoney), Value::Text("1.0001"), {4, 0x11, 0x27, 0, 0}},
        {"intn(4)", Type(Kind::Int), Value::Int(-2), {4, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"int4 fixed", Type(Kind::Int, 0, 0, 0, false), Value::Int(1), {1, 0, 0, 0}},
        {"tinyint from text", Type(Kind::TinyInt), Value::Text("200"), {1, 200}},
        {"NULL intn", Type(Kind::Int), Value{}, {0}},
        {"char pads with blanks", Type(Kind::Char, 5), Value::Text("ab"), {5, 'a', 'b', ' ', ' ', ' '}},
        {"varchar keeps trailing blanks", Type(Kind::VarChar, 10), Value::Text("a  "), {3, 'a', ' ', ' '}},
        {"empty varchar is one blank", Type(Kind::VarChar, 10), Value::Text(""), {1, ' '}},
        {"varchar cut to its length", Type(Kind::VarChar, 2), Value::Text("abc"), {2, 'a', 'b'}},
        {"binary pads with zeros", Type(Kind::Binary, 3), Value::Blob("\x01"), {3, 1, 0, 0}},
        {"long varchar", Type(Kind::VarChar, 300), Value::Text("x"), {1, 0, 0, 0, 'x'}},
        {"datetimn", Type(Kind::DateTime), Value::Text("1900-01-02 00:00:01"), {8, 1, 0, 0, 0, 0x2C, 1, 0, 0}},
        {"smalldatetime", Type(Kind::SmallDateTime, 0, 0, 0, false), Value::Text("1900-01-01 00:02"), {0, 0, 2, 0}},
        {"bitn", Type(Kind::Bit), Value::Int(5), {1, 1}},
        {"NULL text", Type(Kind::Text), Value{}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Encode(c.type, c.value), c.bytes) << c.what;
}

// The second field of EncodeContext, here 4, limits text to 4 bytes, so "abcdef" goes out as
// "abcd". The buffer is 1 + 16 + 8 + 4 + 4 bytes, and b[0] holds 16, matching the 16 bytes after
// it. Byte 1 + 16 + 8 = 25 starts a length of 4, lowest byte first, before the four text bytes.
TEST(SandboxEncoding, TextCarriesAPointerAndIsCutToTheTextSize) {
    tds::Buffer b;
    tds::PutValue(b, Type(Kind::Text), Value::Text("abcdef").View(), tds::EncodeContext{sql::DateOrder::MDY, 4});
    ASSERT_EQ(b.size(), 1u + 16 + 8 + 4 + 4);
    EXPECT_EQ(b[0], 16);
    EXPECT_EQ(b[25], 4);
    EXPECT_EQ(std::string(b.end() - 4, b.end()), "abcd");
}

// Every overflow here gives 247: 40000 for smallint, -1 for tinyint, 2^40 for int, and 123.4,
// which needs five digits in numeric(4,2). 300000 for smallmoney and a date in 2080 for
// smalldatetime overflow too. Text that can't be read as the type, and a blob for money, give 249.
TEST(SandboxEncoding, ValuesThatDoNotFitFailInsteadOfWrapping) {
    EXPECT_EQ(ErrorOf(Type(Kind::SmallInt), Value::Int(40000)), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::TinyInt), Value::Int(-1)), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::Int), Value::Int(1LL << 40)), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::Numeric, 0, 4, 2), Value::Text("123.4")), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::SmallMoney), Value::Int(300000)), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::SmallDateTime), Value::Text("2080-01-01")), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::Int), Value::Text("12abc")), 249);
    EXPECT_EQ(ErrorOf(Type(Kind::DateTime), Value::Text("not a date")), 249);
    EXPECT_EQ(ErrorOf(Type(Kind::Money), Value::Blob("x")), 249);
}

// 38 decimal digits fit in 16 big-endian bytes and round-trip unchanged, while 256 needs more than
// one byte. NumericBytes includes a sign byte on top of the magnitude, as the reference encoder
// below lays out: 1 digit takes 1 + 1 bytes, 38 digits 1 + 16. DecimalFromText accepts surrounding
// blanks, a sign and an exponent, so -0.5e1 at scale 2 is -5.00, but a second point is refused.
TEST(SandboxEncoding, NumericMagnitudesRoundTrip) {
    const std::string digits = "12345678901234567890123456789012345678";  // 38 digits
    const auto be = sql::DigitsToBigEndian(digits, 16);
    ASSERT_TRUE(be.has_value());
    EXPECT_EQ(sql::BigEndianToDigits(be->data(), be->size()), digits);
    EXPECT_FALSE(sql::DigitsToBigEndian("256", 1).has_value());
    EXPECT_EQ(sql::NumericBytes(1), 2);
    EXPECT_EQ(sql::NumericBytes(9), 5);
    EXPECT_EQ(sql::NumericBytes(38), 17);
    const auto d = sql::DecimalFromText(" -0.5e1 ", 2);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(sql::FormatScaled(*d, 2), "-5.00");
    EXPECT_FALSE(sql::DecimalFromText("1.2.3", 2).has_value());
}

// Two parameters, the first input and the second output, must decode with their names, direction,
// values and types, and leave the reader at its end.
TEST(SandboxDecoding, ClientParametersAsFreeTdsSendsThem) {
    // EC len count | @in 00 usertype INTN(4) locale | @out 01 usertype CHAR(20) locale | D7 values
    const uint8_t msg[] = {0xEC, 0x1B, 0x00, 0x02, 0x00, 0x03, '@', 'i', 'n', 0x00, 0, 0, 0, 0, 0x26, 0x04, 0x00,
                           0x04, '@', 'o', 'u', 't', 0x01, 0, 0, 0, 0, 0x2F, 0x14, 0x00,
                           0xD7, 0x04, 0x07, 0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c'};
    tds::Reader r(msg, sizeof msg);
    const auto params = tds::ReadParams(r);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name, "@in");
    EXPECT_FALSE(params[0].output);
    EXPECT_EQ(params[0].value.i, 7);
    EXPECT_EQ(params[1].name, "@out");
    EXPECT_TRUE(params[1].output);
    EXPECT_EQ(params[1].value.bytes, "abc");
    EXPECT_EQ(params[1].type.kind, Kind::Char);
    EXPECT_TRUE(r.AtEnd());

    // Cut anywhere, the same message is refused, never read past its end.
    for (size_t n = 0; n < sizeof msg; ++n) {
        tds::Reader cut(msg, n);
        EXPECT_THROW(tds::ReadParams(cut), tds::ProtocolError) << n;
    }
}

// SQLite hands money and wide numerics back as doubles; their limits must
// still be sent, and only values truly beyond them refused.
TEST(SandboxEncoding, MoneyAndNumericLimitsSurviveTheirDoubles) {
    // 922337203685477.5807 is the largest money, 2^63 − 1 units of 1/10000. A double can't hold it
    // exactly, yet it must be sent as that maximum, and the minimum likewise from a double or from
    // text. One unit above the maximum in text is refused, and so is the next whole double,
    // 922337203685478.
    const ColumnType money = Type(Kind::Money);
    EXPECT_EQ(Encode(money, Value::Real(922337203685477.5807)),
              (std::vector<uint8_t>{8, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Encode(money, Value::Real(-922337203685477.5808)),
              (std::vector<uint8_t>{8, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Encode(money, Value::Text("-922337203685477.5808")),
              (std::vector<uint8_t>{8, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ErrorOf(money, Value::Text("922337203685477.5808")), 247);
    EXPECT_EQ(ErrorOf(money, Value::Real(922337203685478.0)), 247);

    // For numeric(38,0), the double 1e38 must encode like 38 nines, the largest value. 1.0001e38
    // lies beyond it and is refused. 100.0 needs five digits, where numeric(4,2) allows four.
    const ColumnType wide = Type(Kind::Numeric, 0, 38, 0);
    const std::vector<uint8_t> nines = Encode(wide, Value::Text(std::string(38, '9')));
    EXPECT_EQ(Encode(wide, Value::Real(1e38)), nines);
    EXPECT_EQ(ErrorOf(wide, Value::Real(1.0001e38)), 247);
    EXPECT_EQ(ErrorOf(Type(Kind::Numeric, 0, 4, 2), Value::Real(100.0)), 247);
}

// Money and numerics of up to 18 digits are converted without the decimal text
// path; both must give the same bytes, ties rounded half away from zero.
TEST(SandboxEncoding, NarrowNumbersFollowTheDecimalRules) {
    // The reference takes the decimal text path: DecimalFromText scales to 4 digits for money,
    // else to the column's scale, and text it can't read gives no bytes. Money is a length byte
    // and the 64-bit value, high 32 bits first, each half lowest byte first. For example 1.5
    // scales to 15000 (0x3A98), giving 8, 0, 0, 0, 0, 0x98, 0x3A, 0, 0. A numeric is a length
    // byte, a sign byte and NumericBytes − 1 big-endian magnitude bytes.
    auto reference = [](const ColumnType& t, const std::string& text) {
        const int scale = t.kind == Kind::Money || t.kind == Kind::SmallMoney ? 4 : t.scale;
        const auto d = sql::DecimalFromText(text, scale);
        std::vector<uint8_t> b;
        if (!d) return b;
        const bool money = t.kind == Kind::Money || t.kind == Kind::SmallMoney;
        if (money) {
            const auto mag = sql::DigitsToBigEndian(d->digits, 8);
            uint64_t m = 0;
            for (uint8_t x : *mag) m = m << 8 | x;
            // 0 - m in unsigned arithmetic, cast back, is the two's-complement negative, so -1
            // scaled to 10000 becomes -10000.
            const int64_t v = d->negative ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
            b.push_back(t.kind == Kind::Money ? 8 : 4);
            const uint64_t u = static_cast<uint64_t>(v);
            // Only money swaps the halves; smallmoney emits 4 bytes, the low 32 bits in order.
            const uint64_t order = t.kind == Kind::Money ? (u >> 32 | u << 32) : u;
            for (int k = 0; k < b[0]; ++k) b.push_back(static_cast<uint8_t>(order >> (8 * k)));
            return b;
        }
        const int n = sql::NumericBytes(t.precision);
        b.push_back(static_cast<uint8_t>(n));
        b.push_back(d->negative ? 1 : 0);
        const auto mag = sql::DigitsToBigEndian(d->digits, static_cast<size_t>(n - 1));
        b.insert(b.end(), mag->begin(), mag->end());
        return b;
    };
    const ColumnType types[] = {Type(Kind::Numeric, 0, 10, 2), Type(Kind::Numeric, 0, 18, 0),
                                Type(Kind::Decimal, 0, 18, 6), Type(Kind::Money), Type(Kind::SmallMoney)};
    for (const ColumnType& t : types) {
        for (const char* text : {"0", "-0", "1.005", "-1.005", " 12.5 ", "0.00005", "-0.00005", ".5", "7.", "+3.25",
                                 "00012.30", "1e2", "123456.789012345678", "-999999.99", "0.000000499999",
                                 "214748.3647", "-214748.3648"}) {
            SCOPED_TRACE(std::string(sql::TypeName(t.kind)) + " '" + text + "'");
            const auto expected = reference(t, text);
            // fits decides whether the encoder must match the reference or fail with 247.
            // Smallmoney's limits are 214748.3647 and -214748.3648, and each bound sits half a
            // unit past them, since texts within that round onto the limit. Money holds every text
            // in the list. A numeric fits when its scaled digits don't exceed the precision:
            // 123456.789012345678 at numeric(10,2) is 12345679, eight digits.
            const bool fits = t.kind == Kind::SmallMoney
                                  ? std::strtod(text, nullptr) < 214748.36475 && std::strtod(text, nullptr) > -214748.36485
                                  : t.kind == Kind::Money || sql::DecimalFromText(text, t.scale)->digits.size() <= t.precision;
            if (fits)
                EXPECT_EQ(Encode(t, Value::Text(text)), expected);
            else
                EXPECT_EQ(ErrorOf(t, Value::Text(text)), 247);
        }
    }
    // Doubles as a person typed them: 1.005 is stored just below, and still rounds up.
    EXPECT_EQ(Encode(types[0], Value::Real(1.005)), reference(types[0], "1.005"));
    // As doubles, -2.675 and 1.005 are slightly off their decimal values. Encoding must still
    // round them as the typed text does, and 0.1 as money likewise.
    EXPECT_EQ(Encode(types[0], Value::Real(-2.675)), reference(types[0], "-2.675"));
    EXPECT_EQ(Encode(types[3], Value::Real(0.1)), reference(types[3], "0.1"));
    EXPECT_EQ(Encode(types[1], Value::Int(-42)), reference(types[1], "-42"));
    // Text with trailing letters is refused with 249 rather than read up to the letters.
    EXPECT_EQ(ErrorOf(types[0], Value::Text("12a")), 249);
}

// The canonical stored form is read like any other date text: its bytes equal those of the same
// moment written in other forms. Day 30 in February, hour 24 and minute 60 are refused with 249.
TEST(SandboxEncoding, DatesInTheStoredFormAreReadLikeAnyOther) {
    const ColumnType dt = Type(Kind::DateTime);
    EXPECT_EQ(Encode(dt, Value::Text("1900-01-02 00:00:01.000")), Encode(dt, Value::Text("Jan 2 1900 12:00:01AM")));
    EXPECT_EQ(Encode(dt, Value::Text("2009-07-08 13:14:15.997")), Encode(dt, Value::Text("20090708 13:14:15.997")));
    for (const char* bad : {"2009-02-30 00:00:00", "2009-07-08 24:00:00", "2009-07-08 10:60:00"})
        EXPECT_EQ(ErrorOf(dt, Value::Text(bad)), 249) << bad;
}

// Money parameters at both limits must come back as text with every integer digit and all four
// decimals, more than a double can hold.
TEST(SandboxDecoding, MoneyParametersKeepEveryDigit) {
    // EC len count | @m 00 usertype MONEY locale | @n ... | D7 max, min (high then low 32 bits)
    const uint8_t msg[] = {0xEC, 0x16, 0x00, 0x02, 0x00, 0x02, '@', 'm', 0x00, 0, 0, 0, 0, 0x3C, 0x00,
                           0x02, '@', 'n', 0x00, 0, 0, 0, 0, 0x3C, 0x00,
                           0xD7, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF,
                           0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00};
    tds::Reader r(msg, sizeof msg);
    const auto params = tds::ReadParams(r);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].value.ToText(), "922337203685477.5807");
    EXPECT_EQ(params[1].value.ToText(), "-922337203685477.5808");
    EXPECT_TRUE(r.AtEnd());
}
