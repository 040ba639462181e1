/*
 * Turns a token range into SQLite SQL in one pass that tracks parenthesis depth. Each token kind
 * is rewritten in place: strings are requoted after date normalisation, hex is rewritten,
 * @@globals come from the context, and qualifiers before system and # tables are dropped or
 * mapped. convert and cast are handled by finding their parts and translating those ranges
 * recursively. A "top N" is held back and appended as LIMIT at the end, unless the range already
 * has a LIMIT of its own outside parentheses.
 */
#include "sandbox/sql/Translate.h"

#include <cctype>

#include "sandbox/sql/ExactNumbers.h"
#include "sandbox/sql/SqlError.h"
#include "sandbox/sql/TypeCheck.h"
#include "sandbox/sql/Types.h"

namespace sandbox::sql {

namespace {

bool IsStringToken(const Token& t) { return t.kind == TokKind::String || t.kind == TokKind::DqString; }

// Index of the ')' closing the '(' at `open`, or `to` when unbalanced.
size_t MatchParen(const std::vector<Token>& t, size_t open, size_t to) {
    int depth = 0;
    for (size_t i = open; i < to; ++i) {
        if (IsPunct(t[i], '(')) ++depth;
        if (IsPunct(t[i], ')') && --depth == 0) return i;
    }
    return to;
}

// SQLite's CAST to a datetime name has NUMERIC affinity and would read
// '1990-04-15' as 1990: such a conversion keeps the value as it is.
bool IsDateTimeType(const std::vector<Token>& t, size_t from, size_t to) {
    std::string text;
    // Words get a trailing space and punctuation does not, so TypeFromDeclared sees text such as
    // "datetime ".
    for (size_t i = from; i < to; ++i) text += t[i].text + (t[i].kind == TokKind::Word ? " " : "");
    const auto type = TypeFromDeclared(text);
    return type && (type->kind == Kind::DateTime || type->kind == Kind::SmallDateTime);
}

// True when any maximal run of digits is exactly four long: "1990-04-15" qualifies, "12345" does
// not.
bool HasFourDigitRun(const std::string& s) {
    int run = 0;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++run;
        } else {
            if (run == 4) return true;
            run = 0;
        }
    }
    return run == 4;
}

// A '-' at t[i] is a sign, not a subtraction.
bool IsUnaryMinus(const std::vector<Token>& t, size_t from, size_t i) {
    if (!IsPunct(t[i], '-')) return false;
    if (i == from) return true;
    const Token& p = t[i - 1];
    // After punctuation other than ')', the minus is a sign, as in "(-5" or "= -5". After ')' it
    // is a subtraction.
    if (p.kind == TokKind::Punct) return !IsPunct(p, ')');
    for (const char* w : {"select", "values", "then", "else", "return", "and", "or", "not", "when", "where", "by", "in",
                          "like", "between", "print"})
        if (IsWord(p, w)) return true;
    // After any other word, such as a column name, the minus is a subtraction.
    return false;
}

}  // namespace

bool IsSystemTableName(std::string_view name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n == "syscharsets" || n == "sysobjects" || n == "syscolumns" || n == "systypes" || n == "sysdatabases" ||
           n == "sysusers";
}

// For example, it's becomes 'it''s'.
std::string QuoteString(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string NormalizeDateLiteral(const std::string& value, DateOrder order) {
    // These cheap filters skip the parse for text that cannot be a date with a four-digit year.
    if (value.size() < 8 || value.size() > 40 || !HasFourDigitRun(value)) return value;
    const auto parsed = ParseDateTime(value, order);
    // Only a parsed value that has a date written with separators is rewritten. Anything else
    // passes through unchanged.
    if (!parsed || !parsed->hasDate || !parsed->separatedDate) return value;
    return FormatCanonical(parsed->parts);
}

std::string Translate(const std::vector<Token>& t, size_t from, size_t to, const TranslateContext& ctx) {
    std::string out;
    std::string limit;
    bool hasLimit = false;
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        const Token& tok = t[i];
        // Spacing follows the tokens' spaceBefore flags. The first token of the range is never
        // preceded by a space.
        if (tok.spaceBefore && i > from) out += ' ';
        if (IsPunct(tok, '(')) ++depth;
        if (IsPunct(tok, ')')) --depth;
        // A LIMIT written at the top level means the held "top" value is not appended later.
        if (depth == 0 && IsWord(tok, "limit")) hasLimit = true;
        switch (tok.kind) {
            case TokKind::DqString:
                // With quoted identifiers on, a double-quoted token stays as a name.
                if (ctx.quotedIdentifiers) {
                    out += tok.text;
                    continue;
                }
                [[fallthrough]];
            case TokKind::String:
                // Both string kinds are requoted from their value, so the output quoting does not
                // depend on how the source quoted them.
                out += QuoteString(NormalizeDateLiteral(tok.value, ctx.dateOrder));
                continue;
            case TokKind::Hex:
                out += "X'";
                // An odd number of hex digits gets a leading 0: 0xABC becomes X'0ABC'.
                if (tok.value.size() % 2) out += '0';
                out += tok.value;
                out += '\'';
                continue;
            case TokKind::Global: {
                std::string name = tok.text;
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Without a resolver, every @@global is an undeclared variable (error 137).
                if (!ctx.global) throw SqlError(137, 15, 2, "Must declare variable '" + tok.text + "'.");
                out += ctx.global(name);
                continue;
            }
            case TokKind::Word:
                // Transact-SQL may leave out "into" after insert and "from" after delete.
                if (i == from && i + 1 < to && (t[i + 1].kind == TokKind::Word || t[i + 1].kind == TokKind::Bracket)) {
                    if (IsWord(tok, "insert") && !IsWord(t[i + 1], "into") && !IsWord(t[i + 1], "or")) {
                        out += tok.text + " into";
                        continue;
                    }
                    if (IsWord(tok, "delete") && !IsWord(t[i + 1], "from")) {
                        out += tok.text + " from";
                        continue;
                    }
                }
                // "master..sysobjects", "db.dbo.syscolumns": the system tables exist in every database.
                if (i + 3 < to && IsPunct(t[i + 1], '.') && IsPunct(t[i + 2], '.') && t[i + 3].kind == TokKind::Word &&
                    IsSystemTableName(t[i + 3].text)) {
                    // Skipping the database word and both dots leaves only the table name, so
                    // "master..sysobjects" becomes "sysobjects".
                    i += 2;
                    continue;
                }
                if (i + 4 < to && IsPunct(t[i + 1], '.') && t[i + 2].kind == TokKind::Word && IsPunct(t[i + 3], '.') &&
                    t[i + 4].kind == TokKind::Word && IsSystemTableName(t[i + 4].text)) {
                    // For "db.dbo.syscolumns" the first three tokens are skipped.
                    i += 3;
                    continue;
                }
                // "#name" is the session's own table, in the temporary schema every connection of the session attaches.
                if (tok.text[0] == '#' &&
                    !(i > from && IsPunct(t[i - 1], '.') && !(i > from + 1 && IsPunct(t[i - 2], '.')))) {
                    out += std::string(kTempSchema) + ".\"" + tok.text + "\"";
                    continue;
                }
                if (IsWord(tok, "tempdb") && i + 3 < to && IsPunct(t[i + 1], '.') && IsPunct(t[i + 2], '.') &&
                    t[i + 3].kind == TokKind::Word && t[i + 3].text[0] == '#') {
                    i += 2;  // the word after the dots is mapped on its own
                    continue;
                }
                if (IsWord(tok, "dbo") && i + 1 < to && IsPunct(t[i + 1], '.')) {
                    ++i;  // owner prefix: SQLite would read it as a schema name
                    continue;
                }
                if (IsWord(tok, "top") && i + 1 < to && t[i + 1].kind == TokKind::Number && i > from &&
                    (IsWord(t[i - 1], "select") || IsWord(t[i - 1], "distinct") || IsWord(t[i - 1], "all"))) {
                    limit = t[i + 1].text;
                    // The space already written before "top" is removed, and the number is skipped
                    // along with "top".
                    if (tok.spaceBefore && i > from) out.pop_back();
                    ++i;
                    continue;
                }
                if (IsWord(tok, "convert") && i + 1 < to && IsPunct(t[i + 1], '(')) {
                    const size_t close = MatchParen(t, i + 1, to);
                    // The first comma outside parentheses separates the target type from the
                    // expression.
                    size_t comma = i + 2;
                    int d = 0;
                    for (; comma < close; ++comma) {
                        if (IsPunct(t[comma], '(')) ++d;
                        if (IsPunct(t[comma], ')')) --d;
                        if (d == 0 && IsPunct(t[comma], ',')) break;
                    }
                    // When the ')' is missing or there is no comma, convert falls through and is
                    // written as a plain word.
                    if (close < to && comma < close) {
                        CheckConversionType(t, i + 2, comma);
                        size_t exprEnd = comma + 1;
                        d = 0;
                        for (; exprEnd < close; ++exprEnd) {
                            if (IsPunct(t[exprEnd], '(')) ++d;
                            if (IsPunct(t[exprEnd], ')')) --d;
                            if (d == 0 && IsPunct(t[exprEnd], ',')) break;  // a style argument is dropped
                        }
                        // For example, convert(datetime, '1990-04-15') becomes ('1990-04-15'), and
                        // convert(int, x) becomes CAST(x AS int).
                        if (IsDateTimeType(t, i + 2, comma))
                            out += "(" + Translate(t, comma + 1, exprEnd, ctx) + ")";
                        else
                            out += "CAST(" + Translate(t, comma + 1, exprEnd, ctx) + " AS " +
                                   Translate(t, i + 2, comma, ctx) + ")";
                        i = close;
                        continue;
                    }
                }
                if (IsWord(tok, "cast") && i + 1 < to && IsPunct(t[i + 1], '(')) {
                    const size_t close = MatchParen(t, i + 1, to);
                    size_t as = close;
                    int d = 0;
                    for (size_t k = i + 2; k < close; ++k) {
                        if (IsPunct(t[k], '(')) ++d;
                        if (IsPunct(t[k], ')')) --d;
                        // The last "as" outside parentheses separates the expression from the
                        // type.
                        if (d == 0 && IsWord(t[k], "as")) as = k;
                    }
                    if (close < to && as < close) CheckConversionType(t, as + 1, close);
                    // A cast to a datetime type drops the CAST and keeps only the parenthesised
                    // expression. Other casts are written token by token.
                    if (close < to && as < close && IsDateTimeType(t, as + 1, close)) {
                        out += "(" + Translate(t, i + 2, as, ctx) + ")";
                        i = close;
                        continue;
                    }
                }
                out += tok.text;
                continue;
            case TokKind::Number: {
                // Digits a double would drop go to SQLite as text.
                const bool negative = i > from && IsUnaryMinus(t, from, i - 1);
                const std::string exact = ExactLiteral(tok.text, negative);
                if (exact.empty()) {
                    out += tok.text;
                    continue;
                }
                if (negative) {
                    while (!out.empty() && out.back() == ' ') out.pop_back();
                    // The '-' already written, and any spaces after it, are removed: "-
                    // 12345678901234567890" becomes '-12345678901234567890'.
                    out.pop_back();  // the sign, now inside the literal
                    if (tok.spaceBefore) out += ' ';
                }
                out += exact;
                continue;
            }
            case TokKind::Punct:
                // Only a direct neighbour that is a string literal turns '+' into concatenation.
                // Two variables added together stay '+'.
                if (tok.text == "+" && ((i > from && IsStringToken(t[i - 1])) || (i + 1 < to && IsStringToken(t[i + 1])))) {
                    out += "||";
                    continue;
                }
                out += tok.text;
                continue;
            default:
                out += tok.text;
                continue;
        }
    }
    // A held "top N" becomes a trailing LIMIT only when the range had no top-level LIMIT of its
    // own.
    if (!limit.empty() && !hasLimit) out += " LIMIT " + limit;
    return out;
}

}  // namespace sandbox::sql
