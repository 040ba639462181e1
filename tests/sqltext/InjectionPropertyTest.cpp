// Generated statements full of quotes, brackets, comment markers, colons and
// line breaks, every parameter set to a value that tries to break out: the
// text sent holds each value as exactly one whole string literal under every
// reading of the text that servers use (comments nested or not, "]]" an
// escape or not, a bare CR ending a -- comment or not), or nothing is sent.
//
// The lexer here is the test's own; it shares nothing with the scanner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "components/SybConnect/internal/SqlText.h"
#include "vcl/SysUtils.h"

using namespace vcl;

namespace {

// The three ways of reading text on which servers differ. The test tries all eight combinations.
struct TReading {
    bool NestedComments;
    bool BareCrEndsComment;
    bool BracketEscape;
};

// The server's reading as the scanner assumes it.
constexpr TReading kServer{true, true, false};

// Unclosed marks a quoted string, bracket or block comment that is still open when the text ends.
enum class TKind { Plain, Param, String, DqString, Bracket, Comment, Unclosed };

struct TToken {
    TKind Kind;
    size_t Begin, End;    // [Begin, End) in the text
    std::string Content;  // strings: the value; params: the name
};

bool NameChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return std::isdigit(b) || (b >= 'A' && b <= 'z') || b >= 0xC0;
}

// With Params, ":name" in plain text is a parameter, as the query reads its
// own text (a name that runs to the very end is none); a server knows none.
std::vector<TToken> Lex(const std::string& s, TReading r, bool Params) {
    std::vector<TToken> out;
    const size_t n = s.size();
    auto at = [&](size_t i, const char* two) { return i + 1 < n && s[i] == two[0] && s[i + 1] == two[1]; };
    size_t i = 0;
    while (i < n) {
        const size_t b = i;
        const char c = s[i];
        // In both quote kinds a doubled quote stands for a single one. 'it''s' gives the value
        // it's and ends just after its last quote.
        if (c == '\'' || c == '"') {
            std::string value;
            for (i = b + 1; i < n; ++i) {
                if (s[i] != c) {
                    value += s[i];
                } else if (i + 1 < n && s[i + 1] == c) {
                    value += c;
                    ++i;
                } else {
                    break;
                }
            }
            if (i >= n) {
                out.push_back({TKind::Unclosed, b, n, ""});
            } else {
                out.push_back({c == '\'' ? TKind::String : TKind::DqString, b, i + 1, value});
                ++i;
            }
        } else if (c == '[') {
            // Without BracketEscape the first ] closes the bracket, so "[a]]b]" ends after "[a]".
            // With it, the pair ]] is skipped and the token runs to the last ].
            for (i = b + 1; i < n; ++i) {
                if (s[i] != ']') continue;
                if (r.BracketEscape && i + 1 < n && s[i + 1] == ']') {
                    ++i;
                    continue;
                }
                break;
            }
            if (i >= n) {
                out.push_back({TKind::Unclosed, b, n, ""});
            } else {
                out.push_back({TKind::Bracket, b, i + 1, ""});
                ++i;
            }
        } else if (at(i, "--")) {
            // The comment stops before \n, before a bare \r when the reading allows that, or at
            // the end of the text.
            i += 2;
            while (i < n && s[i] != '\n' && !(r.BareCrEndsComment && s[i] == '\r')) ++i;
            out.push_back({TKind::Comment, b, i, ""});
        } else if (at(i, "/*")) {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (at(i, "*/")) {
                    --depth;
                    i += 2;
                } else if (r.NestedComments && at(i, "/*")) {
                    ++depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            out.push_back({depth > 0 ? TKind::Unclosed : TKind::Comment, b, i, ""});
        } else if (Params && c == ':' && i + 1 < n && NameChar(s[i + 1])) {
            size_t e = i + 1;
            while (e < n && NameChar(s[e])) ++e;
            if (e < n) {
                out.push_back({TKind::Param, b, e, s.substr(b + 1, e - b - 1)});
                i = e;
            } else {
                out.push_back({TKind::Plain, b, n, ""});
                i = n;
            }
        } else {
            // Any other byte, a lone ':' or '-' among them, becomes a one-byte Plain token.
            out.push_back({TKind::Plain, b, b + 1, ""});
            ++i;
        }
    }
    return out;
}

// Each branch of Lex starts a token where the one before it ended and advances past it, so the
// tokens cover the text without gaps. The throw is reached only for pos >= the text's size.
const TToken& TokenAt(const std::vector<TToken>& tokens, size_t pos) {
    for (const TToken& t : tokens)
        if (pos >= t.Begin && pos < t.End) return t;
    throw std::logic_error("position outside the text");
}

// Random runs of these pieces form the query text. They hold openers, closers and escapes for
// every token kind, plus :names next to them.
const char* const kSqlPieces[] = {
    "'", "''", "\"", "\"\"", "[", "]", "]]", "--", "-", "/*", "*/", "/", "*", ":", "::", ":p", ":q", ":P",
    ":a[1]", ":p'", "\r", "\n", "\r\n", " ", " ", "x", "1", "'it''s'", "[it's]", "[a:b]", ",", ";", "= ",
};
// Random runs of these pieces go before and after each value's mark.
const char* const kValuePieces[] = {
    "'", "''", "\"", "]", "]]", "[", "*/", "/*", "--", "-", "\r", "\n", ":p", "; delete from t; ", " ",
};
// Appears in no piece, so each value is found by its mark alone; the digit 7
// appears only in the negative integers.
std::string Mark(int index) {
    // Each decimal digit becomes a letter, so index 12 gives "#BC#".
    std::string mark = "#";
    for (const char digit : std::to_string(index)) mark += static_cast<char>('A' + (digit - '0'));
    return mark + "#";
}

// S (sent) and T (written) cut at the literals and at the :names: the pieces
// between them must be the same, but for a blank that keeps a literal apart.
bool SameAroundCuts(const std::vector<std::string>& sent, const std::vector<std::string>& written) {
    if (sent.size() != written.size()) return false;
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string& s = sent[i];
        const std::string& w = written[i];
        // A piece may differ from the written text only by one space added at either end or at
        // both ends. Written "x" may be sent as " x ".
        const bool ok = s == w || s == " " + w || s == w + " " || s == " " + w + " ";
        if (!ok) return false;
    }
    return true;
}

// The spans must be in ascending order and must not overlap. The result has one piece more than
// there are spans: "ab:p cd" cut at (2,4) gives "ab" and " cd".
std::vector<std::string> CutAt(const std::string& text, const std::vector<std::pair<size_t, size_t>>& spans) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (const auto& [b, e] : spans) {
        pieces.push_back(text.substr(from, b - from));
        from = e;
    }
    pieces.push_back(text.substr(from));
    return pieces;
}

// A refusal names places in the text; they must hold what it says.
void ExpectRefusalPointsAtTheText(const std::string& message, const std::string& text) {
    // Positions in the message are 1-based, and `at` turns them into the text from that point on.
    static const std::string prefix = "The SQL text cannot be sent: ";
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    std::smatch m;
    auto at = [&](const std::string& pos) { return text.substr(std::stoul(pos) - 1); };
    if (std::regex_search(message, m, std::regex("NUL character at position (\\d+)$"))) {
        EXPECT_EQ(at(m[1])[0], '\0') << message;
    } else if (std::regex_search(message, m,
                                 std::regex("sent: parameter :([^ ]*) at position (\\d+) follows .* at position (\\d+),"))) {
        EXPECT_EQ(at(m[2]).compare(0, m[1].length() + 1, ":" + m[1].str()), 0) << message;
        const std::string what = at(m[3]).substr(0, 2);
        EXPECT_TRUE(what == "/*" || what == "]]" || what[0] == '\r') << message;
        EXPECT_LT(std::stoul(m[3]), std::stoul(m[2])) << message;
    } else if (std::regex_search(
                   message, m,
                   std::regex("sent: :([^ ]*) at position (\\d+) stands in .* opened at position (\\d+) and never closed$"))) {
        EXPECT_EQ(at(m[2]).compare(0, m[1].length() + 1, ":" + m[1].str()), 0) << message;
        // The construct that was never closed must start with a quote, a bracket or a slash.
        EXPECT_NE(std::string("'\"[/").find(at(m[3])[0]), std::string::npos) << message;
    } else {
        ADD_FAILURE() << "unexpected refusal: " << message;
    }
}

} // namespace

TEST(SqlInjectionGenerated, ValuesStayInsideTheirLiteralsUnderEveryReading) {
    unsigned seed = 19720101;
    // The seed is fixed unless SQLTEXT_SEED is set, and it is printed so that a failing round can
    // be run again.
    if (const char* s = std::getenv("SQLTEXT_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::cout << "seed " << seed << " (replay with SQLTEXT_SEED)\n";
    std::mt19937 rng(seed);
    // Yields a number from 0 to n - 1, so n must be at least 1. Each call site passes a non-empty
    // size or text.size() + 1.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };

    std::vector<TReading> readings;
    // Bit 0 turns on nested comments, bit 1 a bare CR ending a comment, and bit 2 the ]] escape,
    // giving all eight readings.
    for (int bits = 0; bits < 8; ++bits) readings.push_back({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0});

    int sent = 0, refused = 0, literals = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (size_t k = below(16); k > 0; --k) text += kSqlPieces[below(std::size(kSqlPieces))];
        // In about one round out of 40, a NUL byte goes in at a random place so that the refusal
        // path is exercised.
        if (below(40) == 0) text.insert(below(text.size() + 1), 1, '\0');
        SCOPED_TRACE(::testing::PrintToString(text) + " seed " + std::to_string(seed) + " round " +
                     std::to_string(round));

        TParams params;
        SybConnect::TSqlStatement statement;
        statement.QueryChanged(params, text);

        // The occurrences are the parameters of the server's reading, in order.
        std::vector<TToken> expected;
        // The parameters the statement finds must be the :names of the server's reading, in the
        // same order and with the same names.
        for (const TToken& t : Lex(text, kServer, true))
            if (t.Kind == TKind::Param) expected.push_back(t);
        ASSERT_EQ(statement.OccurrenceCount(), static_cast<int>(expected.size()));
        ASSERT_EQ(params.Count(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const int index = static_cast<int>(i);
            ASSERT_EQ(params.Items(index)->Name(), expected[i].Content);
            ASSERT_EQ(statement.Occurrence(index).Position, static_cast<int32_t>(expected[i].Begin + 2));
        }

        std::vector<std::string> values(expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            TParam* item = params.Items(static_cast<int>(i));
            // About one parameter in six becomes the integer -7. Its entry in values stays empty,
            // and the later checks use that to tell it apart from a string.
            if (below(6) == 0) {
                item->SetAsInteger(-7);
                continue;
            }
            std::string value;
            for (size_t k = below(4); k > 0; --k) value += kValuePieces[below(std::size(kValuePieces))];
            value += Mark(static_cast<int>(i));
            for (size_t k = below(4); k > 0; --k) value += kValuePieces[below(std::size(kValuePieces))];
            item->SetAsString(value);
            values[i] = value;
        }

        std::string out;
        try {
            // GetSQLText either returns the text to send or throws. A refusal has to point at real
            // places in the text as written.
            out = statement.GetSQLText(params, 0);
        } catch (const Exception& e) {
            ++refused;
            ExpectRefusalPointsAtTheText(e.Message(), text);
            continue;
        }
        ++sent;

        ASSERT_EQ(out.find('\0'), std::string::npos);
        for (const TReading& r : readings) {
            SCOPED_TRACE(::testing::PrintToString(out) + " nested " + std::to_string(r.NestedComments) + " cr " +
                         std::to_string(r.BareCrEndsComment) + " ]] " + std::to_string(r.BracketEscape));
            const std::vector<TToken> tokens = Lex(out, r, false);
            size_t sevens = 0, expectedSevens = 0;
            // Under each reading, each string value's mark must occur exactly once, inside a
            // String token whose unescaped content is the whole value.
            for (size_t i = 0; i < values.size(); ++i) {
                if (values[i].empty()) {
                    ++expectedSevens;
                    continue;
                }
                const std::string mark = Mark(static_cast<int>(i));
                const size_t at = out.find(mark);
                ASSERT_NE(at, std::string::npos);
                ASSERT_EQ(out.find(mark, at + 1), std::string::npos) << "value " << i << " appears twice";
                const TToken& t = TokenAt(tokens, at);
                ASSERT_EQ(t.Kind, TKind::String) << "value " << i << " is outside a string";
                ASSERT_EQ(t.Content, values[i]) << "value " << i << " is not its own whole literal";
            }
            // Every 7 must be plain text right after a plain '-', and the count of 7s must equal
            // the count of integer parameters. A '-' that belongs to a "--" comment fails this
            // check.
            for (size_t pos = out.find('7'); pos != std::string::npos; pos = out.find('7', pos + 1)) {
                ++sevens;
                ASSERT_EQ(TokenAt(tokens, pos).Kind, TKind::Plain) << "a negative number ran into a comment";
                ASSERT_TRUE(pos > 0 && out[pos - 1] == '-' && TokenAt(tokens, pos - 1).Kind == TKind::Plain);
            }
            ASSERT_EQ(sevens, expectedSevens);
        }

        // Everything else is the text as written.
        const std::vector<TToken> tokens = Lex(out, kServer, false);
        std::vector<std::pair<size_t, size_t>> literalSpans, nameSpans;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].empty()) {
                // Integers carry no mark, so each -7 is searched for after the end of the literal
                // before it, which keeps the spans in parameter order.
                const size_t seven = out.find("-7", literalSpans.empty() ? 0 : literalSpans.back().second);
                literalSpans.emplace_back(seven, seven + 2);
            } else {
                const TToken& t = TokenAt(tokens, out.find(Mark(static_cast<int>(i))));
                literalSpans.emplace_back(t.Begin, t.End);
            }
            // Each name span runs from the colon to the end of the name as written.
            nameSpans.emplace_back(expected[i].Begin, expected[i].End);
            ++literals;
        }
        // Apart from the literals that replace the :names, the sent text must match the written
        // text, allowing only the spaces that SameAroundCuts accepts.
        ASSERT_TRUE(SameAroundCuts(CutAt(out, literalSpans), CutAt(text, nameSpans))) << ::testing::PrintToString(out);
    }
    std::cout << sent << " sent with " << literals << " literals, " << refused << " refused\n";
    // Both outcomes are common enough to matter.
    EXPECT_GT(sent, 1500);
    EXPECT_GT(refused, 100);
    EXPECT_GT(literals, 1000);
}
