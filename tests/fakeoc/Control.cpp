// The control API: scripting and reading back, all under the state's lock.
#include "tests/fakeoc/Internal.h"

#include <stdexcept>

namespace FakeOC {

using namespace Detail;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Occurrence 0 scripts every call and n scripts the nth call. Negatives are refused before the
// lock is taken, so nothing is queued.
void CheckOccurrence(int occurrence) {
    if (occurrence < 0) throw std::invalid_argument("FakeOC: occurrence must be 0 (every call) or from 1");
}

// Every row must hold one value per column. The message counts from 1; for example, a third row
// with 2 values in the second result, which has 3 columns, reads "result 2, row 3 has 2 values for
// 3 columns". Because the check runs before locking, a bad batch never reaches the queue.
void CheckBatch(const Batch& batch) {
    for (std::size_t r = 0; r < batch.size(); ++r) {
        const Result& res = batch[r];
        for (std::size_t row = 0; row < res.Rows.size(); ++row)
            if (res.Rows[row].size() != res.Columns.size())
                throw std::invalid_argument("FakeOC: result " + std::to_string(r + 1) + ", row " +
                                            std::to_string(row + 1) + " has " +
                                            std::to_string(res.Rows[row].size()) + " values for " +
                                            std::to_string(res.Columns.size()) + " columns");
    }
}

// The pointer goes into the map, so it is good only while the lock is held. Callers copy out the
// value before returning.
const Prop* FindProp(const std::unordered_map<int32_t, Prop>& props, int32_t property) {
    auto it = props.find(property);
    return it == props.end() ? nullptr : &it->second;
}

} // namespace

void Reset() {
    Guard g(S().Mutex);
    S().ResetAll();
}

void FailCall(const std::string& call, int occurrence, int32_t code) {
    // The name is resolved and the occurrence checked before locking. Scripts for each function
    // are appended in call order, indexed by Fn's integer value.
    Fn fn = FnByName(call);
    CheckOccurrence(occurrence);
    Guard g(S().Mutex);
    S().CodeScripts[static_cast<int>(fn)].push_back({occurrence, code});
}

void QueueServerMessage(const std::string& call, int occurrence, ServerMessage message) {
    Fn fn = FnByName(call);
    CheckOccurrence(occurrence);
    Guard g(S().Mutex);
    // The flag picks the server message, and the client part is left default; QueueClientMessage
    // does the reverse.
    S().MessageScripts[static_cast<int>(fn)].push_back({occurrence, true, std::move(message), {}});
}

void QueueClientMessage(const std::string& call, int occurrence, ClientMessage message) {
    Fn fn = FnByName(call);
    CheckOccurrence(occurrence);
    Guard g(S().Mutex);
    S().MessageScripts[static_cast<int>(fn)].push_back({occurrence, false, {}, std::move(message)});
}

void PostServerMessage(ServerMessage message) {
    Guard g(S().Mutex);
    // The message is delivered at once with occurrence 0 and a null first argument, instead of
    // being scripted to a later call.
    S().Deliver(nullptr, {0, true, std::move(message), {}});
}

void PostClientMessage(ClientMessage message) {
    Guard g(S().Mutex);
    S().Deliver(nullptr, {0, false, {}, std::move(message)});
}

int QueuedServerMessages() {
    Guard g(S().Mutex);
    // Only the most recent connection is counted; with no connection the result is 0.
    return S().LatestCon ? static_cast<int>(S().LatestCon->ServerMsgs.size()) : 0;
}

int QueuedClientMessages() {
    Guard g(S().Mutex);
    return S().LatestCon ? static_cast<int>(S().LatestCon->ClientMsgs.size()) : 0;
}

void QueueResults(Batch batch) {
    CheckBatch(batch);
    Guard g(S().Mutex);
    // Batches queue in order. The default batch is held apart in DefaultBatch.
    S().Batches.push_back(std::move(batch));
}

void SetDefaultResults(Batch batch) {
    CheckBatch(batch);
    Guard g(S().Mutex);
    S().DefaultBatch = std::move(batch);
}

int QueuedBatches() {
    Guard g(S().Mutex);
    return static_cast<int>(S().Batches.size());
}

void ScriptDateCrack(int occurrence, DateParts parts) {
    CheckOccurrence(occurrence);
    Guard g(S().Mutex);
    S().DateScripts.push_back({occurrence, parts});
}

void SetDateFormat(int32_t order) {
    Guard g(S().Mutex);
    // Setting a format clears the untouched flag, and LeaveDateFormatUntouched sets it again. The
    // last of the two calls wins, and DateFormat keeps its value.
    S().DateFormat = order;
    S().DateFormatUntouched = false;
}

void LeaveDateFormatUntouched() {
    Guard g(S().Mutex);
    S().DateFormatUntouched = true;
}

std::optional<std::string> ConPropText(int32_t property) {
    Guard g(S().Mutex);
    // The result is nullopt when there is no connection, when the property was never set, or when
    // it was stored as an integer. ConPropInt mirrors this for integers.
    if (!S().LatestCon) return std::nullopt;
    const Prop* p = FindProp(S().LatestCon->Props, property);
    if (!p || !p->IsText) return std::nullopt;
    return p->Text;
}

std::optional<int32_t> ConPropInt(int32_t property) {
    Guard g(S().Mutex);
    if (!S().LatestCon) return std::nullopt;
    const Prop* p = FindProp(S().LatestCon->Props, property);
    if (!p || p->IsText) return std::nullopt;
    return p->Int;
}

std::optional<int32_t> ConfigInt(int32_t property) {
    Guard g(S().Mutex);
    if (!S().LatestCtx) return std::nullopt;
    // Reads the latest context's config rather than a connection's properties.
    const Prop* p = FindProp(S().LatestCtx->Config, property);
    if (!p || p->IsText) return std::nullopt;
    return p->Int;
}

std::string ConnectedServer() {
    Guard g(S().Mutex);
    return S().LastServer;
}

bool ConnectionOpen() {
    Guard g(S().Mutex);
    // The connection must be both alive and open; a freed handle that was open counts as closed.
    return S().LatestCon && S().LatestCon->Alive && S().LatestCon->Open;
}

HandleCounts LiveHandleCounts() {
    Guard g(S().Mutex);
    HandleCounts c;
    for (const auto& h : S().Handles) {
        // Freed handles stay in Handles but are skipped, so only live ones are counted by kind.
        if (!h->Alive) continue;
        switch (h->K) {
        case Kind::Context: ++c.Contexts; break;
        case Kind::Connection: ++c.Connections; break;
        case Kind::Command: ++c.Commands; break;
        case Kind::Locale: ++c.Locales; break;
        }
    }
    return c;
}

// Takes no guard of its own; LiveHandleCounts locks.
int LiveHandles() { return LiveHandleCounts().Total(); }

std::vector<std::string> Misuses() {
    Guard g(S().Mutex);
    return S().MisuseLog;
}

// A call named F with args a and b that returned 1 reads "F(a, b) = 1". A misuse note is appended
// when there is one.
std::string Call::Text() const {
    std::string s = Name + "(";
    for (std::size_t i = 0; i < Args.size(); ++i) {
        if (i) s += ", ";
        s += Args[i];
    }
    s += ") = " + std::to_string(Result);
    if (!Misuse.empty()) s += "  [misuse: " + Misuse + "]";
    return s;
}

std::vector<Call> Calls() {
    Guard g(S().Mutex);
    // Returns a copy, so callers can read it after the lock is released.
    return S().Log;
}

std::vector<Call> Calls(const std::string& name) {
    // The call is made only to check the name; matching is by string.
    FnByName(name);
    Guard g(S().Mutex);
    std::vector<Call> out;
    for (const auto& c : S().Log)
        if (c.Name == name) out.push_back(c);
    return out;
}

std::vector<std::string> CallNames() {
    Guard g(S().Mutex);
    std::vector<std::string> out;
    out.reserve(S().Log.size());
    for (const auto& c : S().Log) out.push_back(c.Name);
    return out;
}

int Count(const std::string& name) {
    Fn fn = FnByName(name);
    Guard g(S().Mutex);
    // Counters are kept apart from Log, and ClearLog does not reset them.
    return S().Counters[static_cast<int>(fn)];
}

std::optional<Call> Find(const std::string& name, int occurrence) {
    FnByName(name);
    Guard g(S().Mutex);
    // Occurrence counts from 1. Since seen is at least 1 when compared, 0 or a negative occurrence
    // never matches and gives nullopt.
    int seen = 0;
    for (const auto& c : S().Log)
        if (c.Name == name && ++seen == occurrence) return c;
    return std::nullopt;
}

std::string LogText() {
    Guard g(S().Mutex);
    std::string s;
    for (const auto& c : S().Log) s += c.Text() + "\n";
    return s;
}

void ClearLog() {
    Guard g(S().Mutex);
    // Only the log is cleared; scripts, queues and counters stay.
    S().Log.clear();
}

void SetLogging(bool on) {
    Guard g(S().Mutex);
    S().LogOn = on;
    // This also turns every per-function flag back on, so per-function settings must be made after
    // it.
    S().FnLogOn.fill(true);
}

void SetLean(bool on) {
    Guard g(S().Mutex);
    S().Lean = on;
    // Turning lean on also stops logging. Turning it off does not start logging again.
    if (on) S().LogOn = false;
}

void SetLogging(const std::string& name, bool on) {
    Fn fn = FnByName(name);
    Guard g(S().Mutex);
    S().FnLogOn[static_cast<int>(fn)] = on;
}

} // namespace FakeOC
