// exec / execute and DBRPC calls of procedures defined as data.
#include <sqlite3.h>

#include "sandbox/engine/CatalogProcedures.h"
#include "sandbox/engine/Executor.h"
#include "sandbox/engine/Nesting.h"
#include "sandbox/engine/Messages.h"
#include "sandbox/engine/Procedures.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::engine {

using sql::IsPunct;
using sql::IsWord;
using sql::TokKind;
using sql::Token;

namespace {

// Limit on nested procedure and exec() calls, shared by both through FNesting.
constexpr int kMaxNesting = 16;

// One level of procedure or exec() nesting for as long as it runs.
class NestingLevel {
public:
    // The limit is checked before incrementing, so a throw leaves the counter unchanged; the
    // destructor then undoes the increment even when the nested run throws.
    explicit NestingLevel(int& level) : FLevel(level) {
        if (FLevel >= kMaxNesting)
            throw SqlError(217, 16, 1, "Maximum stored procedure nesting level exceeded (limit 16).");
        ++FLevel;
    }
    ~NestingLevel() { --FLevel; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& FLevel;
};

}  // namespace

void Executor::RunExec(const sql::Statement& s, Frame& f) {
    const auto& t = s.tokens;
    // Index 0 is the exec keyword itself.
    size_t i = 1;
    std::string statusVar;
    // "exec @rc = proc ...": the status variable must already be declared and is assigned only
    // after the call returns.
    if (i + 1 < t.size() && t[i].kind == TokKind::Variable && IsPunct(t[i + 1], '=')) {
        statusVar = t[i].text;
        if (!f.vars.count(statusVar)) throw MustDeclare(statusVar);
        i += 2;
    }
    // A parenthesis or string after exec means dynamic text. The rest of the statement is
    // evaluated to text and run in the caller's own frame, so it sees and changes the caller's
    // variables.
    if (i < t.size() && (IsPunct(t[i], '(') || t[i].kind == TokKind::String || t[i].kind == TokKind::DqString)) {
        // exec ('sql text'): the text runs as statements of this batch.
        const std::string text = Evaluate(t, i, t.size(), f).ToText();
        const NestingLevel level(FNesting);
        RunStatements(SplitChecked(text), text, f);
        return;
    }
    const std::string name = ParseObjectName(t, i);
    std::vector<CallArg> args;
    while (i < t.size()) {
        CallArg a;
        if (i + 1 < t.size() && t[i].kind == TokKind::Variable && IsPunct(t[i + 1], '=')) {
            a.name = t[i].text;
            i += 2;
        }
        const size_t from = i;
        int depth = 0;
        // Commas inside parentheses do not end an argument because only depth 0 splits.
        for (; i < t.size(); ++i) {
            if (IsPunct(t[i], '(')) ++depth;
            if (IsPunct(t[i], ')')) --depth;
            if (depth == 0 && (IsPunct(t[i], ',') || IsWord(t[i], "output") || IsWord(t[i], "out"))) break;
        }
        // An empty argument, as in "exec p , 1" or "exec p @x =", is a syntax error.
        if (from == i) throw SyntaxError(i < t.size() ? t[i].text : "end of input");
        if (i - from == 1 && IsWord(t[from], "default")) {
            a.isDefault = true;
        } else if (i - from == 1 && t[from].kind == TokKind::Variable) {
            const auto it = f.vars.find(t[from].text);
            if (it == f.vars.end()) throw MustDeclare(t[from].text);
            a.value = it->second.value;
            a.callerVariable = t[from].text;
        } else if (i - from == 1 && t[from].kind == TokKind::Word && !IsWord(t[from], "null")) {
            a.value = sql::Value::Text(t[from].text);  // "exec sp_help orders": a bare name is a string
        } else {
            a.value = Evaluate(t, from, i, f);
        }
        if (i < t.size() && (IsWord(t[i], "output") || IsWord(t[i], "out"))) {
            a.output = true;
            ++i;
        }
        args.push_back(std::move(a));
        if (i < t.size()) {
            // After an argument and its optional output keyword, only a comma may follow.
            if (!IsPunct(t[i], ',')) throw SyntaxError(t[i].text);
            ++i;
        }
    }
    const int status = CallProcedure(name, args, f);
    if (!statusVar.empty()) Assign(f, statusVar, sql::Value::Int(status));
}

int Executor::CallProcedure(const std::string& name, std::vector<CallArg>& args, Frame& caller) {
    // A stored procedure of that name takes precedence over a catalog procedure.
    auto def = LoadProcedure(Db(), name);
    if (!def) def = CatalogProcedure(Db(), name);
    if (!def) throw ProcedureNotFound(name);
    const NestingLevel level(FNesting);
    const std::vector<ParamDecl> decls = ParseParamDecls(def->params);

    // Arguments to parameters: positional ones first, then by name.
    std::vector<int> argOf(decls.size(), -1);
    size_t positional = 0;
    // Example: parameters (@a, @b, @c) with arguments (1, @c = 3) give argOf [0, -1, 1], so @b
    // must have a default. A repeated name overwrites the earlier argument's slot.
    for (size_t a = 0; a < args.size(); ++a) {
        size_t k = decls.size();
        if (args[a].name.empty()) {
            k = positional++;
            if (k >= decls.size())
                throw SqlError(8144, 16, 2, "Procedure " + def->name + " has too many arguments specified.");
        } else {
            for (size_t d = 0; d < decls.size(); ++d)
                if (sqlite3_stricmp(decls[d].name.c_str(), args[a].name.c_str()) == 0) k = d;
            if (k == decls.size())
                throw SqlError(8145, 16, 2, args[a].name + " is not a parameter for procedure " + def->name + ".");
        }
        argOf[k] = static_cast<int>(a);
    }

    Frame pf;
    pf.procName = def->name;
    pf.depth = caller.depth + 1;
    for (size_t d = 0; d < decls.size(); ++d) {
        Variable v;
        v.type = decls[d].type;
        const CallArg* a = argOf[d] >= 0 ? &args[static_cast<size_t>(argOf[d])] : nullptr;
        if (a && !a->isDefault) {
            // A supplied argument is coerced to the parameter's declared type using the session's
            // date order.
            v.value = Coerce(a->value, decls[d].type, S.dateOrder);
        } else if (!decls[d].defaultValue.empty()) {
            // Defaults are evaluated in an empty frame, so they cannot refer to caller variables
            // or other parameters.
            Frame empty;
            v.value = Coerce(Evaluate(decls[d].defaultValue, 0, decls[d].defaultValue.size(), empty), decls[d].type,
                             S.dateOrder);
        } else {
            throw SqlError(201, 16, 2,
                           "Procedure " + def->name + " expects parameter " + decls[d].name +
                               ", which was not supplied.");
        }
        pf.vars[decls[d].name] = std::move(v);
    }

    RunStatements(sql::SplitBatch(def->body), def->body, pf);
    // An explicit return value wins; otherwise a failed run reports -6 and a clean one 0.
    const int status = pf.returnStatus ? *pf.returnStatus : (pf.failed ? -6 : 0);

    // Output parameters the caller asked for: back into its variables, and to
    // the client when the call came from a batch or RPC.
    std::vector<ColumnInfo> outInfo;
    std::vector<sql::Value> outValues;
    for (size_t d = 0; d < decls.size(); ++d) {
        // A value is returned only when the parameter is declared output and the call also marked
        // it output.
        if (argOf[d] < 0 || !decls[d].output) continue;
        const CallArg& a = args[static_cast<size_t>(argOf[d])];
        if (!a.output) continue;
        const sql::Value& value = pf.vars[decls[d].name].value;
        // The caller's variable is updated only when the argument was a lone variable.
        if (!a.callerVariable.empty()) Assign(caller, a.callerVariable, value);
        sql::ColumnType type = decls[d].type;
        // Output formats are always sent as nullable.
        type.nullable = true;
        outInfo.push_back(ColumnInfo{decls[d].name, type});
        outValues.push_back(value);
    }
    // Depth 0 means the caller is the batch or RPC itself; nested calls send nothing to the
    // client.
    if (caller.depth == 0) {
        const tds::EncodeContext ctx = S.Encode();
        R.ReturnStatus(status);
        if (!outInfo.empty()) {
            R.ParamFormat(outInfo, ctx);
            tds::Buffer& b = R.Token();
            tds::PutU8(b, tds::kTokParams);
            for (size_t k = 0; k < outInfo.size(); ++k) {
                // If encoding fails, the mark lets the partly written value be cut off before NULL
                // is written in its place.
                const size_t mark = R.Mark();
                try {
                    tds::PutValue(b, outInfo[k].type, outValues[k].View(), ctx);
                } catch (const SqlError&) {
                    // A value that does not fit its declared type goes back as NULL.
                    R.CutTo(mark);
                    tds::PutValue(b, outInfo[k].type, sql::ValueView{}, ctx);
                }
            }
        }
        // The DONEPROC carries the error flag when the body failed, and the in-transaction flag
        // when a transaction is still open.
        uint16_t done = pf.failed ? tds::kDoneError : 0;
        if (!sqlite3_get_autocommit(Db())) done |= tds::kDoneInXact;
        R.Done(tds::kTokDoneProc, done, 0);
    }
    // Failure propagates only into a calling procedure (depth > 0); a top-level caller's flag is
    // left as it was.
    if (pf.failed) caller.failed = caller.failed || caller.depth > 0;
    return status;
}

}  // namespace sandbox::engine
