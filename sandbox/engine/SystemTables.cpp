#include "sandbox/engine/SystemTables.h"

#include <cctype>
#include <sqlite3.h>

#include "sandbox/sql/SqlError.h"
#include "sandbox/sql/Types.h"

namespace sandbox::engine {

namespace {

// One built-in type as systypes lists it; RowFor looks rows up by name, and prec is nonzero only
// for numeric and decimal, which is what gives those two a precision and scale in systypes.
struct TypeRow {
    const char* name;
    int usertype;
    int type;
    int length;
    int variable;
    int prec;
    int scale;
};

// ASE's built-in types: usertype, TDS type code, length, variable, precision, scale.
constexpr TypeRow kTypes[] = {
    {"char", 1, 0x2F, 255, 0, 0, 0},        {"varchar", 2, 0x27, 255, 1, 0, 0},
    {"binary", 3, 0x2D, 255, 0, 0, 0},      {"varbinary", 4, 0x25, 255, 1, 0, 0},
    {"tinyint", 5, 0x30, 1, 0, 0, 0},       {"smallint", 6, 0x34, 2, 0, 0, 0},
    {"int", 7, 0x38, 4, 0, 0, 0},           {"float", 8, 0x3E, 8, 0, 0, 0},
    {"numeric", 10, 0x3F, 17, 0, 38, 0},    {"money", 11, 0x3C, 8, 0, 0, 0},
    {"datetime", 12, 0x3D, 8, 0, 0, 0},     {"bit", 16, 0x32, 1, 0, 0, 0},
    {"sysname", 18, 0x27, 30, 1, 0, 0},     {"text", 19, 0x23, 16, 0, 0, 0},
    {"image", 20, 0x22, 16, 0, 0, 0},       {"smallmoney", 21, 0x7A, 4, 0, 0, 0},
    {"smalldatetime", 22, 0x3A, 4, 0, 0, 0}, {"real", 23, 0x3B, 4, 0, 0, 0},
    {"decimal", 26, 0x37, 17, 0, 38, 0},    {"bigint", 43, 0xBF, 8, 0, 0, 0},
};

// The ODBC data type of each, and its precision as a catalog reports it.
struct OdbcRow {
    const char* name;
    // Written as both data_type and, except for the datetime pair, sql_data_type; a value of 11 is
    // what selects the datetime subcode in TypeInfoRows.
    int dataType;
    int precision;
    const char* quote;  // literal prefix, null for none
    // Text for create_params, null when the type takes no arguments; Lit writes a null as SQL
    // NULL.
    const char* createParams;
    int searchable;  // 3: any comparison; 2: all but like; 1: like only; 0: none
    bool money;
    int minScale;    // -1: not applicable
    int maxScale;
    int radix;       // 0: not applicable
};

// One sandbox_typeinfo row per entry, emitted in this order; TypeInfoRows derives the literal
// suffix, case sensitivity and unsigned attribute from these fields rather than storing them.
constexpr OdbcRow kOdbc[] = {
    {"char", 1, 255, "'", "length", 3, false, -1, -1, 0},
    {"varchar", 12, 255, "'", "max length", 3, false, -1, -1, 0},
    {"binary", -2, 255, "0x", "length", 2, false, -1, -1, 0},
    {"varbinary", -3, 255, "0x", "max length", 2, false, -1, -1, 0},
    {"text", -1, 2147483647, "'", nullptr, 1, false, -1, -1, 0},
    {"image", -4, 2147483647, "0x", nullptr, 0, false, -1, -1, 0},
    {"tinyint", -6, 3, nullptr, nullptr, 2, false, 0, 0, 10},
    {"smallint", 5, 5, nullptr, nullptr, 2, false, 0, 0, 10},
    {"int", 4, 10, nullptr, nullptr, 2, false, 0, 0, 10},
    {"bigint", -5, 19, nullptr, nullptr, 2, false, 0, 0, 10},
    {"real", 7, 7, nullptr, nullptr, 2, false, -1, -1, 2},
    {"float", 8, 15, nullptr, nullptr, 2, false, -1, -1, 2},
    {"bit", -7, 1, nullptr, nullptr, 2, false, 0, 0, 0},
    {"datetime", 11, 23, "'", nullptr, 3, false, 3, 3, 0},
    {"smalldatetime", 11, 16, "'", nullptr, 3, false, 0, 0, 0},
    {"money", 3, 19, "$", nullptr, 2, true, 4, 4, 10},
    {"smallmoney", 3, 10, "$", nullptr, 2, true, 4, 4, 10},
    {"numeric", 2, 38, nullptr, "precision,scale", 2, false, 0, 38, 10},
    {"decimal", 3, 38, nullptr, "precision,scale", 2, false, 0, 38, 10},
};

// Quotes a C string as an SQL literal and doubles each single quote, so a prefix of ' becomes
// ''''; a null pointer gives the bare keyword NULL instead of a string.
std::string Lit(const char* s) {
    if (!s) return "NULL";
    std::string out = "'";
    for (const char* p = s; *p; ++p) out += *p == '\'' ? std::string("''") : std::string(1, *p);
    return out + "'";
}

// Writes v, or NULL when v equals the field's sentinel for not applicable: -1 for the scales, 0
// for the radix.
std::string Num(int v, int none) { return v == none ? "NULL" : std::to_string(v); }

// Builds one SELECT per kOdbc row, joined by UNION ALL, with 19 columns in the order of the
// sandbox_typeinfo shape. For char it gives 'char', 1, 255, '''', '''', 'length', 1, 1, 3, NULL,
// 0, 0, 'char', NULL, NULL, 1, NULL, NULL, NULL.
std::string TypeInfoRows() {
    std::string info;
    for (const OdbcRow& r : kOdbc) {
        // Only types whose prefix is ' get a closing quote as suffix and count as case sensitive;
        // the 0x and $ prefixes get neither.
        const bool quoted = r.quote && r.quote[0] == '\'';
        // Radix 10 with both scales 0 matches tinyint, smallint, int and bigint, which report 0 as
        // unsigned attribute; money also has radix 10 but scale 4, so it stays NULL.
        const bool exactInteger = r.radix == 10 && r.minScale == 0 && r.maxScale == 0;
        info += info.empty() ? "SELECT " : " UNION ALL SELECT ";
        // Rows with data type 11 (datetime and smalldatetime in the table) report 9 as
        // sql_data_type with subcode 3, and every other row repeats its data type with a NULL
        // subcode. Nullable is 1 and auto_increment is 0 on every row.
        info += Lit(r.name) + ", " + std::to_string(r.dataType) + ", " + std::to_string(r.precision) + ", " +
                Lit(r.quote) + ", " + (quoted ? Lit("'") : "NULL") + ", " + Lit(r.createParams) + ", 1, " +
                (quoted ? "1" : "0") + ", " + std::to_string(r.searchable) + ", " + (exactInteger ? "0" : "NULL") +
                ", " + (r.money ? "1" : "0") + ", 0, " + Lit(r.name) + ", " + Num(r.minScale, -1) + ", " +
                Num(r.maxScale, -1) + ", " + std::to_string(r.dataType == 11 ? 9 : r.dataType) + ", " +
                (r.dataType == 11 ? "3" : "NULL") + ", " + Num(r.radix, 0) + ", NULL";
    }
    return info;
}

// Turns a Kind into a type name and then searches kTypes by that name. A kind the switch does not
// list keeps the name varchar. If no row matches, kTypes[1] is returned, which is the varchar row
// only while the table keeps its current order.
const TypeRow* RowFor(sql::Kind k) {
    const char* name = "varchar";
    switch (k) {
        case sql::Kind::Char: name = "char"; break;
        case sql::Kind::VarChar: name = "varchar"; break;
        case sql::Kind::Binary: name = "binary"; break;
        case sql::Kind::VarBinary: name = "varbinary"; break;
        case sql::Kind::Text: name = "text"; break;
        case sql::Kind::Image: name = "image"; break;
        case sql::Kind::TinyInt: name = "tinyint"; break;
        case sql::Kind::SmallInt: name = "smallint"; break;
        case sql::Kind::Int: name = "int"; break;
        case sql::Kind::BigInt: name = "bigint"; break;
        case sql::Kind::Real: name = "real"; break;
        case sql::Kind::Float: name = "float"; break;
        case sql::Kind::Bit: name = "bit"; break;
        case sql::Kind::DateTime: name = "datetime"; break;
        case sql::Kind::SmallDateTime: name = "smalldatetime"; break;
        case sql::Kind::Money: name = "money"; break;
        case sql::Kind::SmallMoney: name = "smallmoney"; break;
        case sql::Kind::Numeric: name = "numeric"; break;
        case sql::Kind::Decimal: name = "decimal"; break;
    }
    for (const TypeRow& r : kTypes)
        if (std::string(r.name) == name) return &r;
    return &kTypes[1];
}

// sandbox_coltype(declared, part): what syscolumns says of a declared column type;
// part 0 type code, 1 usertype, 2 length, 3 precision, 4 scale. A declaration the
// sandbox does not map reads as varchar(255), as its values are sent.
void ColumnTypePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A SQL NULL argument gives a null pointer here, and it is passed on as an empty string.
    const unsigned char* decl = sqlite3_value_text(argv[0]);
    const auto t = sql::TypeFromDeclared(decl ? reinterpret_cast<const char*>(decl) : "");
    const sql::ColumnType c = t ? *t : sql::ColumnType{sql::Kind::VarChar, 255, 0, 0, true};
    const TypeRow* r = RowFor(c.kind);
    // Fixed-size types report the length from the table, while the four sized string and binary
    // kinds report their declared length, so varchar(40) reads 40 rather than 255.
    int length = r->length;
    switch (c.kind) {
        case sql::Kind::Char:
        case sql::Kind::VarChar:
        case sql::Kind::Binary:
        case sql::Kind::VarBinary: length = static_cast<int>(c.length); break;
        default: break;
    }
    // Only numeric and decimal carry precision and scale; for every other kind, parts 3 and 4
    // return NULL.
    const bool exact = c.kind == sql::Kind::Numeric || c.kind == sql::Kind::Decimal;
    // Any part outside 0 to 3 falls to the default branch and returns the scale.
    switch (sqlite3_value_int(argv[1])) {
        case 0: return sqlite3_result_int(ctx, r->type);
        case 1: return sqlite3_result_int(ctx, r->usertype);
        case 2: return sqlite3_result_int(ctx, length);
        case 3: return exact ? sqlite3_result_int(ctx, c.precision) : sqlite3_result_null(ctx);
        default: return exact ? sqlite3_result_int(ctx, c.scale) : sqlite3_result_null(ctx);
    }
}

// Quotes a std::string as an SQL literal, doubling single quotes; it is used for the database
// names passed in by the caller.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// A view whose column types come from an empty table of declared columns: SQLite
// reports the types of a compound select's last part.
std::string TypedView(const std::string& name, const std::string& columns, const std::string& select) {
    // Collects the first word of each comma-separated entry as a view column name. For "uid int,
    // usertype smallint" it takes "uid" up to the space at 3, jumps to the comma at 7, skips ", "
    // and takes "usertype". Each entry must be a name, a space and a type.
    std::string names;
    for (size_t at = 0; at < columns.size();) {
        while (at < columns.size() && (columns[at] == ' ' || columns[at] == ',')) ++at;
        const size_t end = columns.find(' ', at);
        // An entry with no space after its name ends the scan, and that name is not listed.
        if (at >= columns.size() || end == std::string::npos) break;
        names += (names.empty() ? "" : ", ") + columns.substr(at, end - at);
        const size_t comma = columns.find(',', end);
        at = comma == std::string::npos ? columns.size() : comma;
    }
    // The shape table is created once per connection and never gets rows. The view is dropped and
    // recreated, so a second call rebuilds it from the current arguments. Its name list must have
    // as many columns as the select, or SQLite rejects the view.
    return "CREATE TEMP TABLE IF NOT EXISTS sandbox_shape_" + name + " (" + columns + ");" +
           "DROP VIEW IF EXISTS temp." + name + ";" + "CREATE TEMP VIEW " + name + " (" + names + ") AS " + select +
           " UNION ALL SELECT * FROM temp.sandbox_shape_" + name + ";";
}

}  // namespace

// Registers sandbox_coltype before the script runs, because the syscolumns view calls it with two
// arguments.
void CreateSystemViews(sqlite3* db, const std::vector<std::string>& databases) {
    sqlite3_create_function(db, "sandbox_coltype", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ColumnTypePart,
                            nullptr, nullptr);
    // Every view goes into one script run by a single sqlite3_exec; statements before a failing
    // one stay applied.
    std::string sql;
    sql += TypedView("syscharsets",
                     "type smallint, id tinyint, csid tinyint, status smallint, name varchar(30), "
                     "description varchar(255), sortfile varchar(30)",
                     std::string("SELECT 1001, 190, 0, 0, '") + kServerCharset +
                         "', 'Unicode UTF-8 character set: the sandbox stores the bytes it is sent', NULL "
                         "UNION ALL SELECT 2003, 50, 190, 0, '" + kServerSortOrder +
                         "', 'Binary ordering, for the UTF-8 character set', 'binary.srt'");
    // Every object of the database with a number stable within one statement.
    sql += "DROP VIEW IF EXISTS temp.sandbox_objects;"
           "CREATE TEMP VIEW sandbox_objects AS SELECT name, type, 1000 + row_number() OVER (ORDER BY name) AS id FROM ("
           "SELECT name, CASE type WHEN 'view' THEN 'V' ELSE 'U' END AS type FROM main.sqlite_master "
           "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
           "AND name <> 'sandbox_procedures' "
           "UNION ALL SELECT name, 'P' FROM main.sandbox_procedures);";
    // The system tables themselves, typed S with fixed ids below 1000; user objects are numbered
    // from 1001, so the two ranges never meet.
    std::string system = "SELECT 'sysobjects' AS name, 1 AS id, 'S' AS type UNION ALL SELECT 'syscolumns', 3, 'S' "
                         "UNION ALL SELECT 'systypes', 4, 'S' UNION ALL SELECT 'sysusers', 10, 'S' "
                         "UNION ALL SELECT 'sysdatabases', 30, 'S' UNION ALL SELECT 'syscharsets', 59, 'S'";
    // sysstat follows the object type: S gives 1, V 2, U 3 and anything else (procedures) 4;
    // system rows have a NULL loginame and all others read sa.
    sql += TypedView("sysobjects",
                     "name varchar(255), id int, uid int, type char(2), userstat smallint, sysstat smallint, "
                     "indexdel smallint, schemacnt smallint, sysstat2 int, crdate datetime, expdate datetime, "
                     "deltrig int, instrig int, updtrig int, seltrig int, ckfirst int, cache smallint, "
                     "audflags int, objspare int, loginame varchar(30)",
                     "SELECT name, id, 1, type, 0, CASE type WHEN 'S' THEN 1 WHEN 'V' THEN 2 WHEN 'U' THEN 3 ELSE 4 END, "
                     "0, 0, 0, NULL, NULL, 0, 0, 0, 0, 0, 0, 0, 0, CASE type WHEN 'S' THEN NULL ELSE 'sa' END "
                     "FROM (" + system + " UNION ALL SELECT name, id, type FROM temp.sandbox_objects)");
    sql += TypedView("syscolumns",
                     "id int, number smallint, colid smallint, status tinyint, type tinyint, length int, "
                     "offset smallint, usertype smallint, cdefault int, domain int, name varchar(255), "
                     "printfmt varchar(255), prec tinyint, scale tinyint",
                     "SELECT o.id, 0, c.cid + 1, CASE WHEN c.\"notnull\" THEN 0 ELSE 8 END, sandbox_coltype(c.type, 0), "
                     "sandbox_coltype(c.type, 2), 0, sandbox_coltype(c.type, 1), 0, 0, c.name, NULL, "
                     "sandbox_coltype(c.type, 3), sandbox_coltype(c.type, 4) "
                     "FROM temp.sandbox_objects o JOIN pragma_table_info(o.name, 'main') c WHERE o.type IN ('U', 'V')");
    std::string types;
    // One systypes row per kTypes row, all under uid 1. allownulls is 0 only for usertype 16, the
    // bit row. prec and scale are NULL unless prec is nonzero, so only numeric and decimal read 38
    // and 0.
    for (const TypeRow& r : kTypes) {
        types += types.empty() ? "SELECT " : " UNION ALL SELECT ";
        types += "1, " + std::to_string(r.usertype) + ", " + std::to_string(r.variable) + ", " +
                 (r.usertype == 16 ? "0" : "1") + ", " + std::to_string(r.type) + ", " + std::to_string(r.length) +
                 ", 0, 0, '" + r.name + "', NULL, " + (r.prec ? std::to_string(r.prec) : "NULL") + ", " +
                 (r.prec ? std::to_string(r.scale) : "NULL") + ", NULL, 0";
    }
    sql += TypedView("systypes",
                     "uid int, usertype smallint, variable bit, allownulls bit, type tinyint, length int, "
                     "tdefault int, domain int, name varchar(255), printfmt varchar(255), prec tinyint, "
                     "scale tinyint, ident tinyint, hierarchy tinyint",
                     types);
    sql += TypedView("sandbox_typeinfo",
                     "type_name varchar(30), data_type smallint, precision int, literal_prefix varchar(32), "
                     "literal_suffix varchar(32), create_params varchar(32), nullable smallint, case_sensitive smallint, "
                     "searchable smallint, unsigned_attribute smallint, money smallint, auto_increment smallint, "
                     "local_type_name varchar(128), minimum_scale smallint, maximum_scale smallint, "
                     "sql_data_type smallint, sql_datetime_sub smallint, num_prec_radix int, interval_precision smallint",
                     TypeInfoRows());
    // master first, as dbid 1; the others in name order.
    std::vector<std::string> names;
    // A name equal to master is moved to the front and so gets dbid 1; every other name keeps its
    // position in databases, and dbids count from 1 in that order. For {"sales", "master"} this
    // gives master 1 and sales 2.
    for (const std::string& d : databases)
        if (d == "master") names.insert(names.begin(), d);
        else names.push_back(d);
    // A seed select that returns no rows but names both columns, so an empty list still gives a
    // valid subquery; the outer WHERE leaves out only this seed, since every listed name is a
    // quoted string.
    std::string dbs = "SELECT NULL AS name, NULL AS dbid WHERE 0";
    for (size_t k = 0; k < names.size(); ++k)
        dbs += " UNION ALL SELECT " + Quote(names[k]) + ", " + std::to_string(k + 1);
    sql += TypedView("sysdatabases",
                     "name varchar(30), dbid smallint, suid int, status smallint, version smallint, logptr int, "
                     "crdate datetime, dumptrdate datetime, status2 smallint",
                     "SELECT d.name, d.dbid, 1, 0, 1, 0, NULL, NULL, 0 FROM (" + dbs + ") d WHERE d.name IS NOT NULL");
    // Three fixed users, public, dbo and guest, independent of the login that connected.
    sql += TypedView("sysusers", "suid int, uid int, gid int, name varchar(30), environ varchar(255)",
                     "SELECT -2, 0, 0, 'public', NULL UNION ALL SELECT 1, 1, 0, 'dbo', NULL "
                     "UNION ALL SELECT -1, 2, 0, 'guest', NULL");
    // On failure, SQLite's message (or a fixed text when it gives none) is freed and rethrown as
    // SqlError.
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqlError(16000, 16, 1, "Cannot create the system tables: " + msg);
    }
}

}  // namespace sandbox::engine
