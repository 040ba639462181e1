/*
 * Opens one SQLite file as a sandbox database and prepares its connection. It sets a busy timeout
 * and plain result codes, then registers the T-SQL functions getdate, isnull, len, char_length and
 * datalength plus the exact-number functions. When session info is given it also registers
 * user_name, suser_name, db_name and host_name, which read the session's strings at each call. The
 * sandbox_procedures table is created if it is absent, and ValidName and PathFor map a database
 * name to its file under the data directory.
 */
#include "sandbox/engine/Database.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <sqlite3.h>

#include "sandbox/sql/DateTime.h"
#include "sandbox/sql/ExactNumbers.h"
#include "sandbox/sql/SqlError.h"

namespace sandbox::engine {

namespace {

// Takes one clock reading and builds the local date and time from it, with the milliseconds of
// that same reading, as canonical datetime text. It changes from call to call, so it is registered
// without the deterministic flag.
void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    sql::DateTimeParts p;
    p.year = tm.tm_year + 1900, p.month = tm.tm_mon + 1, p.day = tm.tm_mday;
    p.hour = tm.tm_hour, p.minute = tm.tm_min, p.second = tm.tm_sec;
    p.millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    const std::string s = sql::FormatCanonical(p);
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Returns the second argument only when the first is SQL NULL, so isnull(0, 5) gives 0 and
// isnull(NULL, 5) gives 5.
void IsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // ASE's len/char_length count characters; trailing blanks of char values count too.
    sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
}

// Gives the byte count of the value as SQLite holds it; NULL stays NULL rather than becoming 0.
void DataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
}

// The user data is one of the session's strings, so each call reads its value at that moment
// rather than at registration.
void SessionText(sqlite3_context* ctx, int, sqlite3_value**) {
    const auto* s = static_cast<const std::string*>(sqlite3_user_data(ctx));
    sqlite3_result_text(ctx, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
}

}  // namespace

Database::Database(const std::string& path, bool create, const SessionInfo* info) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    // On failure SQLite may still hand back a handle, which must be closed; a null handle means
    // none could be allocated.
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        const std::string msg = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw SqlError(16000, 16, 1, "Cannot open database file: " + msg);
    }
    // Waits up to 5000 ms on a lock held by another connection before a statement reports busy.
    sqlite3_busy_timeout(FDb, 5000);
    // With extended codes off, SQLite reports only primary result codes on this connection.
    sqlite3_extended_result_codes(FDb, 0);
    sqlite3_create_function(FDb, "getdate", 0, SQLITE_UTF8, nullptr, GetDate, nullptr, nullptr);
    sqlite3_create_function(FDb, "isnull", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, IsNull, nullptr, nullptr);
    sqlite3_create_function(FDb, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Len, nullptr, nullptr);
    sqlite3_create_function(FDb, "char_length", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Len, nullptr, nullptr);
    sqlite3_create_function(FDb, "datalength", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DataLength, nullptr,
                            nullptr);
    sql::RegisterExactNumbers(FDb);
    if (info) {
        // The strings live in the session, which outlives its databases.
        auto* user = const_cast<std::string*>(&info->userName);
        auto* db = const_cast<std::string*>(&info->dbName);
        auto* host = const_cast<std::string*>(&info->hostName);
        sqlite3_create_function(FDb, "user_name", 0, SQLITE_UTF8, user, SessionText, nullptr, nullptr);
        sqlite3_create_function(FDb, "suser_name", 0, SQLITE_UTF8, user, SessionText, nullptr, nullptr);
        sqlite3_create_function(FDb, "db_name", 0, SQLITE_UTF8, db, SessionText, nullptr, nullptr);
        sqlite3_create_function(FDb, "host_name", 0, SQLITE_UTF8, host, SessionText, nullptr, nullptr);
    }
    try {
        // WAL is requested only for a new file, since the mode persists in the file for later
        // opens. A failure here must close the handle itself, because no destructor runs for a
        // constructor that throws.
        if (create) Exec("PRAGMA journal_mode=WAL");
        // Procedure names are unique without regard to case.
        Exec("CREATE TABLE IF NOT EXISTS sandbox_procedures ("
             "name TEXT PRIMARY KEY COLLATE NOCASE, params TEXT NOT NULL, body TEXT NOT NULL)");
    } catch (...) {
        sqlite3_close(FDb);
        FDb = nullptr;
        throw;
    }
}

Database::~Database() { sqlite3_close_v2(FDb); }

void Database::Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqlError(16000, 16, 1, msg);
    }
}

bool Database::ValidName(const std::string& name) {
    // Accepts 1 to 30 characters: first a letter or underscore, the rest letters, digits or
    // underscores. 'sales_2' passes, while '2sales' and 'my-db' do not, so a valid name never
    // holds a slash or a dot.
    if (name.empty() || name.size() > 30 || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Does no checking of its own; callers test ValidName first. For example, 'pubs' under '/data'
// gives '/data/pubs.db'.
std::string Database::PathFor(const std::string& dataDir, const std::string& name) {
    return dataDir + "/" + name + ".db";
}

}  // namespace sandbox::engine
