/*
 * Each statement's tokens are scanned for parentheses, and error 191 is thrown at the first open
 * parenthesis that passes kMaxParenDepth. SplitChecked applies the check right after splitting.
 */
#include "sandbox/engine/Nesting.h"

#include <string>

#include "sandbox/sql/SqlError.h"

namespace sandbox::engine {

void CheckNesting(const std::vector<sql::Statement>& statements) {
    for (const sql::Statement& s : statements) {
        // Depth restarts for each statement.
        int depth = 0;
        for (const sql::Token& t : s.tokens) {
            // Example: with the limit at 128, the 129th unclosed "(" throws.
            if (sql::IsPunct(t, '(') && ++depth > kMaxParenDepth) {
                SqlError e(191, 15, 1,
                           "Some part of your SQL statement is nested too deeply: more than " +
                               std::to_string(kMaxParenDepth) +
                               " levels of parentheses. Rewrite the query or break it up into smaller queries.");
                e.AbortsBatch = true;
                throw e;
            }
            // An unmatched ")" never drives the count negative, so ")((" still counts two levels.
            if (sql::IsPunct(t, ')') && depth > 0) --depth;
        }
    }
}

std::vector<sql::Statement> SplitChecked(std::string_view text) {
    std::vector<sql::Statement> statements = sql::SplitBatch(text);
    CheckNesting(statements);
    return statements;
}

}  // namespace sandbox::engine
