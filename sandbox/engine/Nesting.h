// The bound on how deeply a statement may nest parentheses. Translation and
// evaluation recurse per level and rescan per level, so an unbounded depth
// costs quadratic time and the stack of the session's thread.
#pragma once

#include <vector>

#include "sandbox/sql/Splitter.h"

namespace sandbox::engine {

constexpr int kMaxNesting = 128;

// Throws SqlError 191, which stops the batch, when a statement nests
// parentheses deeper than kMaxNesting.
void CheckNesting(const std::vector<sql::Statement>& statements);

}  // namespace sandbox::engine
