/*
 * Turns input lines into batches and runs them. Line gathers lines until a "go" line, hands
 * backslash lines to the command handler, and RunBatch sends the batch as one query. The query's
 * callbacks queue each new row result in FPending and print the results before it, and server
 * messages flush complete results first, so tables and messages appear in arrival order. After the
 * tables come the return status and output parameters. The last row result and the query that owns
 * it are kept for later commands.
 */
#include "tools/kestrel-sql/Session.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "components/SybConnect.h"
#include "components/SybConnect/ClientField.h"
#include "tools/kestrel-sql/Text.h"

namespace KestrelSql {

using SybConnect::TSybQuery;

namespace {

// Whether the batch runs a procedure (exec or execute outside strings and
// comments): only then is a return status of 0 worth showing.
bool CallsProcedure(const std::string& sql) {
    // word gathers the current run of word characters; isExec tests it and clears it, so each call
    // judges one finished word, e.g. "select 1; exec p" is judged as "select", "1", "exec" and
    // returns true on the blank after "exec".
    std::string word;
    auto isExec = [&] {
        const std::string w = LowerText(word);
        word.clear();
        return w == "exec" || w == "execute";
    };
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A quote ends the word before it, then the loop skips to the matching quote, so an "exec"
        // inside a string is never seen as a word.
        if (c == '\'' || c == '"') {
            if (isExec()) return true;
            for (++i; i < sql.size() && sql[i] != c; ++i) {}
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            if (isExec()) return true;
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            if (isExec()) return true;
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#') {
            word += c;
        } else if (isExec()) {
            return true;
        }
    }
    // A word that ends the text has no separator after it, e.g. a batch that is just "execute".
    return isExec();
}

std::string Milliseconds(std::chrono::steady_clock::duration d) {
    char buf[32];
    // One decimal place, e.g. 1,234,567 ns gives "1.2 ms".
    std::snprintf(buf, sizeof buf, "%.1f ms", std::chrono::duration<double, std::milli>(d).count());
    return buf;
}

} // namespace

TSession::TSession(std::string ConnectionName, std::ostream& Out, std::ostream& Err, bool Timing)
    : FConnectionName(std::move(ConnectionName)), FOut(Out), FErr(Err), FTiming(Timing) {}

TSession::~TSession() = default;

bool TSession::Line(const std::string& Text) {
    const std::string t = TrimText(Text);
    // The batch is copied and cleared before it runs, so the next line starts a new batch; "go"
    // with nothing gathered prints nothing.
    if (EqualsNoCase(t, "go")) {
        const std::string sql = FBatch;
        FBatch.clear();
        if (!TrimText(sql).empty()) RunBatch(sql);
        return true;
    }
    // Commands are taken even in the middle of a batch, which keeps its gathered text.
    if (!t.empty() && t[0] == '\\') return Command(t);
    // Inside a batch, "quit" and "exit" are just SQL text.
    if (FBatch.empty() && (EqualsNoCase(t, "quit") || EqualsNoCase(t, "exit"))) return false;
    // Blank lines before any text are dropped, so they do not start a batch and InBatch stays
    // false.
    if (FBatch.empty() && t.empty()) return true;
    FBatch += Text;
    FBatch += '\n';
    return true;
}

void TSession::EndOfInput() {
    const std::string sql = FBatch;
    FBatch.clear();
    if (!TrimText(sql).empty()) RunBatch(sql);
}

void TSession::Error(const std::string& Text) {
    // Standard output is flushed first, so the error follows whatever was printed before it.
    // FFailed is never reset.
    FOut.flush();
    FErr << "error: " << Text << '\n';
    FErr.flush();
    FFailed = true;
}

void TSession::Message(const SybConnect::TSybMessage& Msg) {
    // A message belongs after the results that came before it.
    FlushResults();
    FOut << "-- " << TrimText(Msg.GetText()) << '\n';
}

void TSession::FlushResults() {
    // Printing stops at the first result that is not active, so results are never printed out of
    // order.
    while (FPrinted < FPending.size() && FPending[FPrinted]->Active()) {
        if (FPrinted) FOut << '\n';
        PrintDataSet(FOut, *FPending[FPrinted]);
        ++FPrinted;
    }
}

void TSession::RunBatch(const std::string& Sql) {
    auto query = std::make_unique<TSybQuery>(nullptr);
    query->SetDatabaseName(FConnectionName);
    // Every row result arrives as a query of its own, in order, so each is
    // printed as soon as it is complete and messages fall between them.
    query->SetResultSet(255);
    FPending.clear();
    FPrinted = 0;
    query->SetOnNewDataSet([this](TSybQuery* result) {
        // A new result means the earlier ones are complete, so they are printed before it is
        // queued.
        FlushResults();
        FPending.push_back(result);
    });
    query->SetOnServerMessage([this](const SybConnect::TSybMessage& Msg, bool&) { Message(Msg); });

    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    try {
        query->GetSQL()->SetText(Sql);
        ApplyParams(*query, FVariables);
        query->Open();
    } catch (const std::exception& e) {
        // Results already complete are printed before the error. ok stays false, so the output
        // parameters are skipped.
        FlushResults();
        Error(e.what());
        ok = false;
    }
    // The 256th row result would land on the executing query itself.
    if (query->Active()) FPending.push_back(query.get());
    FlushResults();
    // Results a failure left unread are not shown.
    FPending.resize(FPrinted);
    if (ok) PrintOutputs(*query, CallsProcedure(Sql));
    if (FTiming) FOut << "(batch took " << Milliseconds(std::chrono::steady_clock::now() - start) << ")\n";
    FOut << '\n';
    FOut.flush();

    // Only a batch with a row result replaces the kept one. Moving the query in destroys the
    // previous batch's query.
    if (!FPending.empty()) {
        FLastResult = FPending.back();
        FLastBatch = std::move(query);
    }
    FPending.clear();
    FPrinted = 0;
}

void TSession::PrintOutputs(TSybQuery& Query, bool CallsProcedure) {
    const int status = Query.GetReturnStatus();
    const int count = Query.GetParamFieldCount();
    // The status shows when it is nonzero, when there are output parameters, or when the batch
    // calls a procedure. For example, "select 1" prints no status, while "exec p" returning 0
    // prints "return status = 0". A blank line separates it from any printed table.
    if (!FPending.empty() && (status != 0 || count > 0 || CallsProcedure)) FOut << '\n';
    if (status != 0 || count > 0 || CallsProcedure) FOut << "return status = " << status << '\n';
    if (count == 0) return;
    FOut << "output parameters:\n";
    for (int i = 0; i < count; ++i) {
        SybConnect::TSybClientField& p = *Query.GetParamField(i);
        FOut << "  " << p.GetName() << " = " << ParamCell(p).Text << '\n';
    }
}

} // namespace KestrelSql
