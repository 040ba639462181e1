// What one client session carries between requests: its database, its SET
// options, its prepared statements and the values behind @@rowcount, @@error
// and @@trancount.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "sandbox/engine/Database.h"
#include "sandbox/engine/Dynamic.h"
#include "sandbox/sql/DateTime.h"
#include "sandbox/tds/Encode.h"

namespace sandbox::engine {

struct ServerSettings {
    std::string dataDir;
    std::string password;
    std::string serverName = "SANDBOX";
    std::string defaultDatabase = "master";
    int loginTimeoutMs = 30000;   // the whole login, not each read
    size_t maxConnections = 64;
    int sendTimeoutMs = 30000;    // for the client to make room for one reply packet
};

constexpr uint32_t kDefaultTextSize = 32768;

struct SessionState {
    const ServerSettings* settings = nullptr;
    int spid = 0;
    SessionInfo info;
    std::unique_ptr<Database> db;
    std::string tempUri;  // the in-memory database of the session's #tables
    sql::DateOrder dateOrder = sql::DateOrder::MDY;
    uint32_t textSize = kDefaultTextSize;
    int64_t rowCountLimit = 0;  // set rowcount
    bool noCount = false;
    bool quotedIdentifier = false;
    int dateFirst = 7;
    bool chained = false;      // a data statement outside a transaction begins one
    bool noExec = false;       // statements are compiled, not run
    bool parseOnly = false;    // statements are read, not compiled or run
    bool closeOnEndTran = false;
    // SQLite compares with NULL the ANSI way and gives NULL for a division by
    // zero without a word: the only settings the sandbox can keep.
    bool ansiNull = true;
    bool arithIgnore = true;
    bool arithAbort = false;
    int64_t lastRowCount = 0;
    int lastError = 0;
    int tranCount = 0;
    std::map<std::string, PreparedStatement> prepared;  // by id, case as sent

    tds::EncodeContext Encode() const { return tds::EncodeContext{dateOrder, textSize}; }
};

}  // namespace sandbox::engine
