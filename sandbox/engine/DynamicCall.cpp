// Dynamic SQL requests: statements prepared under an id of the session, run
// with their parameters, described, and deallocated.
#include <cstdio>
#include <sqlite3.h>

#include "sandbox/engine/Dynamic.h"
#include "sandbox/engine/Executor.h"
#include "sandbox/engine/Messages.h"
#include "sandbox/sql/SelectList.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::engine {

using sql::IsPunct;
using sql::IsWord;
using sql::TokKind;

namespace {

// Finalizes the prepared statement when the scope ends, including on a throw; finalizing a null
// handle does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

SqlError NotPrepared(const std::string& id) {
    return SqlError(16004, 16, 1, "Dynamic SQL statement '" + id + "' is not prepared on this session.");
}

// Plural(1, "parameter") gives '1 parameter', and Plural(2, "parameter") gives '2 parameters'.
std::string Plural(size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

void Executor::RunDynamic(tds::DynamicRequest& req) {
    Frame f;
    try {
        switch (req.type) {
            case tds::kDynPrepare: PrepareDynamic(req, f); break;
            case tds::kDynExec: ExecuteDynamic(FindPrepared(req.id), req, f); break;
            case tds::kDynExecImmed: {
                // Parsed for this request only and never stored, so it needs no deallocation.
                const PreparedStatement p = ParseDynamic(DynamicStatementText(req.text, req.id));
                ExecuteDynamic(p, req, f);
                break;
            }
            case tds::kDynDealloc:
                // erase returns 0 when no statement is prepared under the id.
                if (S.prepared.erase(req.id) == 0) throw NotPrepared(req.id);
                DynamicAck(req.id);
                Done(f, 0, 0);
                break;
            case tds::kDynDescIn: {
                const PreparedStatement& p = FindPrepared(req.id);
                DynamicAck(req.id);
                DescribeInput(p);
                Done(f, 0, 0);
                break;
            }
            case tds::kDynDescOut: {
                const PreparedStatement& p = FindPrepared(req.id);
                // Described before the ack, so an error thrown while probing the statement is
                // reported with no ack ahead of it.
                const auto columns = DescribeOutput(p, f);
                DynamicAck(req.id);
                if (columns) R.RowFormat(*columns, S.Encode());
                Done(f, 0, 0);
                break;
            }
            default: {
                char buf[96];
                std::snprintf(buf, sizeof buf, "The sandbox does not support dynamic SQL requests of type 0x%02X.",
                              req.type);
                throw SqlError(16008, 16, 1, buf);
            }
        }
    } catch (const SqlError& e) {
        if (R.Cancelled()) throw Cancelled{};
        ReportError(e, 1, f);
    }
}

PreparedStatement& Executor::FindPrepared(const std::string& id) {
    const auto it = S.prepared.find(id);
    if (it == S.prepared.end()) throw NotPrepared(id);
    return it->second;
}

void Executor::DynamicAck(const std::string& id) {
    tds::Buffer& b = R.Token();
    tds::PutU8(b, tds::kTokDynamic);
    // The name's length goes in one byte, so ids past 255 bytes are cut. The length field counts
    // the type, status and name-length bytes plus the name: id 's1' gives 5.
    const std::string_view name = std::string_view(id).substr(0, 255);
    tds::PutU16(b, static_cast<uint16_t>(3 + name.size()));
    tds::PutU8(b, tds::kDynAck);
    tds::PutU8(b, 0);  // status
    tds::PutName8(b, name);
}

// Validates the id, parses and checks the text, then sends the ack and the parameter and row
// formats. The entry is added only after all of that succeeds, so a failed prepare leaves nothing
// under the id.
void Executor::PrepareDynamic(tds::DynamicRequest& req, Frame& f) {
    if (req.id.empty()) throw SqlError(16009, 16, 1, "A dynamic SQL statement needs an id to be prepared under.");
    if (S.prepared.count(req.id))
        throw SqlError(16005, 16, 1,
                       "Dynamic SQL statement '" + req.id + "' is already prepared on this session: deallocate it first.");
    if (S.prepared.size() >= kMaxPreparedStatements)
        throw SqlError(16007, 16, 1,
                       "A session may hold at most " + std::to_string(kMaxPreparedStatements) +
                           " prepared statements: deallocate one before preparing '" + req.id + "'.");
    PreparedStatement p = ParseDynamic(DynamicStatementText(req.text, req.id));
    // Checked as a batch is before it runs: blocks closed, if and else in place.
    for (size_t i = 0; i < p.statements.size();) i = RunUnit(p.statements, i, p.text, f, false, 0);
    const auto columns = DescribeOutput(p, f);
    DynamicAck(req.id);
    DescribeInput(p);
    if (columns) {
        try {
            R.RowFormat(*columns, S.Encode());
        } catch (const SqlError&) {
            // Too wide to describe for this client: it learns the columns when it runs the statement.
        }
    }
    S.prepared.emplace(req.id, std::move(p));
    Done(f, 0, 0);
}

void Executor::ExecuteDynamic(const PreparedStatement& p, tds::DynamicRequest& req, Frame& f) {
    // Parameters must match the markers one for one. A statement with 2 markers that is sent 3
    // values reports '... takes 2 parameters; 3 parameters were sent.'
    if (req.params.size() != p.placeholders)
        throw SqlError(16006, 16, 1,
                       "Dynamic SQL statement '" + req.id + "' takes " + Plural(p.placeholders, "parameter") + "; " +
                           Plural(req.params.size(), "parameter") + (req.params.size() == 1 ? " was" : " were") +
                           " sent.");
    f.placeholders.reserve(req.params.size());
    // The client's values are moved out of the request, and marker ?k binds to the k-th of them.
    for (tds::ClientParam& c : req.params) f.placeholders.push_back(std::move(c.value));
    DynamicAck(req.id);
    // Runs as a procedure does: DONEINPROC after each statement, DONEPROC at the end. FreeTDS
    // reads a dynamic command's results only up to its DONE: an empty row result ended by
    // the reply's final DONE would leave ct_fetch waiting for more.
    f.depth = 1;
    RunStatements(p.statements, p.text, f);
    // The closing DONEPROC carries the error bit if any statement failed, and the in-transaction
    // bit while a transaction is open.
    uint16_t done = f.failed ? tds::kDoneError : 0;
    if (!sqlite3_get_autocommit(Db())) done |= tds::kDoneInXact;
    R.Done(tds::kTokDoneProc, done, 0);
}

void Executor::DescribeInput(const PreparedStatement& p) {
    if (p.placeholders == 0) return;
    // SQLite does not type its parameters: each is described as a string, which it converts
    // where the statement compares or stores it.
    std::vector<ColumnInfo> params(p.placeholders);
    for (ColumnInfo& c : params) {
        c.type.kind = sql::Kind::VarChar;
        c.type.length = 255;
    }
    R.ParamFormat(params, S.Encode(), false);
}

std::optional<std::vector<ColumnInfo>> Executor::DescribeOutput(const PreparedStatement& p, Frame& f) {
    // Only a lone select can be described ahead of execution. Several statements, a variable
    // assignment or a select into yield no row format.
    if (p.statements.size() != 1) return std::nullopt;
    const auto& t = p.statements[0].tokens;
    if (t.empty() || !IsWord(t[0], "select")) return std::nullopt;
    if (t.size() > 2 && t[1].kind == TokKind::Variable && IsPunct(t[2], '=')) return std::nullopt;
    const std::vector<sql::Token> rewritten = sql::RewriteSelectAliases(t);
    if (sql::FindSelectInto(rewritten)) return std::nullopt;
    const std::string text = Translate(rewritten, 0, rewritten.size(), f);
    Stmt st;
    const int prc = sqlite3_prepare_v2(Db(), text.c_str(), static_cast<int>(text.size()), &st.s, nullptr);
    if (prc != SQLITE_OK) throw FromSqlite(prc, sqlite3_errmsg(Db()));
    // A statement that would write is never stepped here; a null handle means the text compiled to
    // nothing.
    if (!st.s || !sqlite3_stmt_readonly(st.s)) return std::nullopt;
    // At prepare time no values have been sent, so every ?k is left NULL.
    Bind(st.s, f);
    // One step fetches at most one row, and its result code is passed with it so DescribeColumns
    // can type the columns.
    int rc = sqlite3_step(st.s);
    // Any other step failure only means no description, unless an attention caused it.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (R.Cancelled()) throw Cancelled{};
        return std::nullopt;
    }
    return DescribeColumns(Db(), st.s, rc, R, SelectHints(rewritten, f));
}

}  // namespace sandbox::engine
