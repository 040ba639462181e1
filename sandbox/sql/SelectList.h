// Transact-SQL forms of a select list that SQLite spells differently.
#pragma once

#include <optional>
#include <vector>

#include "sandbox/sql/Lexer.h"

namespace sandbox::sql {

// "select alias = expr, ..." becomes "select expr as alias, ..." in every
// select of the statement (subqueries and unions too). Items already written
// "expr as alias", and "@var = expr" assignments, are left as they are.
std::vector<Token> RewriteSelectAliases(const std::vector<Token>& t);

// Where "select list into table" names its new table: the index of "into"
// in the statement's own select list, if there is one.
std::optional<size_t> FindSelectInto(const std::vector<Token>& t);

}  // namespace sandbox::sql
