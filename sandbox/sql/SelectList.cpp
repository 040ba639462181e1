/*
 * Rewrites the Transact-SQL "alias = expr" select item into SQLite's "expr as alias", and finds
 * the "into" of a "select ... into". RewriteSelectAliases copies tokens until a "select", steps
 * past its distinct/all/top prefix with ListStart, then cuts the list into items at top-level
 * commas. Each item's tokens go back through RewriteSelectAliases, so selects nested in
 * expressions are rewritten too. EndsList decides where a list stops, for both functions.
 */
#include "sandbox/sql/SelectList.h"

#include <initializer_list>
#include <string_view>

namespace sandbox::sql {

namespace {

bool OneOf(const Token& t, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (IsWord(t, w)) return true;
    return false;
}

// These words close a select list, and they also never count as an alias name.
bool EndsList(const Token& t) {
    return OneOf(t, {"from", "where", "group", "having", "order", "limit", "union", "intersect", "except", "into",
                     "for", "compute", "at"});
}

// The first token of the select list after "select" at `i`.
size_t ListStart(const std::vector<Token>& t, size_t i) {
    ++i;
    if (i < t.size() && OneOf(t[i], {"distinct", "all"})) ++i;
    // "top" is skipped only when a number literal follows it.
    if (i + 1 < t.size() && IsWord(t[i], "top") && t[i + 1].kind == TokKind::Number) i += 2;
    return i;
}

// An alias may be a plain word that does not end the list, a bracketed name, or a double-quoted
// name.
bool IsAliasName(const Token& t) {
    return (t.kind == TokKind::Word && !EndsList(t)) || t.kind == TokKind::Bracket || t.kind == TokKind::DqString;
}

}  // namespace

std::vector<Token> RewriteSelectAliases(const std::vector<Token>& t) {
    std::vector<Token> out;
    out.reserve(t.size() + 4);
    size_t i = 0;
    while (i < t.size()) {
        if (!IsWord(t[i], "select")) {
            out.push_back(t[i++]);
            continue;
        }
        const size_t start = ListStart(t, i);
        for (; i < start; ++i) out.push_back(t[i]);
        // Each item of this select's list, up to the word or parenthesis that ends it.
        int depth = 0;
        size_t item = i;
        // An item ends at the end of the tokens, or at a comma, a list-ending word or an unmatched
        // ')' when outside parentheses.
        for (size_t j = i;; ++j) {
            const bool end = j == t.size() || (depth == 0 && (EndsList(t[j]) || IsPunct(t[j], ')'))) ||
                             (depth == 0 && IsPunct(t[j], ','));
            if (!end) {
                if (IsPunct(t[j], '(')) ++depth;
                if (IsPunct(t[j], ')')) --depth;
                continue;
            }
            // An item needs at least an alias, '=' and one expression token before it is
            // rewritten.
            if (j - item >= 3 && IsAliasName(t[item]) && IsPunct(t[item + 1], '=')) {
                // The expression is rewritten too: it may hold a subquery with aliases of its own.
                std::vector<Token> expr(t.begin() + static_cast<std::ptrdiff_t>(item + 2),
                                        t.begin() + static_cast<std::ptrdiff_t>(j));
                expr = RewriteSelectAliases(expr);
                // The moved expression takes over the alias's leading space, so the spacing before
                // the item is kept.
                expr.front().spaceBefore = t[item].spaceBefore;
                for (Token& e : expr) out.push_back(std::move(e));
                // "as" is built from a copy of the alias token, so fields other than kind, text,
                // value and spacing come from it.
                Token as = t[item];
                as.kind = TokKind::Word;
                as.text = as.value = "as";
                as.spaceBefore = true;
                out.push_back(as);
                Token alias = t[item];
                alias.spaceBefore = true;
                out.push_back(alias);
            } else if (item < j) {
                std::vector<Token> expr(t.begin() + static_cast<std::ptrdiff_t>(item),
                                        t.begin() + static_cast<std::ptrdiff_t>(j));
                // Items without an alias are still passed through again, so a subquery inside them
                // is rewritten.
                for (Token& e : RewriteSelectAliases(expr)) out.push_back(std::move(e));
            }
            if (j < t.size() && depth == 0 && IsPunct(t[j], ',')) {
                out.push_back(t[j]);
                item = j + 1;
                continue;
            }
            // The token that ended the list is not copied here. The outer loop copies it, or
            // starts a new select on it, as after a union.
            i = j;
            break;
        }
    }
    return out;
}

std::optional<size_t> FindSelectInto(const std::vector<Token>& t) {
    if (t.empty() || !IsWord(t[0], "select")) return std::nullopt;
    int depth = 0;
    for (size_t j = ListStart(t, 0); j < t.size(); ++j) {
        if (IsPunct(t[j], '(')) ++depth;
        if (IsPunct(t[j], ')')) --depth;
        // The test for "into" comes before the EndsList test, because "into" is itself one of the
        // list-ending words.
        if (depth == 0 && IsWord(t[j], "into")) return j;
        if (depth == 0 && EndsList(t[j])) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace sandbox::sql
