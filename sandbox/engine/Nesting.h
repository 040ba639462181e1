// The bound on how deeply a statement may nest parentheses. Translation and
// evaluation recurse per level and rescan per level, so an unbounded depth
// costs quadratic time and the stack of the session's thread.
#pragma once

#include <string_view>
#include <vector>

#include "sandbox/sql/Splitter.h"

namespace sandbox::engine {

constexpr int kMaxParenDepth = 128;

// Throws SqlError 191, which stops the batch, when a statement nests
// parentheses deeper than kMaxParenDepth.
void CheckNesting(const std::vector<sql::Statement>& statements);

// SplitBatch, then CheckNesting: for every text that is about to run.
std::vector<sql::Statement> SplitChecked(std::string_view text);

}  // namespace sandbox::engine
