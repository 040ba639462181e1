// The shell's reading of \set values and its money text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "tools/kestrel-sql/Format.h"
#include "tools/kestrel-sql/Params.h"
#include "tools/kestrel-sql/Text.h"
#include "vcl/DateTime.h"

namespace {

using KestrelSql::ParseParamValue;
using KestrelSql::TParamValue;

// Plain digits give Integer even past 32 bits, as with 9000000000. A point or exponent gives
// Float, and a bare leading point (.5, -.25) is enough. Quotes give String, even when empty. A
// date, alone or with a time after a space or T, gives DateTime. NULL gives Null, and surrounding
// blanks are ignored.
TEST(ParamValues, EachFormGivesItsKind) {
    struct Case {
        const char* text;
        TParamValue::TKind kind;
    } cases[] = {
        {"42", TParamValue::Integer},           {"-7", TParamValue::Integer},
        {"9000000000", TParamValue::Integer},   {"1.5", TParamValue::Float},
        {"-.25", TParamValue::Float},           {"1e3", TParamValue::Float},
        {"'text'", TParamValue::String},        {"''", TParamValue::String},
        {"2020-01-31", TParamValue::DateTime},  {"2020-01-31 14:30", TParamValue::DateTime},
        {"NULL", TParamValue::Null},            {"  12  ", TParamValue::Integer},
        {"2020-01-31T14:30:05", TParamValue::DateTime}, {".5", TParamValue::Float},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseParamValue(c.text).Kind, c.kind) << c.text;
}

TEST(ParamValues, ValuesAreReadExactly) {
    EXPECT_EQ(ParseParamValue("9000000000").Int, 9000000000LL);
    // Inside quotes a doubled quote stands for one quote.
    EXPECT_EQ(ParseParamValue("'it''s'").Text, "it's");
    EXPECT_EQ(ParseParamValue("''").Text, "");
    EXPECT_DOUBLE_EQ(ParseParamValue("-.25").Real, -0.25);
    const TParamValue d = ParseParamValue("2020-01-31 14:30:15.5");
    // A half second written as .5 comes back as 500 milliseconds.
    EXPECT_EQ(KestrelSql::DateTimeText(d.Date), "2020-01-31 14:30:15.500");
    // Before 1899-12-30 the time part still moves forward within the day.
    EXPECT_EQ(KestrelSql::DateTimeText(ParseParamValue("1753-01-01 06:00").Date), "1753-01-01 06:00:00");
}

// Every text must throw std::invalid_argument, and any other exception fails the test. 2020-02-30
// is refused as a day the month lacks, 14:3 for a one-digit minute, and .1234 for four fractional
// digits, although .5 is accepted.
TEST(ParamValues, AnythingElseIsRefusedNamingTheText) {
    for (const char* bad : {"abc", "'open", "'a'b'", "2020-13-01", "2020-02-30", "1.2.3", "1e", "+", "-.",
                            "2020-01-31 14:3", "2020-01-31 14:30:00.1234", "2020-01-31 25:00", ""}) {
        try {
            ParseParamValue(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            // An empty text is found in any message, so the name check is skipped for it.
            if (*bad) {
                EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
            }
        }
    }
}

// The argument counts ten-thousandths: 1205000 is 120.5000, written with trailing zeros cut down
// to two decimals as 120.50. 12345678 keeps all four, as 1234.5678. INT64_MIN must print its full
// magnitude.
TEST(MoneyText, KeepsCentsAndUpToFourDecimals) {
    EXPECT_EQ(KestrelSql::MoneyText(1205000), "120.50");
    EXPECT_EQ(KestrelSql::MoneyText(12345678), "1234.5678");
    EXPECT_EQ(KestrelSql::MoneyText(-125000), "-12.50");
    EXPECT_EQ(KestrelSql::MoneyText(-1), "-0.0001");
    EXPECT_EQ(KestrelSql::MoneyText(INT64_MIN), "-922337203685477.5808");
}

// The short ways to printf's "%.15g" and "%.*f" write exactly what printf
// does, on values they take and on values they leave to it.
TEST(NumberText, AsPrintfWrites) {
    // The * in the format takes digits as precision, so the one helper serves both %.*g and %.*f.
    auto printed = [](const char* format, int digits, double v) {
        char buf[512];
        std::snprintf(buf, sizeof buf, format, digits, v);
        return std::string(buf);
    };
    // The list includes halfway-looking decimals whose binary value decides the rounding, such as
    // 2.675, 1.005 and 0.015. It also has the smallest subnormal, -0.0, 2^53+1 and values beyond
    // 1e15.
    std::vector<double> values = {0.25, -0.25, 0.5, 24999.75, -1234.5, 100, 1e14, 123456789012345.0, 999999999999999.0,
                                  1e15, 0.0001, 0.00009999, -0.0001, 0.1, 0.3, 1.0 / 3, 2.675, 1.005, 0.125, 0.375,
                                  -0.125, 1e-300, 5e-324, 0, -0.0, 12345.678901, 9007199254740993.0, -29012.35,
                                  -28024.70, 99999999.9999, 0.005, 0.015, 0.045, 1e300, 4503599627370495.5};
    // And many of the kinds a result holds: cents, quarters, thirds, and any bits.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 5000; ++i) {
        // random() % 2000000001 spans 0 to 2000000000, so n runs from -1000000000 to 1000000000.
        const auto n = static_cast<int64_t>(random() % 2000000001) - 1000000000;
        values.push_back(static_cast<double>(n) / 100.0);
        values.push_back(static_cast<double>(n) * 0.25);
        values.push_back(static_cast<double>(n) / 3.0);
        values.push_back(static_cast<double>(n) / 1000.0 + 0.0005);
        // Random bits copied into a double cover any exponent. Infinities and NaN are skipped.
        const uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) values.push_back(any);
    }
    int wrong = 0;
    for (double v : values) {
        // Every mismatch counts, but only the first nine are reported. The %a form shows the exact
        // bits of the value that failed.
        if (KestrelSql::RealText(v, 15) != printed("%.*g", 15, v) && ++wrong < 10)
            ADD_FAILURE() << "%.15g of " << printed("%.*a", 13, v) << ": " << KestrelSql::RealText(v, 15);
        for (int scale : {0, 2, 4, 10})
            if (KestrelSql::ScaledText(v, scale) != printed("%.*f", scale, v) && ++wrong < 10)
                ADD_FAILURE() << "%." << scale << "f of " << printed("%.*a", 13, v) << ": " << KestrelSql::ScaledText(v, scale);
    }
    EXPECT_EQ(wrong, 0);
}

// Dates and times as DecodeDate and DecodeTime give their parts, over the
// whole range, before day 1 and past it.
TEST(DateTimeText, AsTheDecodedParts) {
    // The reference appends milliseconds only when DecodeTime gives a nonzero count, so 00:00:00
    // has no .000.
    auto reference = [](vcl::TDateTime v) {
        uint16_t y, mo, d, h, mi, s, ms;
        vcl::DecodeDate(v, y, mo, d);
        vcl::DecodeTime(v, h, mi, s, ms);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", y, mo, d, h, mi, s);
        std::string text = buf;
        if (ms) {
            std::snprintf(buf, sizeof buf, ".%03u", ms);
            text += buf;
        }
        return text;
    };
    // The list includes negative days, which reach before 1899-12-30, and values near both ends of
    // the supported years. It also has values far outside that range, such as 1e12 and -1e300.
    std::vector<vcl::TDateTime> values = {0, -0.5, -1.25, 2, 36526.999999, -693593, -693594, -693594.5, 2958465.99999999,
                                          2958466, 1e7, 1e12, 1e300, -1e300, 43890.0000000116};
    std::mt19937_64 random(1213);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::uniform_real_distribution<double>(-700000, 3000000)(random));
    int wrong = 0;
    for (vcl::TDateTime v : values)
        if (KestrelSql::DateTimeText(v) != reference(v) && ++wrong < 10)
            ADD_FAILURE() << v << ": " << KestrelSql::DateTimeText(v) << " against " << reference(v);
    EXPECT_EQ(wrong, 0);
}

// Control characters escaped wherever they fall in a text, the rest as is.
TEST(PrintableText, EscapesControlCharactersAnywhere) {
    // \n, \t and \r are escaped by name, other bytes below 32 and byte 127 as \x with two
    // uppercase hex digits. Bytes 128 and above stay as they are.
    auto reference = [](const std::string& text) {
        std::string r;
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            char buf[8];
            if (c == '\n') r += "\\n";
            else if (c == '\t') r += "\\t";
            else if (c == '\r') r += "\\r";
            else if (c < ' ' || c == 127) r += (std::snprintf(buf, sizeof buf, "\\x%02X", c), buf);
            else r += ch;
        }
        return r;
    };
    // The explicit length of 10 keeps the embedded NUL and the z after it, and the NUL prints as
    // \x00.
    EXPECT_EQ(KestrelSql::Printable(std::string("a\tb\x1F\x7F\x80\xFF \0z", 10)), "a\\tb\\x1F\\x7F\x80\xFF \\x00z");
    std::mt19937 random(7);
    const char sample[] = {'a', ' ', '~', '\n', '\t', '\r', 1, 31, 127, static_cast<char>(128), static_cast<char>(255), 0};
    int wrong = 0;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 39, so the empty text is tested too.
        std::string text(random() % 40, 'x');
        // Mostly plain, with a special byte here and there.
        for (char& c : text)
            if (random() % 6 == 0) c = sample[random() % sizeof sample];
        if (KestrelSql::Printable(text) != reference(text) && ++wrong < 5) ADD_FAILURE() << reference(text);
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
