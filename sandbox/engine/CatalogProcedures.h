// The catalog procedures drivers call for metadata (sp_tables, sp_columns,
// sp_stored_procedures, sp_sproc_columns, sp_server_info, sp_datatype_info,
// sp_help, sp_helpdb, sp_who): Transact-SQL over the system tables, with the
// result columns ASE gives them. A procedure stored under the same name wins.
#pragma once

#include <optional>
#include <string>

#include "sandbox/engine/Procedures.h"

struct sqlite3;

namespace sandbox::engine {

std::optional<ProcDefinition> CatalogProcedure(sqlite3* db, const std::string& name);

}  // namespace sandbox::engine
