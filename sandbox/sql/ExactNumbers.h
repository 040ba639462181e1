// Money and numeric columns keep the decimal text they were given: SQLite's
// numeric affinity would round them to doubles (15 digits). Such a column is
// declared "<type> text" (text affinity, so values are stored as written), with
// a collation that compares and orders the texts as decimal numbers, and a
// check that refuses a value out of the type's range with ASE's overflow error.
// Arithmetic on them is SQLite's, in doubles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/sql/Lexer.h"
#include "sandbox/sql/Types.h"

struct sqlite3;

namespace sandbox::sql {

// The collation and check function the marked columns name.
void RegisterExactNumbers(sqlite3* db);

// The tokens of a create table or alter table ... add statement with the money,
// smallmoney, numeric and decimal column definitions marked as above.
std::vector<Token> MarkExactColumns(const std::vector<Token>& stmt);

// A decimal literal with more digits than a double holds, as a string literal
// ("-" folded in when negative); empty when the number fits a double.
std::string ExactLiteral(const std::string& number, bool negative);

// The numeric(p, s) such a literal is selected as; nullopt when it has no
// more digits than a double holds or more than 38.
std::optional<ColumnType> ExactLiteralType(const std::string& number);

}  // namespace sandbox::sql
