/*
 * Keeps money, smallmoney, numeric and decimal values exact under SQLite by storing them as text.
 * MarkExactColumns locates the column definitions of a statement, and MarkDefinitions appends "
 * text" to each exact type's name and a COLLATE and CHECK clause after it. Both clauses name the
 * collation and function that RegisterExactNumbers installs, so a connection needs that call
 * before it uses such a table. CompareDecimal and Fits read the stored text through
 * DecimalFromText. ExactLiteral and ExactLiteralType decide, from the significant-digit count of a
 * literal, whether it must travel as a string and as what numeric(p, s).
 */
#include "sandbox/sql/ExactNumbers.h"

#include <cctype>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

#include "sandbox/sql/Decimal.h"
#include "sandbox/sql/Translate.h"
#include "sandbox/sql/TypeCheck.h"
#include "sandbox/sql/Types.h"

namespace sandbox::sql {

namespace {

constexpr const char* kCollation = "kestrel_decimal";
constexpr const char* kCheck = "kestrel_decimal_fits";

// Digits after the point kept for comparison: beyond numeric's 38 nothing is stored.
constexpr int kCompareScale = 38;

// Both texts are parsed at the same scale of 38, so the comparison needs no point: first by sign,
// then by digit count, then lexically on equal-length digit strings. For example "10" against "9"
// gives digit counts 2 and 1, so the result is 1.
int CompareDecimal(void*, int na, const void* a, int nb, const void* b) {
    const std::string_view ta(static_cast<const char*>(a), static_cast<size_t>(na));
    const std::string_view tb(static_cast<const char*>(b), static_cast<size_t>(nb));
    const auto da = DecimalFromText(ta, kCompareScale);
    const auto db = DecimalFromText(tb, kCompareScale);
    // If either side fails to parse, only the bytes decide, and a parsed number is always placed
    // first.
    if (!da || !db) {
        // Text that is no number sorts after every number, then bytewise.
        if (da || db) return da ? -1 : 1;
        const int c = std::memcmp(ta.data(), tb.data(), ta.size() < tb.size() ? ta.size() : tb.size());
        // On a common prefix the shorter text sorts first. ta.size() > tb.size() yields 1 or 0, so
        // equal texts compare as 0.
        return c != 0 ? c : (ta.size() < tb.size() ? -1 : ta.size() > tb.size());
    }
    if (da->negative != db->negative) return da->negative ? -1 : 1;
    int mag = 0;
    if (da->digits.size() != db->digits.size())
        mag = da->digits.size() < db->digits.size() ? -1 : 1;
    else
        mag = da->digits.compare(db->digits) < 0 ? -1 : da->digits == db->digits ? 0 : 1;
    // For two negatives the larger magnitude is the smaller number. For -10 against -9, mag is 1
    // and the result is -1.
    return da->negative ? -mag : mag;
}

// The value's text, cut to 60 bytes, for use in error messages. A null text pointer gives an empty
// string.
std::string Shown(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    std::string s = p ? p : "";
    return s.size() > 60 ? s.substr(0, 60) : s;
}

// kestrel_decimal_fits(value, kind, precision, scale): 1, or ASE's conversion error.
void Fits(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A NULL always passes the check. Only a present value is tested against the type.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
    // The arguments arrive in the order MarkDefinitions writes them: the Kind as an integer, then
    // precision, then scale.
    const auto kind = static_cast<Kind>(sqlite3_value_int(argv[1]));
    const int precision = sqlite3_value_int(argv[2]);
    const int scale = sqlite3_value_int(argv[3]);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The length is taken from sqlite3_value_bytes after sqlite3_value_text, so it counts the
    // bytes of the text form.
    const std::string_view text(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(argv[0])));
    const auto d = DecimalFromText(text, scale);
    std::string error;
    if (!d) {
        error = "Syntax error during implicit conversion of VARCHAR value '" + Shown(argv[0]) + "' to a " +
                TypeName(kind) + " field.";
    } else {
        // The total digit count of the value, parsed at the column's scale, is compared with the
        // declared precision.
        bool fits = d->digits.size() <= static_cast<size_t>(precision);
        if (kind == Kind::Money || kind == Kind::SmallMoney) {
            const bool small = kind == Kind::SmallMoney;
            // The negative range is one larger.
            const std::string limit = small ? (d->negative ? "2147483648" : "2147483647")
                                            : (d->negative ? "9223372036854775808" : "9223372036854775807");
            // For money types the precision test is replaced by a comparison of digit strings with
            // the limit. Because the scale is 4, the digits are the value in ten-thousandths. For
            // example, 214748.3648 gives "2147483648", which is past the positive smallmoney limit
            // but within the negative one.
            fits = d->digits.size() < limit.size() || (d->digits.size() == limit.size() && d->digits <= limit);
        }
        if (fits) return sqlite3_result_int(ctx, 1);
        error = "Arithmetic overflow during implicit conversion of NUMERIC value '" + Shown(argv[0]) + "' to a " +
                TypeName(kind) + " field .";
    }
    // Reporting an error here makes the CHECK fail, so the insert or update is refused with this
    // message.
    sqlite3_result_error(ctx, error.c_str(), static_cast<int>(error.size()));
}

// Text made only of zeros, or empty text, becomes "0". For example "007" becomes "7".
std::string StripLeadingZeros(const std::string& s) {
    const size_t nz = s.find_first_not_of('0');
    return nz == std::string::npos ? "0" : s.substr(nz);
}

bool IsExactKind(Kind k) { return k == Kind::Money || k == Kind::SmallMoney || k == Kind::Numeric || k == Kind::Decimal; }

// An item whose first word is one of these is a table constraint, not a column definition.
bool IsTableConstraint(const Token& t) {
    for (const char* w : {"constraint", "primary", "unique", "foreign", "check", "key", "index"})
        if (IsWord(t, w)) return true;
    return false;
}

// Marks the column definitions among the comma-separated items of [from, to).
void MarkDefinitions(std::vector<Token>& t, size_t from, size_t to) {
    size_t start = from;
    int depth = 0;
    // The loop runs to i == to, so the last item is closed even without a trailing comma.
    for (size_t i = from; i <= to; ++i) {
        if (i < to && IsPunct(t[i], '(')) ++depth;
        if (i < to && IsPunct(t[i], ')')) --depth;
        // Only a comma outside parentheses, or the end of the range, closes an item.
        if (i < to && !(depth == 0 && IsPunct(t[i], ','))) continue;
        const size_t item = start;
        start = i + 1;
        // An item needs at least a name token and a type token, and the type must be a word.
        if (i - item < 2 || IsTableConstraint(t[item]) || t[item + 1].kind != TokKind::Word) continue;
        // The type: its name and an optional "(p[, s])".
        size_t end = item + 2;
        // The type's parenthesised part runs to the first ')'. An item whose ')' is not found
        // before the item ends is left unmarked.
        if (end < i && IsPunct(t[end], '(')) {
            while (end < i && !IsPunct(t[end], ')')) ++end;
            if (end == i) continue;
            ++end;
        }
        std::string declared;
        // The type tokens are joined without spaces, for example "numeric(10,2)".
        for (size_t k = item + 1; k < end; ++k) declared += t[k].text;
        const auto type = TypeFromDeclared(declared);
        if (!type || !IsExactKind(type->kind)) continue;
        // Money and smallmoney have fixed sizes: 19 and 10 digits, each with a scale of 4.
        const int precision = type->kind == Kind::Money ? 19 : type->kind == Kind::SmallMoney ? 10 : type->precision;
        const int scale = type->kind == Kind::Money || type->kind == Kind::SmallMoney ? 4 : type->scale;
        // Appending to the type name turns, for example, "price money" into "price money text
        // COLLATE kestrel_decimal CHECK (kestrel_decimal_fits(price, <kind>, 19, 4))". The
        // declared type then contains "text", which gives the column text affinity.
        t[item + 1].text += " text";
        // The clauses follow the type's last token, which is the ')' when a size is given, so they
        // come before any constraints the column already had.
        t[end - 1].text += std::string(" COLLATE ") + kCollation + " CHECK (" + kCheck + "(" + t[item].text + ", " +
                           std::to_string(static_cast<int>(type->kind)) + ", " + std::to_string(precision) + ", " +
                           std::to_string(scale) + "))";
    }
}

}  // namespace

void RegisterExactNumbers(sqlite3* db) {
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, CompareDecimal);
    sqlite3_create_function(db, kCheck, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Fits, nullptr, nullptr);
}

// A copy is returned. It is unchanged when ColumnDefinitions finds no definition range.
std::vector<Token> MarkExactColumns(const std::vector<Token>& stmt) {
    std::vector<Token> t = stmt;
    if (const auto range = ColumnDefinitions(t)) MarkDefinitions(t, range->first, range->second);
    return t;
}

// Only significant digits are counted: zeros before the first nonzero digit are skipped, even past
// the point. An exponent leaves the literal as a number.
std::string ExactLiteral(const std::string& number, bool negative) {
    size_t significant = 0;
    bool leading = true;
    const bool point = number.find('.') != std::string::npos;
    for (char c : number) {
        if (c == 'e' || c == 'E') return {};
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        if (leading && c == '0') continue;
        leading = false;
        ++significant;
    }
    // Integers up to 18 digits are exact in SQLite's 64-bit integers.
    if (significant <= (point ? 15u : 18u)) return {};
    return QuoteString(negative ? "-" + number : number);
}


// Gives nullopt whenever ExactLiteral would leave the literal as a number.
std::optional<ColumnType> ExactLiteralType(const std::string& number) {
    if (ExactLiteral(number, false).empty()) return std::nullopt;
    const size_t point = number.find('.');
    const std::string whole = StripLeadingZeros(number.substr(0, point));
    const size_t scale = point == std::string::npos ? 0 : number.size() - point - 1;
    // The precision counts the integer digits without leading zeros plus every digit after the
    // point. For example "0.1234567890123456" gives numeric(16, 16), and "12345678901234567890"
    // gives numeric(20, 0).
    const size_t precision = (whole == "0" ? 0 : whole.size()) + scale;
    if (precision > 38) return std::nullopt;
    ColumnType t;
    t.kind = Kind::Numeric;
    // The precision is held at a minimum of 1.
    t.precision = static_cast<uint8_t>(precision < 1 ? 1 : precision);
    t.scale = static_cast<uint8_t>(scale);
    return t;
}

}  // namespace sandbox::sql
