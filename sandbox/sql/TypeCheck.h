// Type names in statements that SQLite would take without a word (it gives any
// name an affinity): refused with ASE's errors when the sandbox does not know them.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "sandbox/sql/Lexer.h"

namespace sandbox::sql {

// The tokens [first, last) that hold the column definitions of a create table
// (inside its parentheses) or an alter table ... add; none for another statement
// or a create table ... as select.
std::optional<std::pair<size_t, size_t>> ColumnDefinitions(const std::vector<Token>& stmt);

// The target type of convert() or cast() in tokens [from, to): error 243.
void CheckConversionType(const std::vector<Token>& t, size_t from, size_t to);

// The column types of a create table or alter table ... add statement: error 2715.
void CheckColumnTypes(const std::vector<Token>& stmt);

}  // namespace sandbox::sql
