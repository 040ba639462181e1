// The system tables catalog-reading clients query (syscharsets, sysobjects,
// syscolumns, systypes, sysdatabases, sysusers): read-only views, private to
// one connection, over what the open SQLite database holds.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace sandbox::engine {

// The character set the sandbox names as its own, and its sort order.
inline constexpr const char* kServerCharset = "utf8";
inline constexpr const char* kServerSortOrder = "bin_utf8";

// Creates the views on `db`; `databases` are the names sysdatabases lists.
// Throws SqlError.
void CreateSystemViews(sqlite3* db, const std::vector<std::string>& databases);

}  // namespace sandbox::engine
