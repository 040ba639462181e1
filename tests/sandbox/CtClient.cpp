/*
 * Wraps the client library for tests: the constructor sets up a TDS 5.0 context and connection,
 * and Connect logs in. Run, Language, Rpc and Dynamic each allocate a new command, send it, and
 * hand it to Drain. Drain walks every result, reads each row, parameter and status result as text,
 * and records the sequence of result types. Server messages come in through inline diagnostics and
 * are cleared after each request, so an outcome holds the messages of its own request. Commands
 * live until the client is destroyed.
 */
#include "CtClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace sandbox::testing {

// Fails if any result step reported CS_CMD_FAIL, or if sending did not return CS_SUCCEED.
bool CtOutcome::Failed() const {
    for (CS_INT t : sequence)
        if (t == CS_CMD_FAIL) return true;
    return sendRc != CS_SUCCEED;
}

// Returns the first result of that type in the order received. The pointer points into results, so
// it stays valid only while the outcome lives.
const CtResult* CtOutcome::First(CS_INT type) const {
    for (const CtResult& r : results)
        if (r.type == type) return &r;
    return nullptr;
}

bool CtOutcome::HasMessage(CS_INT number) const {
    for (const CtMessage& m : messages)
        if (m.number == number) return true;
    return false;
}

CtClient::CtClient() {
    // Our own configuration (the tests' environment names one): TDS 5.0, nothing
    // from the system's freetds.conf.
    if (!std::getenv("FREETDSCONF")) {
        // Computed once per process and kept apart per user by the uid.
        static const std::string conf = "/tmp/kestrel-sandbox-freetds-" + std::to_string(::getuid()) + ".conf";
        // Written aside and renamed: test processes running side by side never read half a file.
        const std::string temp = conf + "." + std::to_string(::getpid());
        if (FILE* f = std::fopen(temp.c_str(), "w")) {
            std::fputs("[global]\n\ttds version = 5.0\n", f);
            std::fclose(f);
            // If the rename fails, the temporary file is removed, and FREETDSCONF is still set to
            // the shared path.
            if (std::rename(temp.c_str(), conf.c_str()) != 0) std::remove(temp.c_str());
        }
        ::setenv("FREETDSCONF", conf.c_str(), 1);
    }
    ::setenv("TDSVER", "5.0", 1);
    cs_ctx_alloc(CS_VERSION_100, &FCtx);
    ct_init(FCtx, CS_VERSION_100);
    ct_con_alloc(FCtx, &FCon);
    // Inline diagnostics collect messages on the connection. The CS_STATUS, CS_GET and CS_CLEAR
    // calls in TakeMessages depend on this.
    ct_diag(FCon, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr);
}

// Releases in reverse order of allocation: commands, then the connection, then the context.
CtClient::~CtClient() {
    for (CS_COMMAND* c : FCommands) ct_cmd_drop(c);
    ct_close(FCon, CS_FORCE_CLOSE);
    ct_con_drop(FCon);
    ct_exit(FCtx, CS_FORCE_EXIT);
    cs_ctx_drop(FCtx);
}

bool CtClient::Connect(const std::string& address, const std::string& password, const std::string& user) {
    ct_con_props(FCon, CS_SET, CS_USERNAME, const_cast<char*>(user.c_str()), CS_NULLTERM, nullptr);
    ct_con_props(FCon, CS_SET, CS_PASSWORD, const_cast<char*>(password.c_str()), CS_NULLTERM, nullptr);
    return ct_connect(FCon, const_cast<char*>(address.c_str()), CS_NULLTERM) == CS_SUCCEED;
}

// Every command is recorded and dropped only by the destructor, so the list grows with each
// request.
CS_COMMAND* CtClient::NewCommand() {
    CS_COMMAND* cmd = nullptr;
    ct_cmd_alloc(FCon, &cmd);
    FCommands.push_back(cmd);
    return cmd;
}

// Copies the queued server messages using 1-based indices and stops at the first index that cannot
// be read. It then clears both server and client messages, so client-library messages are
// discarded and never returned.
std::vector<CtMessage> CtClient::TakeMessages() {
    std::vector<CtMessage> out;
    CS_INT count = 0;
    if (ct_diag(FCon, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &count) != CS_SUCCEED) return out;
    for (CS_INT i = 1; i <= count; ++i) {
        CS_SERVERMSG m;
        std::memset(&m, 0, sizeof m);
        if (ct_diag(FCon, CS_GET, CS_SERVERMSG_TYPE, i, &m) != CS_SUCCEED) break;
        out.push_back(CtMessage{m.msgnumber, m.severity, m.state, std::string(m.text, static_cast<size_t>(m.textlen)),
                                std::string(m.proc, static_cast<size_t>(m.proclen)), m.line});
    }
    ct_diag(FCon, CS_CLEAR, CS_SERVERMSG_TYPE, CS_UNUSED, nullptr);
    ct_diag(FCon, CS_CLEAR, CS_CLIENTMSG_TYPE, CS_UNUSED, nullptr);
    return out;
}

CtOutcome CtClient::Drain(CS_COMMAND* cmd) {
    CtOutcome out;
    CS_INT type = 0;
    CS_RETCODE rc;
    while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) {
        out.sequence.push_back(type);
        // Other result types are only recorded in sequence, since they have no columns to fetch.
        if (type != CS_ROW_RESULT && type != CS_PARAM_RESULT && type != CS_STATUS_RESULT) continue;
        CtResult r;
        r.type = type;
        CS_INT n = 0;
        ct_res_info(cmd, CS_NUMDATA, &n, CS_UNUSED, nullptr);
        std::vector<std::vector<char>> buffers(static_cast<size_t>(n), std::vector<char>(70000));
        std::vector<CS_INT> lengths(static_cast<size_t>(n));
        std::vector<CS_SMALLINT> indicators(static_cast<size_t>(n));
        for (CS_INT i = 1; i <= n; ++i) {
            CS_DATAFMT f;
            std::memset(&f, 0, sizeof f);
            ct_describe(cmd, i, &f);
            // A negative name length is treated as 0, so an unnamed column gets an empty name.
            r.columns.push_back(CtColumn{std::string(f.name, static_cast<size_t>(f.namelen > 0 ? f.namelen : 0)),
                                         f.datatype, f.maxlength, f.precision, f.scale, f.status});
            CS_DATAFMT b;
            std::memset(&b, 0, sizeof b);
            // Every column is bound as character data, so ints, numerics and images all come back
            // as their text conversion.
            b.datatype = CS_CHAR_TYPE;
            b.format = CS_FMT_UNUSED;
            b.maxlength = 70000;
            b.count = 1;
            ct_bind(cmd, i, &b, buffers[static_cast<size_t>(i - 1)].data(), &lengths[static_cast<size_t>(i - 1)],
                    &indicators[static_cast<size_t>(i - 1)]);
        }
        CS_INT read = 0;
        while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read) == CS_SUCCEED) {
            std::vector<std::optional<std::string>> row;
            for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
                // An indicator of -1 marks NULL; otherwise the first lengths[i] bytes of the
                // buffer are the value.
                if (indicators[i] == -1) row.emplace_back(std::nullopt);
                else row.emplace_back(std::string(buffers[i].data(), static_cast<size_t>(lengths[i])));
            }
            r.rows.push_back(std::move(row));
        }
        out.results.push_back(std::move(r));
    }
    out.sequence.push_back(rc == CS_END_RESULTS ? CS_END_RESULTS : rc);
    // Messages are collected after every result, so those raised while fetching rows are included.
    out.messages = TakeMessages();
    return out;
}

CtOutcome CtClient::Run(const std::string& sql) {
    CS_COMMAND* cmd = NewCommand();
    ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED);
    const CS_RETCODE rc = ct_send(cmd);
    // When sending fails, nothing is drained, but the queued messages still go into the outcome.
    if (rc != CS_SUCCEED) {
        CtOutcome out;
        out.sendRc = rc;
        out.messages = TakeMessages();
        return out;
    }
    return Drain(cmd);
}

CtOutcome CtClient::Rpc(const std::string& proc, const std::vector<CtParam>& params) {
    CS_COMMAND* cmd = NewCommand();
    ct_command(cmd, CS_RPC_CMD, const_cast<char*>(proc.c_str()), CS_NULLTERM, CS_NO_RECOMPILE);
    return SendWithParams(cmd, params);
}

CtOutcome CtClient::Language(const std::string& sql, const std::vector<CtParam>& params) {
    CS_COMMAND* cmd = NewCommand();
    ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED);
    return SendWithParams(cmd, params);
}

CtOutcome CtClient::Dynamic(CS_INT type, const std::string& id, const std::string& text,
                            const std::vector<CtParam>& params) {
    CS_COMMAND* cmd = NewCommand();
    const bool hasText = type == CS_PREPARE;
    // Only CS_PREPARE carries statement text. On failure, the outcome has sendRc CS_FAIL and no
    // messages.
    if (ct_dynamic(cmd, type, const_cast<char*>(id.c_str()), CS_NULLTERM, hasText ? const_cast<char*>(text.c_str()) : nullptr,
                   hasText ? CS_NULLTERM : CS_UNUSED) != CS_SUCCEED) {
        CtOutcome out;
        out.sendRc = CS_FAIL;
        return out;
    }
    return SendWithParams(cmd, params);
}

CtOutcome CtClient::SendWithParams(CS_COMMAND* cmd, const std::vector<CtParam>& params) {
    std::vector<CS_INT> ints;
    // Reserving keeps every int at a fixed address while the loop runs, so the pointer given to
    // ct_param for an earlier parameter never moves.
    ints.reserve(params.size());
    for (const CtParam& p : params) {
        CS_DATAFMT f;
        std::memset(&f, 0, sizeof f);
        // The name is cut to fit the field and always ends with a terminator.
        std::snprintf(f.name, sizeof f.name, "%s", p.name.c_str());
        f.namelen = static_cast<CS_INT>(p.name.size());
        f.datatype = p.type;
        f.status = p.output ? CS_RETURN : CS_INPUTVALUE;
        ints.push_back(p.intValue);
        if (p.type == CS_CHAR_TYPE) {
            f.maxlength = 255;
            // An indicator of -1 sends NULL in place of the value.
            ct_param(cmd, &f, const_cast<char*>(p.text.c_str()), static_cast<CS_INT>(p.text.size()), p.null ? -1 : 0);
        } else {
            f.maxlength = 4;
            ct_param(cmd, &f, &ints.back(), 4, p.null ? -1 : 0);
        }
    }
    const CS_RETCODE rc = ct_send(cmd);
    // Unlike Run, this leaves messages queued; they come back with the next outcome that calls
    // TakeMessages.
    if (rc != CS_SUCCEED) {
        CtOutcome out;
        out.sendRc = rc;
        return out;
    }
    return Drain(cmd);
}

}  // namespace sandbox::testing
