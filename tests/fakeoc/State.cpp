// The single state object, handle resolution and the per-call bookkeeping.
#include "tests/fakeoc/Internal.h"

#include <cstring>
#include <stdexcept>

namespace FakeOC::Detail {

namespace {

// Each position holds the entry-point name for the Fn value equal to that index, since FnName
// indexes this array by static_cast<int>(fn) and FnByName converts the matching index back to Fn.
// A new entry must therefore go at the same position as its Fn enumerator.
constexpr const char* Names[FnCount] = {
    "cs_calc", "cs_cmp", "cs_convert", "cs_will_convert", "cs_set_convert", "cs_setnull", "cs_config",
    "cs_ctx_alloc", "cs_ctx_drop", "cs_ctx_global", "cs_objects", "cs_diag", "cs_dt_crack", "cs_dt_info",
    "cs_locale", "cs_loc_alloc", "cs_loc_drop", "cs_strbuild", "cs_strcmp", "cs_time", "cs_manage_convert",
    "cs_conv_mult",
    "ct_debug", "ct_bind", "ct_br_column", "ct_br_table", "ct_callback", "ct_cancel", "ct_capability",
    "ct_compute_info", "ct_close", "ct_cmd_alloc", "ct_cmd_drop", "ct_cmd_props", "ct_command", "ct_con_alloc",
    "ct_con_drop", "ct_con_props", "ct_connect", "ct_config", "ct_cursor", "ct_dyndesc", "ct_describe",
    "ct_diag", "ct_dynamic", "ct_exit", "ct_fetch", "ct_getformat", "ct_keydata", "ct_init", "ct_options",
    "ct_param", "ct_getloginfo", "ct_setloginfo", "ct_recvpassthru", "ct_sendpassthru", "ct_poll",
    "ct_remote_pwd", "ct_results", "ct_res_info", "ct_send", "ct_get_data", "ct_send_data", "ct_data_info",
    "ct_wakeup", "ct_labels", "ct_ds_lookup", "ct_ds_dropobj", "ct_ds_objinfo", "ct_setparam",
};

// Short tag used to build handle labels such as "con#1" in logged arguments and misuse messages. A
// value outside the four kinds yields "?".
const char* KindWord(Kind k) {
    switch (k) {
    case Kind::Context: return "ctx";
    case Kind::Connection: return "con";
    case Kind::Command: return "cmd";
    case Kind::Locale: return "loc";
    }
    return "?";
}

// The batch served to a sent command when nothing else applies: CS_CMD_SUCCEED, then CS_CMD_DONE.
// The selftest's "use db" command with nothing queued gets exactly these two results.
Batch InitialDefaultBatch() { return {Result::CmdSucceed(), Result::CmdDone()}; }

} // namespace

const char* FnName(Fn fn) { return Names[static_cast<int>(fn)]; }

// Linear scan over all FnCount names. An unknown name throws std::invalid_argument, which
// FakeOC::FailCall("ct_frobnicate") in the selftest expects.
Fn FnByName(const std::string& name) {
    for (int i = 0; i < FnCount; ++i)
        if (name == Names[i]) return static_cast<Fn>(i);
    throw std::invalid_argument("FakeOC: no Open Client entry point named \"" + name + "\"");
}

// Kind tag plus per-kind id. The first connection, with Id 1, reads "con#1".
std::string HandleBase::Label() const { return std::string(KindWord(K)) + "#" + std::to_string(Id); }

// Leaves the command with nothing more to serve. Next moves to the end of Results, so no further
// result is handed out; Current -1 means no current result; FetchDone stops row delivery. Binds
// are cleared, so no caller buffer is written after this.
void Command::Discard() {
    Sent = false;
    Current = -1;
    Next = Results.size();
    FetchDone = true;
    Binds.clear();
}

// A fresh state logs every entry point and starts with the default succeed/done batch.
State::State() {
    FnLogOn.fill(true);
    DefaultBatch = InitialDefaultBatch();
}

// Returns every counter, script, log, handle and setting to its starting value.
void State::ResetAll() {
    Counters.fill(0);
    for (auto& v : CodeScripts) v.clear();
    for (auto& v : MessageScripts) v.clear();
    DateScripts.clear();
    LogOn = true;
    FnLogOn.fill(true);
    Log.clear();
    MisuseLog.clear();
    ByPointer.clear();
    // The one-entry lookup caches point at handles owned by Handles. They are emptied together so
    // Lookup, which checks the cache before ByPointer, cannot hand back a handle that was cleared.
    LastPointer.fill(nullptr);
    LastHandle.fill(nullptr);
    Lean = false;
    Handles.clear();
    // Ids restart at 1, so after a reset the first handle of each kind is labelled #1 again, as
    // the selftest's expected logs assume.
    for (int& id : NextId) id = 1;
    LatestCtx = nullptr;
    LatestCon = nullptr;
    GlobalCtx = nullptr;
    PendingServer.clear();
    PendingClient.clear();
    Batches.clear();
    DefaultBatch = InitialDefaultBatch();
    // The date order that ct_options CS_GET reports by default; the selftest reads back 1.
    DateFormat = 1;
    DateFormatUntouched = false;
    LastServer.clear();
}

// A message goes to the given connection if it is still alive. Otherwise it goes to the latest
// live connection, and failing that it is held in PendingServer or PendingClient. The selftest
// queues a server message at the first ct_init, before any connection exists, and later finds it
// on the new connection.
void State::Deliver(Connection* target, const MessageScript& m) {
    if (!target || !target->Alive) target = LiveLatestConnection();
    if (target) {
        if (m.IsServer) target->ServerMsgs.push_back(m.Server);
        else target->ClientMsgs.push_back(m.Client);
    } else {
        if (m.IsServer) PendingServer.push_back(m.Server);
        else PendingClient.push_back(m.Client);
    }
}

// Built once on first use; function-local static initialisation is thread-safe in C++11.
State& S() {
    // Never destroyed: exit-time clean-up in the components may still call in
    // after static destructors have run. It stays reachable, so no leak report.
    static State* state = new State;
    return *state;
}

// ------------------------------------------------------------------ CallScope

CallScope::CallScope(Fn fn)
    : Lock_(S().Mutex, std::defer_lock), Fn_(fn) {
    State& s = S();
    // In lean mode the mutex is never taken, because the lock was constructed deferred; otherwise
    // it is held for the scope's lifetime.
    if (!s.Lean) Lock_.lock();
    // Occurrences are 1-based per entry point and count since the last reset, so the first
    // ct_fetch gets 1. Scripted codes and messages match against this number.
    Occurrence_ = ++s.Counters[static_cast<int>(fn)];
    // Decided once per call. Every argument recorder below checks Logging_, so a call with logging
    // off builds no record and does no string work.
    Logging_ = s.LogOn && s.FnLogOn[static_cast<int>(fn)];
    if (Logging_) Call_.Name = FnName(fn);
}

void CallScope::Int(int64_t v) {
    if (Logging_) Call_.Args.push_back(std::to_string(v));
}

void CallScope::Ptr(const void* p) {
    // Only presence is logged, as "ptr" or "null", never the address.
    if (Logging_) Call_.Args.emplace_back(p ? "ptr" : "null");
}

// A known pointer is logged by its label, even if it has been dropped. An unknown non-null pointer
// is logged as "foreign". This bypasses Lookup, so the caches stay as they were.
void CallScope::Handle(const void* p) {
    if (!Logging_) return;
    if (!p) {
        Call_.Args.emplace_back("null");
        return;
    }
    auto it = S().ByPointer.find(p);
    const HandleBase* h = it == S().ByPointer.end() ? nullptr : it->second;
    Call_.Args.push_back(h ? h->Label() : std::string("foreign"));
}

// Two arguments are logged: the text, then the length as passed. A non-negative length takes
// exactly that many bytes; a negative one reads up to the terminator. ct_connect with "SRV" and
// CS_NULLTERM logs "SRV", "-9".
void CallScope::Str(const char* text, int32_t length) {
    if (!Logging_) return;
    if (!text) Call_.Args.emplace_back("null");
    else if (length >= 0) Call_.Args.emplace_back(text, static_cast<std::size_t>(length));
    else Call_.Args.emplace_back(text); // CS_NULLTERM, CS_UNUSED: up to the terminator
    Call_.Args.push_back(std::to_string(length));
}

void CallScope::Arg(std::string text) {
    if (Logging_) Call_.Args.push_back(std::move(text));
}

// An entry matching this occurrence exactly wins over any occurrence-0 entry, which applies to
// every call. Among occurrence-0 entries, the newest wins, because the scan runs from the back.
// With scripts {0: CS_FAIL} and {3: CS_PENDING}, calls 1 and 2 get CS_FAIL and call 3 gets
// CS_PENDING.
std::optional<int32_t> CallScope::Scripted() const {
    const auto& scripts = S().CodeScripts[static_cast<int>(Fn_)];
    if (scripts.empty()) return std::nullopt;
    std::optional<int32_t> every;
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
        if (it->Occurrence == Occurrence_) return it->Code;
        if (it->Occurrence == 0 && !every) every = it->Code;
    }
    return every;
}

// Always appended to the global MisuseLog, prefixed with the entry point's name, for example
// "ct_close: foreign connection handle". When logging, the text is also added to this call's
// record, with several misuses joined by "; ".
void CallScope::Misuse(const std::string& what) {
    std::string line = std::string(FnName(Fn_)) + ": " + what;
    S().MisuseLog.push_back(line);
    if (Logging_) {
        if (!Call_.Misuse.empty()) Call_.Misuse += "; ";
        Call_.Misuse += what;
    }
}

// The cache holds one pointer per kind. A hit returns without searching the map. A miss returns
// nullptr for an unknown pointer. Aliveness and kind are not checked here.
HandleBase* CallScope::Lookup(const void* p, Kind kind) {
    State& s = S();
    const auto k = static_cast<std::size_t>(kind);
    if (p == s.LastPointer[k]) return s.LastHandle[k];
    auto it = s.ByPointer.find(p);
    if (it == s.ByPointer.end()) return nullptr;
    // Remembered under its own kind, so a wrong kind is still reported.
    const auto own = static_cast<std::size_t>(it->second->K);
    // Because the entry is cached under the handle's own kind, a pointer passed as the wrong kind
    // misses this kind's slot every time. It then reaches the map, so Find can still report the
    // mismatch.
    s.LastPointer[own] = p;
    s.LastHandle[own] = it->second;
    return it->second;
}

// Checks run in this order: null, unknown, wrong kind, dropped. The first failure records a single
// misuse and returns nullptr. Dropped handles stay findable, which is why they are reported as
// "dropped con#1" rather than as foreign.
HandleBase* CallScope::Find(const void* p, Kind kind, const char* what) {
    if (!p) {
        Misuse(std::string("null ") + what);
        return nullptr;
    }
    HandleBase* h = Lookup(p, kind);
    if (!h) {
        Misuse(std::string("foreign ") + what + " handle");
        return nullptr;
    }
    if (h->K != kind) {
        Misuse(h->Label() + " passed as a " + what);
        return nullptr;
    }
    if (!h->Alive) {
        Misuse("dropped " + h->Label());
        return nullptr;
    }
    return h;
}

Context* CallScope::Ctx(const void* p) { return static_cast<Context*>(Find(p, Kind::Context, "context")); }

// Unless allowOrphan is set, a live connection whose context was dropped is refused as well.
Connection* CallScope::Con(const void* p, bool allowOrphan) {
    auto* con = static_cast<Connection*>(Find(p, Kind::Connection, "connection"));
    if (con && !allowOrphan && !con->Ctx->Alive) {
        Misuse(con->Label() + " belongs to dropped " + con->Ctx->Label());
        return nullptr;
    }
    return con;
}

// Unless allowOrphan is set, a command whose connection was released is refused. ct_cancel on such
// a command records "cmd#1 belongs to dropped con#1".
Command* CallScope::Cmd(const void* p, bool allowOrphan) {
    auto* cmd = static_cast<Command*>(Find(p, Kind::Command, "command"));
    if (cmd && !allowOrphan && !cmd->Con->Alive) {
        Misuse(cmd->Label() + " belongs to dropped " + cmd->Con->Label());
        return nullptr;
    }
    return cmd;
}

Locale* CallScope::Loc(const void* p) { return static_cast<Locale*>(Find(p, Kind::Locale, "locale")); }

// The common exit of an entry point. It delivers the messages scripted for this occurrence, or for
// every occurrence (0), then moves the call record into the log. Because Call_ is moved, Done must
// run only once per scope. The code passes through unchanged.
int32_t CallScope::Done(int32_t code, Connection* target) {
    const auto& scripts = S().MessageScripts[static_cast<int>(Fn_)];
    for (const auto& m : scripts)
        if (m.Occurrence == 0 || m.Occurrence == Occurrence_) S().Deliver(target, m);
    if (Logging_) {
        Call_.Result = code;
        S().Log.push_back(std::move(Call_));
    }
    return code;
}

} // namespace FakeOC::Detail
