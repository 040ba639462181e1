/*
 * Splits a batch's source into statements. It lexes the text once and, at each word outside
 * parentheses, decides whether that word opens a new statement. A semicolon at depth 0 always ends
 * a statement. Otherwise a word from StartsStatement ends the current statement unless the
 * previous word continues it or an exception applies: insert/with bodies, update ... set, alter
 * ... add/drop, case ... else/end, and "if exists" after create/drop. Current holds the
 * per-statement state that finish resets, and space records skipped insignificant tokens so that
 * each appended token gets its spaceBefore.
 */
#include "sandbox/sql/Splitter.h"

#include <algorithm>

namespace sandbox::sql {

namespace {

bool OneOf(const Token& t, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return IsWord(t, w); });
}

// The words that can open a statement.
bool StartsStatement(const Token& t) {
    return OneOf(t, {"select", "insert", "update", "delete", "create", "drop", "alter", "set", "use", "print",
                     "raiserror", "exec", "execute", "waitfor", "declare", "return", "begin", "commit", "rollback",
                     "truncate", "pragma", "if", "else", "end", "while", "break", "continue"});
}

// Words after which a statement keyword belongs to the statement in progress.
bool ContinuesAfter(const Token& prev) {
    return OneOf(prev, {"union", "all", "intersect", "except", "as", "explain", "plan", "on", "do", "of", "for",
                        "instead", "before", "after", "then", "else", "or", "conflict", "not", "exists", "in",
                        "into", "distinct"});
}

struct Current {
    Statement stmt;
    // Set after "create proc" or "create trigger": every later token of the batch, semicolons
    // included, joins that statement.
    bool consumeRest = false;
    bool bodySeen = false;      // insert's select/values, with's main statement
    bool updatePending = false;  // an "update" waiting for its "set"
    int openCases = 0;           // "case" expressions whose "end" is still to come
};

}  // namespace

std::vector<Statement> SplitBatch(std::string_view source) {
    const std::vector<Token> tokens = Lex(source);
    std::vector<Statement> out;
    Current cur;
    int depth = 0;
    bool space = false;

    // A statement's end offset is the end of its last token. An empty statement, as between ";;",
    // produces nothing. Depth is reset along with the rest of the state.
    auto finish = [&] {
        if (!cur.stmt.tokens.empty()) {
            const Token& last = cur.stmt.tokens.back();
            cur.stmt.end = last.offset + last.text.size();
            out.push_back(std::move(cur.stmt));
        }
        cur = Current{};
        depth = 0;
    };
    auto append = [&](const Token& t) {
        Token copy = t;
        // The first token of a statement never has a leading space.
        copy.spaceBefore = space && !cur.stmt.tokens.empty();
        if (cur.stmt.tokens.empty()) {
            cur.stmt.begin = t.offset;
            cur.stmt.line = t.line;
        }
        cur.stmt.tokens.push_back(std::move(copy));
        space = false;
    };

    for (const Token& t : tokens) {
        // Tokens that IsSignificant rejects never reach a statement. They only mark that a space
        // came before the next token.
        if (!IsSignificant(t)) {
            space = true;
            continue;
        }
        auto& toks = cur.stmt.tokens;
        if (cur.consumeRest) {
            append(t);
            continue;
        }
        if (IsPunct(t, ';') && depth == 0) {
            finish();
            space = false;
            continue;
        }
        // A statement's first word is never a boundary. It can only open an update or a
        // parenthesis.
        if (toks.empty()) {
            append(t);
            if (IsWord(t, "update")) cur.updatePending = true;
            if (IsPunct(t, '(')) ++depth;
            continue;
        }
        if (toks.size() == 1 && IsWord(toks[0], "create") && OneOf(t, {"proc", "procedure", "trigger"})) {
            cur.consumeRest = true;
            append(t);
            continue;
        }
        if (IsPunct(t, '(')) ++depth;
        // Depth never falls below zero, so a stray ')' does not stop later words from acting as
        // boundaries.
        if (IsPunct(t, ')') && depth > 0) --depth;
        if (depth == 0 && t.kind == TokKind::Word) {
            const Token& first = toks.front();
            const Token& prev = toks.back();
            // A case expression's else and end belong to it; "if [not] exists" to create and drop.
            if (IsWord(t, "case")) ++cur.openCases;
            // While a case is open, "else" and "end" stay in the statement. Each "end" closes one
            // case.
            if (cur.openCases > 0 && OneOf(t, {"else", "end"})) {
                if (IsWord(t, "end")) --cur.openCases;
                append(t);
                continue;
            }
            // This keeps "drop table if exists t" in one piece, since "if" would otherwise start a
            // statement.
            if (IsWord(t, "if") && OneOf(first, {"create", "drop"}) && OneOf(prev, {"table", "view", "index", "trigger"})) {
                append(t);
                continue;
            }
            // "if ...", "else", "begin", "break" and "continue" stand alone: the statement after them starts afresh.
            if (toks.size() == 1 && OneOf(first, {"else", "begin", "end", "break", "continue"}) && StartsStatement(t)) {
                finish();
                append(t);
                if (IsWord(t, "update")) cur.updatePending = true;
                if (IsWord(t, "case")) ++cur.openCases;
                continue;
            }
            // "set nocount on select 1": the on/off closes a set option.
            const bool optionClosed = IsWord(first, "set") && OneOf(prev, {"on", "off"});
            // A word after '.' is a qualified name, not a keyword, so it never opens a statement.
            bool boundary = StartsStatement(t) && (optionClosed || !ContinuesAfter(prev)) && !IsPunct(prev, '.');
            // Only the first select after insert/replace is its body. A later select starts a new
            // statement.
            if (boundary && (OneOf(first, {"insert", "replace"})) && !cur.bodySeen && IsWord(t, "select")) {
                boundary = false;
                cur.bodySeen = true;
            }
            if (boundary && IsWord(first, "with") && !cur.bodySeen &&
                OneOf(t, {"select", "insert", "update", "delete", "replace"})) {
                boundary = false;
                cur.bodySeen = true;
            }
            // The "set" of an update, including a pending "do update", belongs to that update, not
            // to a set statement.
            if (boundary && IsWord(t, "set") && (cur.updatePending || IsWord(prev, "update"))) boundary = false;
            // "alter table t add ..." and "alter table t drop ..." stay one statement.
            if (boundary && IsWord(first, "alter") && OneOf(t, {"drop", "add"})) boundary = false;
            if (boundary) {
                finish();
                append(t);
                if (IsWord(t, "update")) cur.updatePending = true;
                continue;
            }
            // A values list counts as insert's body, so a select after it starts a new statement.
            if (IsWord(t, "values") && OneOf(first, {"insert", "replace"})) cur.bodySeen = true;
            // This covers "on conflict do update": its "set" must not split the statement.
            if (IsWord(t, "update") && IsWord(prev, "do")) cur.updatePending = true;
            if (IsWord(t, "set")) cur.updatePending = false;
        }
        append(t);
    }
    // The last statement needs no closing semicolon.
    finish();
    return out;
}

}  // namespace sandbox::sql
