/*
 * Supplies the definitions of the catalog stored procedures that the sandbox engine runs like
 * ordinary procedures. Each definition holds a name, a parameter declaration list and a query body
 * over sysobjects, syscolumns, systypes, sysdatabases and sandbox_typeinfo. Lookup ignores case
 * and returns nullopt for any other name. Only sp_sproc_columns reads the database while its
 * definition is built: each stored procedure's saved parameter text becomes literal rows of a
 * derived table, so the body reflects the procedures that exist when it is requested.
 * sp_server_info inlines a fixed attribute table in the same way.
 */
#include "sandbox/engine/CatalogProcedures.h"

#include <cctype>
#include <sqlite3.h>

#include "sandbox/engine/SystemTables.h"
#include "sandbox/sql/Translate.h"

namespace sandbox::engine {

namespace {

// Used both for the table_type column and for sp_tables' type filter, so the two always agree; 'U'
// and every other code read as 'TABLE'.
const char* const kObjectType =
    "case o.type when 'S' then 'SYSTEM TABLE' when 'V' then 'VIEW' else 'TABLE' end";

// sp_sproc_columns: the parameters of every stored procedure, as rows of a derived table.
std::string ProcedureParameterRows(sqlite3* db) {
    // The seed row yields no rows (WHERE 0) but fixes the eight column names the body refers to,
    // so with no procedures, or when the query cannot be prepared, the derived table is empty but
    // still well-formed.
    std::string rows = "SELECT NULL AS proc, NULL AS col, NULL AS ctype, NULL AS tname, NULL AS len, NULL AS prec, "
                       "NULL AS scale, NULL AS ord WHERE 0";
    sqlite3_stmt* st = nullptr;
    // Preparing fails when, for instance, sandbox_procedures does not exist; then only the empty
    // seed is returned.
    if (sqlite3_prepare_v2(db, "SELECT name, params FROM sandbox_procedures ORDER BY name", -1, &st, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // A NULL column comes back as a null pointer, which is read below as the empty string.
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string proc = sql::QuoteString(n ? n : "");
        // Every procedure gets a return-value row with ordinal 0, column type 5 and type int, so
        // it sorts before its parameters.
        rows += " UNION ALL SELECT " + proc + ", '@RETURN_VALUE', 5, 'int', NULL, NULL, NULL, 0";
        std::vector<ParamDecl> decls;
        try {
            decls = ParseParamDecls(p ? p : "");
        } catch (const std::exception&) {
            // ParseParamDecls raises on text it cannot parse; skipping here drops just that
            // procedure's parameters, not the whole listing.
            continue;  // a definition the sandbox cannot read lists its return value only
        }
        for (size_t k = 0; k < decls.size(); ++k) {
            const ParamDecl& d = decls[k];
            std::string type = sql::TypeName(d.type.kind);
            // The body joins p.tname with systypes and sandbox_typeinfo by exact name, so the case
            // written here decides whether a parameter's row survives those joins.
            for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Length is filled only for the four character and binary kinds and precision and
            // scale only for numeric and decimal; the others stay NULL, so the body's coalesce
            // falls back to the typeinfo precision and systypes length. For example, a second
            // declaration of kind Numeric(10,2) marked output gives column type 2, len NULL, prec
            // 10, scale 2 and ordinal 2.
            const bool sized = d.type.kind == sql::Kind::Char || d.type.kind == sql::Kind::VarChar ||
                               d.type.kind == sql::Kind::Binary || d.type.kind == sql::Kind::VarBinary;
            const bool exact = d.type.kind == sql::Kind::Numeric || d.type.kind == sql::Kind::Decimal;
            rows += " UNION ALL SELECT " + proc + ", " + sql::QuoteString(d.name) + ", " + (d.output ? "2" : "1") +
                    ", '" + type + "', " + (sized ? std::to_string(d.type.length) : "NULL") + ", " +
                    (exact ? std::to_string(d.type.precision) : "NULL") + ", " +
                    (exact ? std::to_string(d.type.scale) : "NULL") + ", " + std::to_string(k + 1);
        }
    }
    // Runs however the loop ended, whether stepping finished or failed.
    sqlite3_finalize(st);
    return rows;
}

std::string Lower(const std::string& s) {
    std::string out;
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::optional<ProcDefinition> CatalogProcedure(sqlite3* db, const std::string& name) {
    // All names below are compared in lower case, so "SP_TABLES" finds the same definition, and
    // the definition carries the lower-case name.
    const std::string n = Lower(name);
    // A typed NULL gives the remarks column a varchar type rather than an untyped null.
    const std::string vc = "convert(varchar(254), null)";
    // A null @table_name matches every object through '%'. In the type filter, both the list and
    // each object's type swap "SYSTEM TABLE" for "SYSTEM_TABLE", so @table_type 'system_table'
    // still matches 'S' objects. Rows are ordered by type, qualifier, owner, then name.
    if (n == "sp_tables")
        return ProcDefinition{
            n,
            "@table_name varchar(255) = null, @table_owner varchar(32) = null, @table_qualifier varchar(32) = null, "
            "@table_type varchar(100) = null",
            std::string("select convert(varchar(32), db_name()) as table_qualifier, convert(varchar(32), 'dbo') as table_owner, "
                        "convert(varchar(255), o.name) as table_name, convert(varchar(32), ") +
                kObjectType + ") as table_type, " + vc +
                " as remarks from sysobjects o where o.type in ('S', 'U', 'V') and o.name like coalesce(@table_name, '%') "
                "and (@table_type is null or instr(replace(upper(@table_type), 'SYSTEM TABLE', 'SYSTEM_TABLE'), "
                "replace(" + kObjectType + ", 'SYSTEM TABLE', 'SYSTEM_TABLE')) > 0) "
                "order by 4, 1, 2, 3"};
    // @table_name has no default, so callers must pass it. For the character and binary type codes
    // 1, 12, -2 and -3, precision is the column's length; otherwise it is the column's own
    // precision, falling back to the typeinfo value. Bit 8 of status is read as nullable. The
    // inner join drops any column whose type has no sandbox_typeinfo row, and rows are ordered by
    // table name and then colid.
    if (n == "sp_columns")
        return ProcDefinition{
            n,
            "@table_name varchar(255), @table_owner varchar(32) = null, @table_qualifier varchar(32) = null, "
            "@column_name varchar(255) = null",
            "select convert(varchar(32), db_name()) as table_qualifier, convert(varchar(32), 'dbo') as table_owner, "
            "convert(varchar(255), o.name) as table_name, convert(varchar(255), c.name) as column_name, "
            "convert(smallint, i.data_type) as data_type, convert(varchar(30), t.name) as type_name, "
            "convert(int, case when i.data_type in (1, 12, -2, -3) then c.length else coalesce(c.prec, i.precision) end) as precision, "
            "convert(int, c.length) as length, convert(smallint, c.scale) as scale, convert(smallint, i.num_prec_radix) as radix, "
            "convert(smallint, case when c.status & 8 <> 0 then 1 else 0 end) as nullable, " + vc + " as remarks, "
            "convert(tinyint, c.type) as ss_data_type, convert(smallint, c.colid) as colid, "
            "convert(varchar(255), null) as column_def, convert(smallint, i.sql_data_type) as sql_data_type, "
            "convert(smallint, i.sql_datetime_sub) as sql_datetime_sub, "
            "convert(int, case when i.data_type in (1, 12, -2, -3) then c.length end) as char_octet_length, "
            "convert(int, c.colid) as ordinal_position, "
            "convert(varchar(3), case when c.status & 8 <> 0 then 'YES' else 'NO' end) as is_nullable "
            "from syscolumns c join sysobjects o on o.id = c.id join systypes t on t.usertype = c.usertype "
            "join sandbox_typeinfo i on i.type_name = t.name "
            "where o.name like @table_name and (@column_name is null or c.name like @column_name) order by 3, 14"};
    // Names get the ";1" group suffix, and the three counts are returned as -1 instead of being
    // worked out.
    if (n == "sp_stored_procedures")
        return ProcDefinition{
            n, "@sp_name varchar(255) = null, @sp_owner varchar(32) = null, @sp_qualifier varchar(32) = null",
            "select convert(varchar(32), db_name()) as procedure_qualifier, convert(varchar(32), 'dbo') as procedure_owner, "
            "convert(varchar(255), o.name || ';1') as procedure_name, convert(int, -1) as num_input_params, "
            "convert(int, -1) as num_output_params, convert(int, -1) as num_result_sets, " + vc + " as remarks "
            "from sysobjects o where o.type = 'P' and o.name like coalesce(@sp_name, '%') order by 3"};
    // The derived table is built now, at lookup, from ProcedureParameterRows. Precision takes the
    // parameter's precision, then its length, then the typeinfo value; length falls back to
    // systypes. Ordering by name and then ordinal puts each return value first.
    if (n == "sp_sproc_columns")
        return ProcDefinition{
            n,
            "@procedure_name varchar(255) = '%', @procedure_owner varchar(32) = null, "
            "@procedure_qualifier varchar(32) = null, @column_name varchar(255) = null",
            "select convert(varchar(32), db_name()) as procedure_qualifier, convert(varchar(32), 'dbo') as procedure_owner, "
            "convert(varchar(255), p.proc || ';1') as procedure_name, convert(varchar(255), p.col) as column_name, "
            "convert(smallint, p.ctype) as column_type, convert(smallint, i.data_type) as data_type, "
            "convert(varchar(30), p.tname) as type_name, "
            "convert(int, coalesce(p.prec, p.len, i.precision)) as precision, "
            "convert(int, coalesce(p.len, t.length)) as length, convert(smallint, p.scale) as scale, "
            "convert(smallint, i.num_prec_radix) as radix, convert(smallint, 1) as nullable, " + vc + " as remarks, "
            "convert(varchar(255), null) as column_def, convert(smallint, i.sql_data_type) as sql_data_type, "
            "convert(smallint, i.sql_datetime_sub) as sql_datetime_sub, "
            "convert(int, case when i.data_type in (1, 12, -2, -3) then p.len end) as char_octet_length, "
            "convert(int, p.ord) as ordinal_position, convert(varchar(3), 'YES') as is_nullable "
            "from (" + ProcedureParameterRows(db) + ") p join systypes t on t.name = p.tname "
            "join sandbox_typeinfo i on i.type_name = p.tname "
            "where p.proc like @procedure_name and (@column_name is null or p.col like @column_name) order by 3, 18"};
    if (n == "sp_server_info") {
        const struct {
            int id;
            const char* name;
            // A std::string, not a pointer, because the collation entry is put together at run
            // time from the server's charset and sort order.
            std::string value;
        } attrs[] = {
            {1, "DBMS_NAME", "kestrel-sandbox"}, {2, "DBMS_VER", "kestrel-sandbox 15.0"},
            {10, "OWNER_TERM", "owner"}, {11, "TABLE_TERM", "table"}, {12, "MAX_OWNER_NAME_LENGTH", "30"},
            {13, "TABLE_LENGTH", "255"}, {14, "MAX_QUAL_LENGTH", "30"}, {15, "COLUMN_LENGTH", "255"},
            {16, "IDENTIFIER_CASE", "MIXED"}, {17, "TX_ISOLATION", "3"},
            {18, "COLLATION_SEQ", std::string("charset=") + kServerCharset + " sort_order=" + kServerSortOrder},
            {19, "SAVEPOINT_SUPPORT", "Y"}, {20, "MULTI_RESULT_SETS", "Y"}, {22, "ACCESSIBLE_TABLES", "Y"},
            {100, "USERID_LENGTH", "30"}, {101, "QUALIFIER_TERM", "database"}, {102, "NAMED_TRANSACTIONS", "Y"},
            {103, "SPROC_AS_LANGUAGE", "Y"}, {104, "ACCESSIBLE_SPROC", "Y"}, {105, "MAX_INDEX_COLS", "31"},
            {106, "RENAME_TABLE", "N"}, {107, "RENAME_COLUMN", "N"}, {108, "DROP_COLUMN", "N"},
            {109, "INCREASE_COLUMN_LENGTH", "N"}, {110, "DDL_IN_TRANSACTION", "Y"}, {111, "DESCENDING_INDEXES", "Y"},
            {112, "SP_RENAME", "N"}, {113, "REMOTE_SPROC", "N"}, {500, "SYS_SPROC_VERSION", "15.0"},
        };
        // The empty seed names the columns a, n and v for the union that follows. Names are fixed
        // identifiers and are quoted by hand; values go through QuoteString.
        std::string rows = "select 0 as a, '' as n, '' as v where 0";
        for (const auto& a : attrs)
            rows += " union all select " + std::to_string(a.id) + ", '" + a.name + "', " + sql::QuoteString(a.value);
        // A null @attribute_id returns every attribute; any other value returns at most the one
        // row with that id.
        return ProcDefinition{n, "@attribute_id int = null",
                              "select convert(int, s.a) as attribute_id, convert(varchar(60), s.n) as attribute_name, "
                              "convert(varchar(255), s.v) as attribute_value from (" + rows +
                                  ") s where @attribute_id is null or s.a = @attribute_id order by 1"};
    }
    // The columns are exactly those of sandbox_typeinfo, since the body selects *.
    if (n == "sp_datatype_info")
        return ProcDefinition{n, "@data_type int = null, @ODBCVer int = 2",
                              "select * from sandbox_typeinfo where @data_type is null or data_type = @data_type "
                              "order by data_type, type_name"};
    // Two statements separated by a newline give two result sets. The second compares with '=', so
    // under the default null @objname it returns no rows.
    if (n == "sp_help")
        // The object list; for a named table or view, its columns too.
        return ProcDefinition{
            n, "@objname varchar(255) = null",
            "select convert(varchar(255), o.name) as Name, convert(varchar(30), 'dbo') as Owner, "
            "convert(varchar(30), case o.type when 'S' then 'system table' when 'V' then 'view' when 'U' then 'user table' "
            "else 'stored procedure' end) as Object_type from sysobjects o where o.name like coalesce(@objname, '%') order by 3, 1\n"
            "select convert(varchar(255), c.name) as Column_name, convert(varchar(30), t.name) as Type, "
            "convert(int, c.length) as Length, convert(int, c.prec) as Prec, convert(int, c.scale) as Scale, "
            "convert(int, case when c.status & 8 <> 0 then 1 else 0 end) as Nulls, "
            "convert(varchar(30), null) as Default_name, convert(varchar(30), null) as Rule_name, "
            "convert(varchar(30), null) as Access_Rule_name, convert(varchar(30), null) as Computed_Column_object, "
            "convert(int, 0) as \"Identity\" from syscolumns c join sysobjects o on o.id = c.id "
            "join systypes t on t.usertype = c.usertype where o.name = @objname order by c.colid"};
    // Size and creation date are NULL and status is fixed; only name and dbid come from
    // sysdatabases.
    if (n == "sp_helpdb")
        return ProcDefinition{
            n, "@dbname varchar(30) = null",
            "select convert(varchar(30), d.name) as name, convert(varchar(13), null) as db_size, "
            "convert(varchar(30), 'sa') as owner, convert(smallint, d.dbid) as dbid, convert(varchar(11), null) as created, "
            "convert(varchar(255), 'no options set') as status from sysdatabases d "
            "where d.name like coalesce(@dbname, '%') order by 4"};
    if (n == "sp_who")
        // Sessions see only themselves: the sandbox keeps no list of the others.
        return ProcDefinition{
            // The single row is returned only when @loginame is null or equals the current login.
            n, "@loginame varchar(30) = null",
            "select convert(int, 0) as fid, convert(int, @@spid) as spid, convert(varchar(12), 'running') as status, "
            "convert(varchar(30), suser_name()) as loginame, convert(varchar(30), suser_name()) as origname, "
            "convert(varchar(30), host_name()) as hostname, convert(int, 0) as blk_xloid, "
            "convert(varchar(30), db_name()) as dbname, convert(varchar(30), 'SELECT') as cmd, "
            "convert(int, 0) as block_xloid, convert(varchar(30), 'syb_default_pool') as threadpool "
            "where @loginame is null or @loginame = suser_name()"};
    // No catalog procedure by that name; the caller decides what happens next.
    return std::nullopt;
}

}  // namespace sandbox::engine
