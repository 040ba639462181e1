/*
 * Emulates identity columns on SQLite. TakeIdentity strips the identity word, and that column's
 * "not null", from a create table's tokens and reports the table and column. CreateIdentityTrigger
 * then adds an after-insert trigger that sets the column to the new row's rowid when it arrives
 * NULL. The trigger's name, built from the prefix, table and column, is the only record of the
 * identity: IdentityOf reads the column back from it. ListInsertColumns uses that to give a
 * column-less insert an explicit list without the identity, so the trigger fills it.
 */
#include "sandbox/engine/Identity.h"

#include <sqlite3.h>
#include <strings.h>

#include "sandbox/engine/Messages.h"
#include "sandbox/engine/Procedures.h"
#include "sandbox/sql/Translate.h"

namespace sandbox::engine {

using sql::IsPunct;
using sql::IsWord;
using sql::TokKind;
using sql::Token;

namespace {

constexpr const char* kPrefix = "kestrel_identity$";

// Doubles each inner double quote, so a"b becomes "a""b".
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A #table's trigger lives with it in the session's temporary schema.
std::string Schema(const std::string& table) {
    return !table.empty() && table[0] == '#' ? std::string(sql::kTempSchema) + "." : std::string();
}

// Finalizes the statement on every return path, including the early ones.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// The new token keeps like's position. Text and value are both set, and spaceBefore keeps it from
// joining its neighbours.
Token Made(const Token& like, TokKind kind, const std::string& text) {
    Token t = like;
    t.kind = kind;
    t.text = t.value = text;
    t.spaceBefore = true;
    return t;
}

}  // namespace

// Returns nullopt when no parenthesised column list follows the name, or when no column is marked
// identity. A second identity column throws SyntaxError. columnStart is the first token of the
// current column definition at depth 1, and j > columnStart stops a column named identity from
// counting. The tokens are edited in place.
std::optional<IdentityColumn> TakeIdentity(std::vector<Token>& t) {
    size_t i = 2;  // after "create table"
    IdentityColumn id;
    id.table = ParseObjectName(t, i);
    if (i >= t.size() || !IsPunct(t[i], '(')) return std::nullopt;
    std::optional<IdentityColumn> found;
    int depth = 0;
    size_t columnStart = i + 1;
    for (size_t j = i; j < t.size(); ++j) {
        if (IsPunct(t[j], '(')) ++depth;
        if (IsPunct(t[j], ')')) --depth;
        if (depth == 1 && IsPunct(t[j], ',')) columnStart = j + 1;
        if (depth == 1 && IsWord(t[j], "identity") && j > columnStart) {
            if (found) throw SyntaxError(t[j].text);
            id.column = t[columnStart].value;
            found = id;
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(j));
            // The trigger fills the column after the row is in: "not null" would refuse it first.
            size_t k = columnStart;
            // d is the nesting depth within this column's definition. Only a "not null" at d == 0
            // is removed, so one inside a parenthesised check stays. The scan ends at the comma or
            // closing parenthesis that ends the column.
            for (int d = 0; k < t.size() && !(d == 0 && (IsPunct(t[k], ',') || IsPunct(t[k], ')'))); ++k) {
                if (IsPunct(t[k], '(')) ++d;
                if (IsPunct(t[k], ')')) --d;
                if (d == 0 && k + 1 < t.size() && IsWord(t[k], "not") && IsWord(t[k + 1], "null")) {
                    t.erase(t.begin() + static_cast<std::ptrdiff_t>(k), t.begin() + static_cast<std::ptrdiff_t>(k + 2));
                    // The two removed tokens lay before j, so j moves back two to stay on the same
                    // token.
                    if (k < j) j -= 2;
                    --k;
                }
            }
            // The erased identity word left its slot to the next token; stepping back makes the
            // loop's ++j look at that token.
            --j;
        }
    }
    return found;
}

void CreateIdentityTrigger(sqlite3* db, const IdentityColumn& id) {
    const std::string table = Quoted(id.table), column = Quoted(id.column);
    // The WHEN clause keeps any value the insert gave explicitly; only a NULL becomes the rowid.
    const std::string sqlText = "CREATE TRIGGER " + Schema(id.table) + Quoted(kPrefix + id.table + "$" + id.column) + " AFTER INSERT ON " +
                                table + " FOR EACH ROW WHEN NEW." + column + " IS NULL BEGIN UPDATE " + table +
                                " SET " + column + " = NEW.rowid WHERE rowid = NEW.rowid; END";
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sqlText.c_str(), nullptr, nullptr, &err);
    const std::string message = err ? err : "";
    sqlite3_free(err);
    if (rc != SQLITE_OK) throw FromSqlite(rc, message);
}

// Matches the table name case-insensitively and returns the rest of the first matching trigger's
// name after the "table$" prefix. Returns nullopt when the query cannot be prepared or no trigger
// matches.
std::optional<std::string> IdentityOf(sqlite3* db, const std::string& table) {
    Stmt st;
    const std::string q = "SELECT name FROM " + Schema(table) +
                          "sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE AND "
                          "substr(name, 1, length(?2)) = ?2";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return std::nullopt;
    sqlite3_bind_text(st.s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const std::string prefix = kPrefix + table + "$";
    sqlite3_bind_text(st.s, 2, prefix.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    return name.substr(prefix.size());
}

std::vector<Token> ListInsertColumns(sqlite3* db, const std::vector<Token>& t) {
    size_t i = 1;
    if (i < t.size() && IsWord(t[i], "into")) ++i;
    const size_t nameStart = i;
    std::string table;
    try {
        table = ParseObjectName(t, i);
    } catch (const SqlError&) {
        return t;
    }
    if (i >= t.size() || !(IsWord(t[i], "values") || IsWord(t[i], "select"))) return t;
    const auto identity = IdentityOf(db, table);
    if (!identity) return t;
    Stmt st;
    if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + Quoted(table) + ")").c_str(), -1, &st.s, nullptr) != SQLITE_OK)
        return t;
    std::vector<Token> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
    const Token& like = t[nameStart];
    out.push_back(Made(like, TokKind::Punct, "("));
    bool first = true;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
        // Leaving the identity column out of the list makes it NULL, so the trigger fills it.
        if (strcasecmp(column.c_str(), identity->c_str()) == 0) continue;
        if (!first) out.push_back(Made(like, TokKind::Punct, ","));
        first = false;
        // The text keeps the brackets and the value holds the bare name.
        out.push_back(Made(like, TokKind::Bracket, "[" + column + "]"));
        out.back().value = column;
    }
    out.push_back(Made(like, TokKind::Punct, ")"));
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
    return out;
}

}  // namespace sandbox::engine
