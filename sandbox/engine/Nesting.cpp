#include "sandbox/engine/Nesting.h"

#include <string>

#include "sandbox/sql/SqlError.h"

namespace sandbox::engine {

void CheckNesting(const std::vector<sql::Statement>& statements) {
    for (const sql::Statement& s : statements) {
        int depth = 0;
        for (const sql::Token& t : s.tokens) {
            if (sql::IsPunct(t, '(') && ++depth > kMaxNesting) {
                SqlError e(191, 15, 1,
                           "Some part of your SQL statement is nested too deeply: more than " +
                               std::to_string(kMaxNesting) +
                               " levels of parentheses. Rewrite the query or break it up into smaller queries.");
                e.AbortsBatch = true;
                throw e;
            }
            if (sql::IsPunct(t, ')') && depth > 0) --depth;
        }
    }
}

}  // namespace sandbox::engine
