#include <algorithm>
#include <cstddef>
#include <vector>

#include "binding/Ctpublic.h"
#include "components/SybConnect.h"

namespace SybConnect {

using namespace Cstypes;

namespace {

[[noreturn]] void HandlingFailed() { throw vcl::Exception("Message handling failed"); }

// Texts are joined by ";" and a line feed, each trimmed, in the order met.
void AddText(std::string& collected, const std::string& text) {
    const std::string t = vcl::Trim(text);
    const std::string c = vcl::Trim(collected);
    collected = c.empty() ? t : c + ";\n" + t;
}

} // namespace

void TSybConnect::CSCHECK(CS_RETCODE rc) {
    if (rc != CS_SUCCEED) CheckMessages();
}

// The queue is read in full and cleared before any handler runs: a handler is
// application code that may run a query on this connection (whose own check
// must not see these messages again), disconnect or log in anew (after which
// this handle is gone). Dispatch works on the copy only.
void TSybConnect::CheckMessages() {
    // A released connection has no queue left to read.
    if (!FConnection) return;
    CS_CONNECTION* const handle = FConnection;
    const uint32_t login = FLoginSerial;
    // Whether a handler left the login these messages belong to in place.
    const auto sameLogin = [&] { return FConnection == handle && FLoginSerial == login; };

    TSybMessageProc onMessage = FOnServerMessage;
    TSybMessageProc onError = FOnServerError;
    if (FActiveQuery) {
        if (TSybMessageProc q = ActiveQueryOnServerMessage()) onMessage = std::move(q);
        if (TSybMessageProc q = ActiveQueryOnServerError()) onError = std::move(q);
    }

    TUndelivered batch;
    if (FUndelivered.Of == handle) batch = std::move(FUndelivered); // cleared whenever a login ends
    FUndelivered = {};
    // Nothing is cleared when a read fails: the next check reads it all again.
    const auto readFailed = [&] {
        FUndelivered = std::move(batch);
        HandlingFailed();
    };
    CS_INT serverCount = 0;
    if (Ctpublic::ct_diag(handle, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &serverCount) != CS_SUCCEED)
        readFailed();
    std::vector<Cspublic::CS_SERVERMSG> server(static_cast<size_t>(std::max<CS_INT>(serverCount, 0)));
    for (CS_INT i = 1; i <= serverCount; ++i)
        if (Ctpublic::ct_diag(handle, CS_GET, CS_SERVERMSG_TYPE, i, &server[static_cast<size_t>(i - 1)]) !=
            CS_SUCCEED)
            readFailed();
    CS_INT clientCount = 0;
    if (Ctpublic::ct_diag(handle, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &clientCount) != CS_SUCCEED)
        readFailed();
    std::vector<Cspublic::CS_CLIENTMSG> client(static_cast<size_t>(std::max<CS_INT>(clientCount, 0)));
    for (CS_INT i = 1; i <= clientCount; ++i)
        if (Ctpublic::ct_diag(handle, CS_GET, CS_CLIENTMSG_TYPE, i, &client[static_cast<size_t>(i - 1)]) !=
            CS_SUCCEED)
            readFailed();
    Ctpublic::ct_diag(handle, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr);
    batch.Of = handle;
    batch.Server.insert(batch.Server.end(), server.begin(), server.end());
    batch.Client.insert(batch.Client.end(), client.begin(), client.end());

    std::string collected;
    for (size_t i = 0; i < batch.Server.size(); ++i) {
        // On the stack: gone on every path, also when a handler raises.
        const TSybServerMessage msg(&batch.Server[i]);
        bool handled = false;
        try {
            if (msg.GetSeverity() >= 11) {
                if (onError) onError(msg, handled);
                if (!handled) AddText(collected, msg.GetMsgText());
            } else if (onMessage) {
                onMessage(msg, handled);
            }
        } catch (...) {
            // The rest waits for the next check, unless the handler ended the
            // login they belong to.
            if (sameLogin()) {
                batch.Server.erase(batch.Server.begin(), batch.Server.begin() + static_cast<std::ptrdiff_t>(i + 1));
                FUndelivered = std::move(batch);
            }
            throw;
        }
    }

    for (const Cspublic::CS_CLIENTMSG& record : batch.Client) {
        const TSybClientMessage msg(&record);
        // Severity 0 is the library's information: it neither breaks the
        // connection nor turns the call into a failure.
        if (msg.GetSeverity() == 0) continue;
        // The library gave up on the connection. A handler may already have
        // replaced it: a newer login is not ours to drop.
        if (sameLogin()) {
            ReleaseConnection();
            FConnected = false;
        }
        AddText(collected, msg.GetMsgText());
        break;
    }

    if (!vcl::Trim(collected).empty()) throw vcl::Exception(collected);
}

} // namespace SybConnect
