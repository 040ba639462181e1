/*
 * Maps declared type names, as written in SQL or kept by SQLite, to the sandbox's ColumnType, and
 * maps kinds back to upper-case names for error messages. TypeFromDeclared first normalises the
 * text, then splits off one parenthesised list of up to two integers and strips the " text" suffix
 * used for money and numeric columns. It then matches the name and fills length, or precision and
 * scale, from the arguments or per-type defaults. A name that is unmatched or malformed yields
 * nullopt.
 */
#include "sandbox/sql/Types.h"

#include <cctype>
#include <string>

namespace sandbox::sql {

namespace {

// Lowercases the text and turns each run of whitespace into one blank, dropping blanks at the ends
// and next to parentheses and commas: "  Numeric ( 10 , 2 ) " becomes "numeric(10,2)", and "double
// precision" becomes "double precision".
std::string Normalize(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            space = !out.empty();
            continue;
        }
        if (space && c != '(' && c != ')' && c != ',' && !out.empty() && out.back() != '(' && out.back() != ',') out += ' ';
        space = false;
        out += static_cast<char>(std::tolower(u));
    }
    return out;
}

}  // namespace

std::optional<ColumnType> TypeFromDeclared(std::string_view declared) {
    const std::string d = Normalize(declared);
    std::string name = d;
    int args[2] = {-1, -1};
    // Only the first "(" and the ")" after it are read; any text after that ")" is left out of the
    // name.
    const size_t open = d.find('(');
    if (open != std::string::npos) {
        const size_t close = d.find(')', open);
        if (close == std::string::npos) return std::nullopt;
        name = d.substr(0, open);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        const std::string inner = d.substr(open + 1, close - open - 1);
        const size_t comma = inner.find(',');
        try {
            // std::stoi throws when there are no digits, so "varchar()" and "varchar(x)" give
            // nullopt. With no list at all, args stay -1, which the cases below read as "use the
            // default".
            args[0] = std::stoi(inner.substr(0, comma));
            if (comma != std::string::npos) args[1] = std::stoi(inner.substr(comma + 1));
        } catch (...) {
            return std::nullopt;
        }
        // A negative length, precision or scale is refused.
        if (args[0] < 0 || (comma != std::string::npos && args[1] < 0)) return std::nullopt;
    }
    // Money and numeric columns are declared "<type> text" to keep their digits.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, " text") == 0) {
        // "money text" becomes "money"; other names ending in " text" keep their suffix and fail
        // to match.
        const std::string base = name.substr(0, name.size() - 5);
        if (base == "money" || base == "smallmoney" || base == "numeric" || base == "decimal" || base == "dec")
            name = base;
    }
    ColumnType t;
    // Takes the first argument, or the type's default when there is none, and clamps it to [1,
    // kMaxCharLength]: char gives 1, varchar 255, sysname 30, and varchar(0) becomes 1.
    auto sized = [&](Kind k, int unsizedLength) {
        t.kind = k;
        const int n = args[0] < 0 ? unsizedLength : args[0];
        t.length = static_cast<uint32_t>(n < 1 ? 1 : (n > static_cast<int>(kMaxCharLength) ? kMaxCharLength : n));
        return t;
    };
    if (name == "char" || name == "character" || name == "nchar") return sized(Kind::Char, 1);
    if (name == "varchar" || name == "character varying" || name == "nvarchar" || name == "sysname" ||
        name == "char varying")
        return sized(Kind::VarChar, name == "sysname" ? 30 : 255);
    if (name == "binary") return sized(Kind::Binary, 1);
    if (name == "varbinary") return sized(Kind::VarBinary, 255);
    // Types without a size ignore any arguments, so int(5) is accepted as int.
    if (name == "text" || name == "ntext" || name == "clob") return t.kind = Kind::Text, t;
    if (name == "image" || name == "blob") return t.kind = Kind::Image, t;
    if (name == "tinyint") return t.kind = Kind::TinyInt, t;
    if (name == "smallint") return t.kind = Kind::SmallInt, t;
    if (name == "int" || name == "integer") return t.kind = Kind::Int, t;
    if (name == "bigint") return t.kind = Kind::BigInt, t;
    if (name == "real") return t.kind = Kind::Real, t;
    if (name == "float") {
        // ASE: float(p) with p below 16 is a real.
        t.kind = args[0] >= 1 && args[0] < 16 ? Kind::Real : Kind::Float;
        return t;
    }
    if (name == "double" || name == "double precision") return t.kind = Kind::Float, t;
    if (name == "bit") return t.kind = Kind::Bit, t;
    if (name == "datetime" || name == "date" || name == "time" || name == "timestamp") return t.kind = Kind::DateTime, t;
    if (name == "smalldatetime") return t.kind = Kind::SmallDateTime, t;
    if (name == "money") return t.kind = Kind::Money, t;
    if (name == "smallmoney") return t.kind = Kind::SmallMoney, t;
    // Precision defaults to 18 and scale to 0. Precision must be 1..38 and scale no larger than
    // precision, so numeric(10,12) and decimal(40) give nullopt. numeric keeps its own kind;
    // decimal and dec share Decimal.
    if (name == "numeric" || name == "decimal" || name == "dec") {
        t.kind = name == "numeric" ? Kind::Numeric : Kind::Decimal;
        const int p = args[0] < 0 ? 18 : args[0];
        const int s = args[1] < 0 ? 0 : args[1];
        if (p < 1 || p > 38 || s > p) return std::nullopt;
        t.precision = static_cast<uint8_t>(p);
        t.scale = static_cast<uint8_t>(s);
        return t;
    }
    return std::nullopt;
}

// Gives the upper-case name used in conversion error messages; "?" is returned only for a value
// outside the enumeration.
std::string TypeName(Kind kind) {
    switch (kind) {
        case Kind::Char: return "CHAR";
        case Kind::VarChar: return "VARCHAR";
        case Kind::Binary: return "BINARY";
        case Kind::VarBinary: return "VARBINARY";
        case Kind::Text: return "TEXT";
        case Kind::Image: return "IMAGE";
        case Kind::TinyInt: return "TINYINT";
        case Kind::SmallInt: return "SMALLINT";
        case Kind::Int: return "INT";
        case Kind::BigInt: return "BIGINT";
        case Kind::Real: return "REAL";
        case Kind::Float: return "FLOAT";
        case Kind::Bit: return "BIT";
        case Kind::DateTime: return "DATETIME";
        case Kind::SmallDateTime: return "SMALLDATETIME";
        case Kind::Money: return "MONEY";
        case Kind::SmallMoney: return "SMALLMONEY";
        case Kind::Numeric: return "NUMERIC";
        case Kind::Decimal: return "DECIMAL";
    }
    return "?";
}

}  // namespace sandbox::sql
