// Identity columns: SQLite numbers rows itself (the rowid), so an identity
// column is a plain column a trigger fills with the new row's rowid when the
// insert leaves it NULL; @@identity is then SQLite's last inserted rowid. The
// trigger's name records the column, so the table's identity is found again
// without a table of the sandbox's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/sql/Lexer.h"

struct sqlite3;

namespace sandbox::engine {

struct IdentityColumn {
    std::string table;
    std::string column;
};

// For "create table": removes the word "identity" from the column that has
// it and names that column. Throws SqlError for a second identity column.
std::optional<IdentityColumn> TakeIdentity(std::vector<sql::Token>& createTable);

// After the table exists: the trigger that numbers its rows.
void CreateIdentityTrigger(sqlite3* db, const IdentityColumn& id);

// The identity column of a table, if it has one.
std::optional<std::string> IdentityOf(sqlite3* db, const std::string& table);

// "insert [into] t values|select ..." with no column list into a table with an
// identity column: ASE's values leave that column out, so the other columns
// are listed. Returns the tokens unchanged otherwise.
std::vector<sql::Token> ListInsertColumns(sqlite3* db, const std::vector<sql::Token>& insert);

}  // namespace sandbox::engine
