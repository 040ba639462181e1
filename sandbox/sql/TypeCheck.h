// Type names in statements that SQLite would take without a word (it gives any
// name an affinity): refused with ASE's errors when the sandbox does not know them.
#pragma once

#include <vector>

#include "sandbox/sql/Lexer.h"

namespace sandbox::sql {

// The target type of convert() or cast() in tokens [from, to): error 243.
void CheckConversionType(const std::vector<Token>& t, size_t from, size_t to);

// The column types of a create table or alter table ... add statement: error 2715.
void CheckColumnTypes(const std::vector<Token>& stmt);

}  // namespace sandbox::sql
