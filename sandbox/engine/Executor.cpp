/*
 * Runs T-SQL batches, RPC calls and dynamic statements for one session against its SQLite
 * connection. A batch is split into statements, checked whole by a first RunUnit pass that runs
 * nothing, then run by a second pass. RunUnit walks if, while, begin/end, break and continue
 * recursively, and RunStatement sends each plain statement to its handler. Translate turns token
 * spans into SQLite text and fills in @@ globals, and Bind supplies @variables and numbered ?
 * markers from the Frame. The Frame also carries the flags that stop or skip later statements,
 * while session state in S (connection, counters, options) is shared by every handler, and each
 * result ends in a DONE token.
 */
#include "sandbox/engine/Executor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include "sandbox/engine/Identity.h"
#include "sandbox/engine/Messages.h"
#include "sandbox/engine/Nesting.h"
#include "sandbox/engine/Procedures.h"
#include "sandbox/engine/ResultSet.h"
#include "sandbox/engine/SystemTables.h"
#include "sandbox/sql/ExactNumbers.h"
#include "sandbox/sql/SelectList.h"
#include "sandbox/sql/Translate.h"
#include "sandbox/sql/TypeCheck.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::engine {

using sql::IsPunct;
using sql::IsWord;
using sql::TokKind;
using sql::Token;

namespace {

// Finalizes on scope exit, so every early throw releases the statement.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// True when the token is a word matching any of the given ones, as IsWord decides.
bool OneOf(const Token& t, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (IsWord(t, w)) return true;
    return false;
}

// Words that end the select list of "select @x = ..., @y = ...".
bool EndsSelectList(const Token& t) {
    return OneOf(t, {"from", "where", "group", "having", "order", "limit", "union", "intersect", "except"});
}

}  // namespace

// Compares without case, so 'MyVar' and 'myvar' are the same key in a container ordered by this.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Returns the handle of whichever database the session uses now; it changes after a use.
sqlite3* Executor::Db() const { return S.db->Handle(); }

void Executor::RunBatch(std::string_view text, Variables params) {
    Frame f;
    f.vars = std::move(params);
    std::vector<sql::Statement> stmts;
    try {
        stmts = SplitChecked(text);
    } catch (const SqlError& e) {
        ReportError(e, 1, f);
        return;
    }
    RunStatements(stmts, text, f);
}

void Executor::RunRpc(const std::string& name, std::vector<CallArg> args) {
    Frame f;
    try {
        CallProcedure(name, args, f);
    } catch (const SqlError& e) {
        if (R.Cancelled()) throw Cancelled{};
        ReportError(e, 1, f);
    }
}

namespace {

bool Alone(const sql::Statement& s, std::string_view word) { return s.tokens.size() == 1 && IsWord(s.tokens[0], word); }

// Blocks and if/else inside each other: deeper would only exhaust the stack.
constexpr int kMaxBlockDepth = 64;

}  // namespace

void Executor::RunStatements(const std::vector<sql::Statement>& stmts, std::string_view source, Frame& f) {
    // The whole batch's if/else and begin/end are checked before anything runs, as the server parses first.
    try {
        for (size_t i = 0; i < stmts.size();) i = RunUnit(stmts, i, source, f, false, 0);
    } catch (const SqlError& e) {
        ReportError(e, stmts.empty() ? 1 : stmts.front().line, f);
        return;
    }
    for (size_t i = 0; i < stmts.size();) i = RunUnit(stmts, i, source, f, true, 0);
}

size_t Executor::RunUnit(const std::vector<sql::Statement>& stmts, size_t i, std::string_view source, Frame& f, bool run,
                         int depth, int loops) {
    const sql::Statement& s = stmts[i];
    // Any of these flags turns the rest into a walk that only checks structure and finds where
    // each unit ends. That happens after a return or an aborting error, and inside a loop body
    // after break or continue.
    run = run && !f.returned && !f.stopped && !f.breaking && !f.continuing;
    // Depth counts nested if, while and begin. The limit is also hit in the checking pass, where
    // it aborts the batch before anything runs.
    if (depth > kMaxBlockDepth) {
        SqlError e(191, 15, 1,
                   "Some part of your SQL statement is nested too deeply: more than " + std::to_string(kMaxBlockDepth) +
                       " levels of if, while and begin ... end. Rewrite the query or break it up into smaller queries.");
        e.AbortsBatch = true;
        throw e;
    }
    // An else or end reached here has no if or begin to belong to.
    if (Alone(s, "else") || Alone(s, "end")) throw SyntaxError(s.tokens[0].text);
    if (IsWord(s.tokens[0], "if")) {
        if (s.tokens.size() < 2 || i + 1 >= stmts.size()) throw SyntaxError(s.tokens.back().text);
        bool holds = false;
        // The condition is evaluated only when running. If it fails, run becomes false, so neither
        // branch executes, yet both are still walked to find where the if ends.
        if (run) {
            const auto c = Condition(s, f);
            holds = c.value_or(false);
            run = c.has_value();
        }
        size_t next = RunUnit(stmts, i + 1, source, f, run && holds, depth + 1, loops);
        // The else, if present, starts right after the then-branch, which may itself be a whole
        // begin ... end block.
        if (next < stmts.size() && Alone(stmts[next], "else")) {
            if (next + 1 >= stmts.size()) throw SyntaxError("else");
            next = RunUnit(stmts, next + 1, source, f, run && !holds, depth + 1, loops);
        }
        return next;
    }
    if (IsWord(s.tokens[0], "while")) {
        if (s.tokens.size() < 2 || i + 1 >= stmts.size()) throw SyntaxError(s.tokens.back().text);
        // Where the loop ends, and its body checked, before it runs.
        const size_t next = RunUnit(stmts, i + 1, source, f, false, depth + 1, loops + 1);
        if (run && (S.noExec || S.parseOnly)) {
            // Nothing runs, so the condition would never change: the body is compiled once.
            RunUnit(stmts, i + 1, source, f, true, depth + 1, loops + 1);
            // A break or continue from that single compile must not carry over to the statements
            // after the loop.
            f.breaking = f.continuing = false;
            return next;
        }
        while (run) {
            // Every turn looks for an attention and sends what is ready, so that an endless
            // loop can be cancelled, ends with its client and never piles up its reply.
            R.Checkpoint();
            R.ThrowIfCancelled();
            // A condition that errors, is false or is NULL ends the loop.
            const auto c = Condition(s, f);
            if (!c || !*c) break;
            RunUnit(stmts, i + 1, source, f, true, depth + 1, loops + 1);
            // A continue only skips the rest of this turn.
            f.continuing = false;
            if (f.breaking) {
                f.breaking = false;
                break;
            }
            // A return or an aborting error leaves the loop, and through the flags the rest of the
            // batch or procedure as well.
            if (f.returned || f.stopped) break;
        }
        return next;
    }
    if (Alone(s, "break") || Alone(s, "continue")) {
        // loops counts the enclosing while bodies. Outside any of them, break and continue fail
        // already in the checking pass, so the batch never starts.
        if (loops == 0) {
            SqlError e(IsWord(s.tokens[0], "break") ? 135 : 136, 15, 1,
                       "Cannot use a " + std::string(IsWord(s.tokens[0], "break") ? "BREAK" : "CONTINUE") +
                           " statement outside the scope of a WHILE statement.");
            e.AbortsBatch = true;
            throw e;
        }
        // Only a flag is set; enclosing units see it through run and execute nothing until the
        // loop clears it.
        if (run) (IsWord(s.tokens[0], "break") ? f.breaking : f.continuing) = true;
        return i + 1;
    }
    if (Alone(s, "begin")) {
        size_t j = i + 1;
        while (j < stmts.size() && !Alone(stmts[j], "end")) j = RunUnit(stmts, j, source, f, run, depth + 1, loops);
        if (j >= stmts.size()) throw SyntaxError("begin");
        return j + 1;
    }
    // In the checking pass, plain statements are passed over without looking inside them.
    if (!run) return i + 1;
    R.ThrowIfCancelled();
    try {
        RunStatement(s, source, f);
    } catch (const SqlError& e) {
        // An interrupted SQLite step reports an error; the attention is what happened.
        if (R.Cancelled()) throw Cancelled{};
        ReportError(e, s.line, f);
        // An aborting error stops everything after it; other errors let the batch go on.
        if (e.AbortsBatch) f.stopped = true;
    }
    return i + 1;
}

std::optional<bool> Executor::Condition(const sql::Statement& s, Frame& f) {
    try {
        R.ThrowIfCancelled();
        const sql::Value v = Evaluate(s.tokens, 1, s.tokens.size(), f);
        // Only a nonzero integer or real counts as true. NULL, text and blobs count as false, so
        // 'if null' and 'if 'abc'' take the else branch.
        return (v.type == sql::VType::Int && v.i != 0) || (v.type == sql::VType::Real && v.d != 0);
    } catch (const SqlError& e) {
        if (R.Cancelled()) throw Cancelled{};
        ReportError(e, s.line, f);
        if (e.AbortsBatch) f.stopped = true;
        return std::nullopt;
    }
}

// Sends the message and a DONE and records the number for @@error; the line is where the failing
// statement began.
void Executor::ReportError(const SqlError& e, int line, Frame& f) {
    R.Message(ServerMessage{e.Number, e.Severity, e.State, e.Text, f.procName, line});
    // Severity 10 and below is informational: the message goes out with a plain DONE and does not
    // mark the frame failed.
    const bool error = e.Severity > 10;
    Done(f, error ? tds::kDoneError : 0, 0);
    if (error) f.failed = true;
    S.lastError = e.Number;
    if (S.tranCount > 0 && sqlite3_get_autocommit(Db())) S.tranCount = 0;  // SQLite rolled back
}

void Executor::Done(const Frame& f, uint16_t status, int64_t count) {
    if (!sqlite3_get_autocommit(Db())) status |= tds::kDoneInXact;
    // The count field is 32-bit, so 3,000,000,000 rows are reported as 2147483647.
    const int32_t c = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
    // Inside a procedure or dynamic statement (depth above 0), the token is DONEINPROC.
    R.Done(f.depth == 0 ? tds::kTokDone : tds::kTokDoneInProc, status, c);
}

void Executor::RunStatement(const sql::Statement& s, std::string_view source, Frame& f) {
    const auto& t = s.tokens;
    if (t.empty()) return;
    const Token& k = t[0];
    const bool second = t.size() > 1;
    // 'select @x = ...' is an assignment, not a result set. It is handled before the noexec and
    // parseonly checks, so it runs under them too.
    if (IsWord(k, "select") && t.size() > 2 && t[1].kind == TokKind::Variable && IsPunct(t[2], '='))
        return RunAssign(s, f);
    if (IsWord(k, "set")) {
        // set @var is skipped under noexec and parseonly, while every other set statement still
        // reaches RunSet there.
        if (second && t[1].kind == TokKind::Variable) {
            if (S.noExec || S.parseOnly) return;
            return RunSetVariable(s, f);
        }
        return RunSet(s, f);
    }
    if (S.parseOnly) return;
    if (S.noExec) return CompileOnly(s, f);
    // In chained mode, the first select, insert, update or delete outside a transaction opens one.
    // A count left above zero after SQLite rolled back on its own is reset first.
    if (S.chained && OneOf(k, {"select", "insert", "update", "delete"})) {
        if (S.tranCount > 0 && sqlite3_get_autocommit(Db())) S.tranCount = 0;
        if (S.tranCount == 0) {
            S.db->Exec("BEGIN");
            S.tranCount = 1;
        }
    }
    if (IsWord(k, "print")) return RunPrint(s, f);
    if (IsWord(k, "raiserror")) return RunRaiserror(s, f);
    if (IsWord(k, "use")) return RunUse(s, f);
    if (IsWord(k, "waitfor")) return RunWaitFor(s, f);
    if (IsWord(k, "declare")) return RunDeclare(s, f);
    if (IsWord(k, "return")) return RunReturn(s, f);
    if (IsWord(k, "exec") || IsWord(k, "execute")) return RunExec(s, f);
    if (OneOf(k, {"begin", "commit", "rollback", "save"})) return RunTransaction(s, f);
    if (IsWord(k, "create") && second && OneOf(t[1], {"proc", "procedure"})) return RunCreateProcedure(s, source, f);
    if (IsWord(k, "create") && second && IsWord(t[1], "database")) return RunCreateDatabase(s, f);
    if (IsWord(k, "drop") && second && OneOf(t[1], {"proc", "procedure"})) return RunDropProcedure(s, f);
    if (IsWord(k, "truncate") && second && IsWord(t[1], "table")) {
        size_t i = 2;
        // Runs as a plain delete, and no row count is reported for it.
        return RunSql("DELETE FROM " + Translate(t, i, t.size(), f), f, false);
    }
    if (IsWord(k, "drop") && second && IsWord(t[1], "database")) return RunDropDatabase(s, f);
    const bool dml = OneOf(k, {"insert", "update", "delete", "replace", "with"});
    std::string text;
    if (OneOf(k, {"create", "alter"})) {
        std::vector<Token> create = t;
        // The identity column is taken out of the definition, and its trigger is created only once
        // the table exists.
        const auto identity = IsWord(k, "create") && second && IsWord(t[1], "table") ? TakeIdentity(create)
                                                                                    : std::nullopt;
        // Types are checked before translation, so an unknown type fails before anything reaches
        // SQLite.
        sql::CheckColumnTypes(create);
        const auto marked = sql::MarkExactColumns(sql::RewriteSelectAliases(create));
        text = Translate(marked, 0, marked.size(), f);
        RunSql(text, f, false);
        if (identity) CreateIdentityTrigger(Db(), *identity);
        return;
    }
    std::vector<Token> rewritten = sql::RewriteSelectAliases(t);
    if (IsWord(k, "insert")) rewritten = ListInsertColumns(Db(), rewritten);
    // select ... into creates a table, so it is handled apart from a plain select.
    if (const auto into = sql::FindSelectInto(rewritten)) return RunSelectInto(rewritten, *into, f);
    text = Translate(rewritten, 0, rewritten.size(), f);
    // Changes are counted only for data-modifying statements, and only a select gets column hints.
    RunSql(text, f, dml, IsWord(k, "select") ? SelectHints(rewritten, f) : std::vector<ColumnHint>{});
}

void Executor::CompileOnly(const sql::Statement& s, Frame& f) {
    const auto& t = s.tokens;
    const Token& k = t[0];
    // Only what goes to SQLite as it stands can be compiled; the sandbox's own statements are read only.
    if (!OneOf(k, {"select", "insert", "update", "delete", "create", "alter", "drop"})) return;
    if (IsWord(k, "select") && t.size() > 2 && t[1].kind == TokKind::Variable && IsPunct(t[2], '=')) return;
    if (OneOf(k, {"create", "drop"}) && t.size() > 1 && OneOf(t[1], {"proc", "procedure", "database"})) return;
    if (OneOf(k, {"create", "alter"})) sql::CheckColumnTypes(t);
    const std::string text = Translate(t, 0, t.size(), f);
    Stmt st;
    const int rc = sqlite3_prepare_v2(Db(), text.c_str(), static_cast<int>(text.size()), &st.s, nullptr);
    // The statement is only prepared, never stepped, so a syntax or schema error surfaces while
    // nothing changes.
    if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
}

// Returns one hint per select-list item, or none at all when the list cannot be lined up item for
// item with the result columns.
std::vector<ColumnHint> Executor::SelectHints(const std::vector<Token>& t, Frame& f) {
    size_t i = 1;
    // Skips distinct or all, then 'top N'.
    if (i < t.size() && (IsWord(t[i], "distinct") || IsWord(t[i], "all"))) ++i;
    if (i + 1 < t.size() && IsWord(t[i], "top") && t[i + 1].kind == TokKind::Number) i += 2;
    std::vector<ColumnHint> hints;
    int depth = 0;
    size_t start = i;
    for (size_t j = i; j <= t.size(); ++j) {
        // An item ends at a depth-0 comma, at a depth-0 clause keyword or into, or at the end of
        // the tokens.
        const bool end = j == t.size() || (depth == 0 && (EndsSelectList(t[j]) || IsWord(t[j], "into")));
        if (j < t.size() && IsPunct(t[j], '(')) ++depth;
        if (j < t.size() && IsPunct(t[j], ')')) --depth;
        if (!end && !(depth == 0 && IsPunct(t[j], ','))) continue;
        const size_t a = start, b = j;
        // An empty item, as in 'select , x', gives up on hints entirely.
        if (a >= b) return {};
        // "*" and "t.*" stand for several columns: the list no longer lines up.
        if (IsPunct(t[b - 1], '*') && (b - a == 1 || IsPunct(t[b - 2], '.'))) return {};
        ColumnHint h;
        h.expressionText = Translate(t, a, b, f);
        // A trailing 'as alias' is left out of the type check. For 'convert(money, x) as m', the
        // expression is the six tokens before 'as'.
        const size_t exprEnd = b - a >= 3 && IsWord(t[b - 2], "as") ? b - 2 : b;
        try {
            // A lone variable takes its declared type, if it has one.
            if (exprEnd - a == 1 && t[a].kind == TokKind::Variable) {
                const auto it = f.vars.find(t[a].text);
                if (it != f.vars.end()) h.type = it->second.type;
            } else if (t[exprEnd - 1].kind == TokKind::Number &&
                       (exprEnd - a == 1 || (exprEnd - a == 2 && IsPunct(t[a], '-')))) {
                // A literal sent as text to keep its digits is still a number.
                h.type = sql::ExactLiteralType(t[exprEnd - 1].text);
            } else if (exprEnd - a >= 6 && IsPunct(t[a + 1], '(') && IsPunct(t[exprEnd - 1], ')')) {
                size_t k = a + 2;
                if (IsWord(t[a], "convert")) {
                    h.type = ParseTypeTokens(t, k, exprEnd);
                } else if (IsWord(t[a], "cast")) {
                    size_t as = exprEnd;
                    int d = 0;
                    for (size_t m = a + 2; m + 1 < exprEnd; ++m) {
                        if (IsPunct(t[m], '(')) ++d;
                        if (IsPunct(t[m], ')')) --d;
                        // The last depth-0 'as' wins and inner parentheses are skipped, so 'cast(x
                        // as int)' finds the 'as' before int.
                        if (d == 0 && IsWord(t[m], "as")) as = m;
                    }
                    if (as < exprEnd) {
                        k = as + 1;
                        // The type runs from after 'as' up to the closing parenthesis.
                        h.type = ParseTypeTokens(t, k, exprEnd - 1);
                    }
                }
            }
        } catch (const SqlError&) {
            h.type.reset();  // not a type the sandbox maps: typed by value
        }
        hints.push_back(std::move(h));
        if (end) break;
        start = j + 1;
    }
    return hints;
}

std::string Executor::Translate(const std::vector<Token>& t, size_t from, size_t to, Frame& f) {
    sql::TranslateContext ctx;
    ctx.dateOrder = S.dateOrder;
    ctx.quotedIdentifiers = S.quotedIdentifier;
    // @@ names are resolved during translation, against this frame for @@nestlevel.
    ctx.global = [this, &f](const std::string& name) { return Global(name, f); };
    return sql::Translate(t, from, to, ctx);
}

// Returns SQL literal text, not a value: strings come back quoted and numbers as digits. An
// unknown global is reported as an undeclared variable.
std::string Executor::Global(const std::string& name, const Frame& f) {
    auto num = [](int64_t v) { return std::to_string(v); };
    if (name == "@@spid") return num(S.spid);
    if (name == "@@version")
        return sql::QuoteString("kestrel-sandbox/1.0/SQLite " + std::string(sqlite3_libversion()) +
                                "/development and test server, not a production database");
    if (name == "@@servername") return sql::QuoteString(S.settings->serverName);
    if (name == "@@textsize") return num(S.textSize);
    if (name == "@@rowcount") return num(S.lastRowCount);
    if (name == "@@error") return num(S.lastError);
    if (name == "@@trancount") return num(S.tranCount);
    // Gives 0 inside a transaction and 1 outside one.
    if (name == "@@transtate") return num(S.tranCount > 0 ? 0 : 1);
    if (name == "@@identity") return num(sqlite3_last_insert_rowid(Db()));
    if (name == "@@language") return "'us_english'";
    if (name == "@@datefirst") return num(S.dateFirst);
    if (name == "@@nestlevel") return num(f.depth);
    if (name == "@@max_connections") return "64";
    if (name == "@@isolation") return "1";
    if (name == "@@sqlstatus") return "0";
    if (name == "@@maxcharlen" || name == "@@ncharsize") return "1";
    if (name == "@@client_csname") return "'iso_1'";
    if (name == "@@procid") return "0";
    throw MustDeclare(name);
}

void Executor::Bind(sqlite3_stmt* stmt, Frame& f) {
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        if (name && name[0] == '?') {
            // A dynamic statement's numbered placeholder.
            const long k = std::strtol(name + 1, nullptr, 10);
            // A marker past the values sent, such as ?3 with two values, stays NULL.
            if (k >= 1 && static_cast<size_t>(k) <= f.placeholders.size())
                sql::BindValue(stmt, i, f.placeholders[static_cast<size_t>(k - 1)]);
            continue;
        }
        if (!name || name[0] != '@') continue;  // SQLite's own ? and :x stay NULL
        const auto it = f.vars.find(name);
        // An @name with no declaration in this frame fails the statement.
        if (it == f.vars.end()) throw MustDeclare(name);
        sql::BindValue(stmt, i, it->second.value);
    }
}

void Executor::RunSql(const std::string& sqlText, Frame& f, bool countChanges, const std::vector<ColumnHint>& hints) {
    Stmt st;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(Db(), sqlText.c_str(), static_cast<int>(sqlText.size()), &st.s, &tail);
    if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    if (!st.s) return;  // only a comment
    Bind(st.s, f);
    rc = sqlite3_step(st.s);
    // A statement with columns streams its rows even if it also modifies data, and reports its row
    // count unless nocount is on.
    if (sqlite3_column_count(st.s) > 0) {
        const int64_t rows = StreamRows(Db(), st.s, rc, R, S.Encode(), S.rowCountLimit, hints);
        S.lastRowCount = rows;
        S.lastError = 0;
        Done(f, S.noCount ? 0 : tds::kDoneCount, rows);
        return;
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    // Changes are read only when countChanges is set; otherwise the count is 0.
    const int64_t count = countChanges ? sqlite3_changes(Db()) : 0;
    S.lastRowCount = count;
    S.lastError = 0;
    Done(f, countChanges && !S.noCount ? tds::kDoneCount : 0, count);
}

// Handles select ... into. It builds a 'create table' from the select's columns, then fills the
// table with insert ... select inside one savepoint.
void Executor::RunSelectInto(const std::vector<Token>& t, size_t into, Frame& f) {
    size_t i = into + 1;
    // i moves past the table name as ParseObjectName reads it, which may be qualified.
    ParseObjectName(t, i);
    std::string written;  // the new table's name as the batch spells it
    for (size_t k = into + 1; k < i; ++k) written += t[k].text;
    const std::string table = Translate(t, into + 1, i, f);
    // The query is the statement with 'into name' cut out: 'select a into t2 from t' becomes
    // 'select a from t'.
    std::vector<Token> query(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(into));
    query.insert(query.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
    const std::string select = Translate(query, 0, query.size(), f);
    // The new table's columns take the select list's names and, where a column is copied as it
    // stands, its declared type (money and numeric keep their digits); expressions get none.
    std::string ddl = "create table " + written + " (";
    {
        Stmt probe;
        const int rc = sqlite3_prepare_v2(Db(), select.c_str(), static_cast<int>(select.size()), &probe.s, nullptr);
        if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
        for (int c = 0; c < sqlite3_column_count(probe.s); ++c) {
            const std::string name = sqlite3_column_name(probe.s, c);
            // Names are bracketed in the DDL, so a name that itself contains a bracket cannot be
            // written there.
            if (name.find_first_of("[]") != std::string::npos) throw SyntaxError(name);
            const char* declared = sqlite3_column_decltype(probe.s, c);
            std::string type = declared ? declared : "";
            // An exact column is stored as "<name> text[(p, s)]": the type as written is the name and the rest.
            const size_t marked = type.find(" text");
            // 'money text' becomes 'money' and 'numeric text(10, 2)' becomes 'numeric(10, 2)'; '
            // text' followed by anything else stays.
            if (marked != std::string::npos && (marked + 5 == type.size() || type[marked + 5] == '('))
                type.erase(marked, 5);
            ddl += (c ? ", [" : "[") + name + "] " + type;
        }
    }
    ddl += ")";
    // The DDL is split again so it goes through the same exact-column marking as a create table
    // from a batch.
    const auto parsed = sql::SplitBatch(ddl);
    if (parsed.size() != 1) throw SyntaxError(written);
    const auto marked = sql::MarkExactColumns(parsed[0].tokens);
    // Created and filled together, or neither.
    S.db->Exec("SAVEPOINT kestrel_select_into");
    int64_t rows = 0;
    try {
        const std::string create = Translate(marked, 0, marked.size(), f);
        char* err = nullptr;
        if (const int rc = sqlite3_exec(Db(), create.c_str(), nullptr, nullptr, &err); rc != SQLITE_OK) {
            const std::string message = err ? err : "";
            sqlite3_free(err);
            throw FromSqlite(rc, message);
        }
        const std::string fill = "INSERT INTO " + table + " " + select;
        Stmt st;
        int rc = sqlite3_prepare_v2(Db(), fill.c_str(), static_cast<int>(fill.size()), &st.s, nullptr);
        if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
        Bind(st.s, f);
        if ((rc = sqlite3_step(st.s)) != SQLITE_DONE) throw FromSqlite(rc, sqlite3_errmsg(Db()));
        rows = sqlite3_changes(Db());
        S.db->Exec("RELEASE kestrel_select_into");
    } catch (...) {
        // Undoes the create as well as any partial fill, and releases the savepoint so no nesting
        // is left behind.
        sqlite3_exec(Db(), "ROLLBACK TO kestrel_select_into; RELEASE kestrel_select_into", nullptr, nullptr, nullptr);
        throw;
    }
    // ASE reports the rows copied.
    S.lastRowCount = rows;
    S.lastError = 0;
    Done(f, S.noCount ? 0 : tds::kDoneCount, rows);
}

sql::Value Executor::Evaluate(const std::vector<Token>& t, size_t from, size_t to, Frame& f) {
    // An empty expression is a syntax error at the token where it should have started.
    if (from >= to) throw SyntaxError(from < t.size() ? t[from].text : "end of input");
    const std::string sqlText = "SELECT " + Translate(t, from, to, f);
    Stmt st;
    int rc = sqlite3_prepare_v2(Db(), sqlText.c_str(), static_cast<int>(sqlText.size()), &st.s, nullptr);
    if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    Bind(st.s, f);
    rc = sqlite3_step(st.s);
    // Takes the first column of the first row; a select that yields no row gives a
    // default-constructed value.
    if (rc == SQLITE_ROW) return sql::Value::From(sql::ValueView::FromColumn(st.s, 0));
    if (rc != SQLITE_DONE) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    return {};
}

void Executor::Assign(Frame& f, const std::string& name, const sql::Value& v) {
    const auto it = f.vars.find(name);
    if (it == f.vars.end()) throw MustDeclare(name);
    // A declared type converts the value as Coerce does; a variable without one keeps the value as
    // given.
    it->second.value = it->second.type ? Coerce(v, *it->second.type, S.dateOrder) : v;
}

// Handles 'select @a = e1, @b = e2 from ...'. Every item must assign, and the expressions run as
// one SQLite select with the rest of the statement appended.
void Executor::RunAssign(const sql::Statement& s, Frame& f) {
    const auto& t = s.tokens;
    struct Item {
        std::string name;
        size_t from, to;
    };
    std::vector<Item> items;
    size_t i = 1;
    for (;;) {
        // A plain column mixed in, as in 'select @a = 1, b', fails with 141.
        if (i + 1 >= t.size() || t[i].kind != TokKind::Variable || !IsPunct(t[i + 1], '='))
            throw SqlError(141, 15, 1,
                           "A SELECT statement that assigns a value to a variable must not be combined with "
                           "data-retrieval operations.");
        Item item{t[i].text, i + 2, i + 2};
        int depth = 0;
        size_t j = i + 2;
        for (; j < t.size(); ++j) {
            if (IsPunct(t[j], '(')) ++depth;
            if (IsPunct(t[j], ')')) --depth;
            // Each expression runs to a depth-0 comma or clause keyword.
            if (depth == 0 && (IsPunct(t[j], ',') || EndsSelectList(t[j]))) break;
        }
        item.to = j;
        if (item.from == item.to) throw SyntaxError("=");
        // Undeclared variables fail before anything runs.
        if (f.vars.find(item.name) == f.vars.end()) throw MustDeclare(item.name);
        items.push_back(item);
        i = j;
        if (i < t.size() && IsPunct(t[i], ',')) {
            ++i;
            continue;
        }
        break;
    }
    std::string sqlText = "SELECT ";
    for (size_t k = 0; k < items.size(); ++k) {
        if (k) sqlText += ", ";
        sqlText += Translate(t, items[k].from, items[k].to, f);
    }
    if (i < t.size()) sqlText += " " + Translate(t, i, t.size(), f);
    Stmt st;
    int rc = sqlite3_prepare_v2(Db(), sqlText.c_str(), static_cast<int>(sqlText.size()), &st.s, nullptr);
    if (rc != SQLITE_OK) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    Bind(st.s, f);
    std::vector<sql::Value> last(items.size());
    int64_t rows = 0;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        for (size_t k = 0; k < items.size(); ++k)
            last[k] = sql::Value::From(sql::ValueView::FromColumn(st.s, static_cast<int>(k)));
        // A long assignment looks for an attention every 256 rows.
        if (++rows % 256 == 0) R.ThrowIfCancelled();
    }
    if (rc != SQLITE_DONE) throw FromSqlite(rc, sqlite3_errmsg(Db()));
    // No row leaves the variables as they were, as in ASE.
    if (rows > 0)
        for (size_t k = 0; k < items.size(); ++k) Assign(f, items[k].name, last[k]);
    // The count is the rows read: with three rows, @a keeps the third row's value and 3 is
    // reported.
    S.lastRowCount = rows;
    S.lastError = 0;
    Done(f, S.noCount ? 0 : tds::kDoneCount, rows);
}

void Executor::RunSetVariable(const sql::Statement& s, Frame& f) {
    const auto& t = s.tokens;
    // Needs '@x = expr' with an expression of at least one token.
    if (t.size() < 4 || !IsPunct(t[2], '=')) throw SyntaxError(t.size() > 2 ? t[2].text : t[1].text);
    Assign(f, t[1].text, Evaluate(t, 3, t.size(), f));
    // A set counts as one row for @@rowcount.
    S.lastRowCount = 1;
    S.lastError = 0;
    Done(f, 0, 0);
}

sql::Value Executor::Coerce(const sql::Value& v, const sql::ColumnType& type, sql::DateOrder order) {
    using sql::Kind;
    using sql::VType;
    // NULL is kept whatever the target type.
    if (v.type == VType::Null) return v;
    switch (type.kind) {
        case Kind::TinyInt:
        case Kind::SmallInt:
        case Kind::Int:
        case Kind::BigInt:
        case Kind::Bit:
            // Real to integer truncates toward zero, so 2.9 becomes 2.
            if (v.type == VType::Real) return sql::Value::Int(static_cast<int64_t>(v.d));
            if (v.type == VType::Text) {
                errno = 0;
                char* end = nullptr;
                const long long n = std::strtoll(v.bytes.c_str(), &end, 10);
                // The whole text must be a base-10 integer in range: '42' becomes 42, while
                // '42abc' or '' stay as they are. For bit, any nonzero number becomes 1.
                if (end && *end == 0 && !v.bytes.empty() && errno == 0) return sql::Value::Int(type.kind == Kind::Bit ? n != 0 : n);
            }
            // An integer 5 assigned to a bit becomes 1.
            if (type.kind == Kind::Bit && v.type == VType::Int) return sql::Value::Int(v.i != 0);
            return v;
        case Kind::Real:
        case Kind::Float:
            if (v.type == VType::Int) return sql::Value::Real(static_cast<double>(v.i));
            if (v.type == VType::Text) {
                char* end = nullptr;
                const double d = std::strtod(v.bytes.c_str(), &end);
                // Text becomes a real only when strtod consumes all of it.
                if (end && *end == 0 && !v.bytes.empty()) return sql::Value::Real(d);
            }
            return v;
        case Kind::DateTime:
        case Kind::SmallDateTime:
            if (v.type == VType::Text) {
                // Text readable as a date under the session's date order is stored in canonical
                // form; otherwise it stays as given.
                if (const auto p = sql::ParseDateTime(v.bytes, order)) return sql::Value::Text(sql::FormatCanonical(p->parts));
            }
            return v;
        case Kind::Char:
        case Kind::VarChar:
        case Kind::Text: {
            std::string text = v.type == VType::Text || v.type == VType::Blob ? v.bytes : v.ToText();
            // Other types are rendered as text first. char and varchar are cut to their length, so
            // 'abcdef' into varchar(3) is 'abc', while text is never cut.
            if (type.kind != Kind::Text && text.size() > type.length) text.resize(type.length);
            return sql::Value::Text(std::move(text));
        }
        case Kind::Binary:
        case Kind::VarBinary: {
            std::string bytes = v.type == VType::Text || v.type == VType::Blob ? v.bytes : v.ToText();
            // Binary values are cut to their declared length the same way.
            if (bytes.size() > type.length) bytes.resize(type.length);
            return sql::Value::Blob(std::move(bytes));
        }
        default:
            return v;
    }
}

namespace {

// Lists the stems of .db files that pass ValidName, sorted. An unreadable directory gives an empty
// list, since the error-code form of the iterator does not throw.
std::vector<std::string> DatabaseNames(const std::string& dataDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dataDir, ec)) {
        const std::filesystem::path& p = e.path();
        if (p.extension() == ".db" && Database::ValidName(p.stem().string())) names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Switches the session to another database file. The new connection is fully set up before it
// replaces S.db, so a failure keeps the old one in use and restores S.info.
void Executor::UseDatabase(const std::string& name) {
    if (!Database::ValidName(name)) throw DatabaseNotFound(name);
    const std::string path = Database::PathFor(S.settings->dataDir, name);
    // The file must already exist, since the connection is opened without create.
    if (::access(path.c_str(), F_OK) != 0) throw DatabaseNotFound(name);
    SessionInfo previous = S.info;
    S.info.dbName = name;
    try {
        auto db = std::make_unique<Database>(path, false, &S.info);
        // Long statements look for an attention now and then.
        sqlite3_progress_handler(
            db->Handle(), 20000, [](void* reply) -> int { return static_cast<Reply*>(reply)->PollCancel() ? 1 : 0; },
            &R);
        CreateSystemViews(db->Handle(), DatabaseNames(S.settings->dataDir));
        // #tables live in one in-memory database per session, attached to each database it uses:
        // they outlive "use" and go with the session's last connection.
        static std::atomic<uint64_t> sessions{0};
        // The URI is made once per session, and the counter keeps it distinct even if a spid
        // number is reused.
        if (S.tempUri.empty())
            S.tempUri = "file:kestrel_tmp_" + std::to_string(S.spid) + "_" + std::to_string(++sessions) +
                        "?mode=memory&cache=shared";
        db->Exec("ATTACH " + sql::QuoteString(S.tempUri) + " AS " + sql::kTempSchema);
        // The temp database is attached before the old connection is dropped, so the shared
        // in-memory database keeps a connection and its #tables survive the switch.
        S.db = std::move(db);
    } catch (...) {
        S.info = previous;
        throw;
    }
}

}  // namespace sandbox::engine
