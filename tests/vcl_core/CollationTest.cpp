// The two text collations: the fixed Russian one without case and the user's
// one with case. Built twice, run under a Swedish and a German LC_ALL
// (KESTREL_TEST_COLLATION names which), since the user's collator is opened
// once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vcl/Platform.h"
#include "vcl/SysUtils.h"

using namespace vcl;
using namespace vcl::Platform;

namespace {

int RuNoCase(const std::string& a, const std::string& b) {
    return CompareStringA(0x0419, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) -
           CSTR_EQUAL;
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

std::string Expected() {
    const char* v = std::getenv("KESTREL_TEST_COLLATION");
    return v ? v : "";
}

} // namespace

TEST(Collation, RussianWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"Ж", "ж", 0},
        {"жук", "ЖУК", 0},
        {"е", "ё", -1},       // ё after е
        {"ёж", "ежа", -1},    // letters first, the diaeresis only on a tie
        {"ё", "ж", -1},
        {"Ё", "ё", 0},
        {"а", "б", -1},
        {"а", "z", -1},       // Cyrillic before Latin in the Russian order
        {"é", "e", 1},        // accents still count
        {"É", "é", 0},
        {"", "a", -1},
        {"\xC0", "\xC8", -1}, // not UTF-8: byte = character (À, È)
        {"\xE0", "\xC0", 0},  // à and À as single bytes
        {"\xFF\xFE", "\xFF\xFE", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(RuNoCase(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(RuNoCase(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(Collation, UserLocaleWithCase) {
    EXPECT_NE(AnsiCompareStr("abc", "ABC"), 0);
    EXPECT_LT(AnsiCompareStr("abc", "ABC"), 0); // lower case first at the third level
    EXPECT_EQ(AnsiCompareStr("abc", "abc"), 0);
    EXPECT_LT(AnsiCompareStr("a", "b"), 0);
    EXPECT_GT(AnsiCompareStr("b", "A"), 0);
    // Texts the collator cannot tell apart still differ: the bytes decide.
    EXPECT_NE(AnsiCompareStr(std::string("a\x01", 2), "a"), 0);
    EXPECT_EQ(Sign(AnsiCompareStr(std::string("a\x01", 2), "a")), -Sign(AnsiCompareStr("a", std::string("a\x01", 2))));
    const std::string expected = Expected();
    if (expected == "sv") {
        EXPECT_EQ(DefaultCollationLocale(), "sv_SE");
        EXPECT_GT(AnsiCompareStr("ö", "z"), 0); // Swedish: ö is a letter after z
    } else if (expected == "de") {
        EXPECT_EQ(DefaultCollationLocale(), "de_DE");
        EXPECT_LT(AnsiCompareStr("ö", "z"), 0); // German: ö with o
    } else {
        GTEST_SKIP() << "run with KESTREL_TEST_COLLATION=sv or de";
    }
}

TEST(Collation, ConsistentOrderOverArbitraryBytes) {
    // Every pair of a mixed set: antisymmetric, and transitive over triples.
    const std::string texts[] = {"", "a", "A", "ab", "\xC3\xA9", "e", "\xE9", "\xC3", "\xC3\x28", "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80", "\xC0\xAF", "я", "Я", std::string("a\0b", 3), "\x7F", "\xFF"};
    for (bool nocase : {false, true}) {
        auto cmp = [&](const std::string& a, const std::string& b) {
            return Sign(CompareStringA(0x0419, nocase ? NORM_IGNORECASE : 0, a.data(), static_cast<int>(a.size()),
                                       b.data(), static_cast<int>(b.size())) -
                        CSTR_EQUAL);
        };
        for (const auto& a : texts) {
            for (const auto& b : texts) {
                ASSERT_EQ(cmp(a, b), -cmp(b, a));
                if (!nocase) {
                    ASSERT_EQ(cmp(a, b) == 0, a == b);
                }
                for (const auto& c : texts) {
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        ASSERT_LE(cmp(a, c), 0);
                    }
                }
            }
        }
    }
}

TEST(Collation, Utf8Validity) {
    EXPECT_TRUE(IsUtf8("", 0));
    EXPECT_TRUE(IsUtf8("жё", 4));
    EXPECT_TRUE(IsUtf8("\xF4\x8F\xBF\xBF", 4));
    EXPECT_FALSE(IsUtf8("\xC0\xAF", 2));         // overlong
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80", 3));     // surrogate
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80", 4)); // above U+10FFFF
    EXPECT_FALSE(IsUtf8("\xD0", 1));             // cut short
    EXPECT_FALSE(IsUtf8("\xE9t\xE9", 3));        // Latin-1
}
