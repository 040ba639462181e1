/*
 * Feeds one fuzz input to one decoder and returns whether the decoder accepted it. Only the
 * decoder's own ProtocolError is caught, so any other exception still escapes to the harness.
 * Language and Dynamic go on past decoding into parameter binding, batch splitting and
 * translation, and there a SqlError still counts as accepted. Packets replays the bytes as a
 * client stream through a local socket pair into PacketIO. Targets is the registry that names each
 * entry point.
 */
#include "sandbox/fuzz/Targets.h"

#include <sys/socket.h>
#include <unistd.h>

#include "sandbox/engine/Dynamic.h"
#include "sandbox/engine/LanguageParams.h"
#include "sandbox/net/PacketIO.h"
#include "sandbox/sql/Splitter.h"
#include "sandbox/sql/SqlError.h"
#include "sandbox/sql/Translate.h"
#include "sandbox/tds/Decode.h"
#include "sandbox/tds/Login.h"
#include "sandbox/tds/Requests.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::fuzz {

namespace {

// Both ends of a local stream socket, closed on exit.
struct SocketPair {
    // Both descriptors or neither: a failed socketpair leaves -1 in both, which the destructor
    // skips, and copying is deleted so a descriptor cannot be closed twice.
    int fd[2] = {-1, -1};
    SocketPair() {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fd) != 0) fd[0] = fd[1] = -1;
    }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
};

// Caps the Packets input, because the whole input is sent before PacketIO starts reading, so all
// of it must fit in the socket buffer.
constexpr size_t kMaxStream = 65536;  // written whole before anything reads

}  // namespace

bool Login(const uint8_t* data, size_t size) {
    try {
        (void)tds::ParseLogin(tds::Buffer(data, data + size));
        return true;
    } catch (const tds::ProtocolError&) {
        return false;
    }
}

bool Params(const uint8_t* data, size_t size) {
    tds::Reader r(data, size);
    try {
        (void)tds::ReadParams(r);
        return true;
    } catch (const tds::ProtocolError&) {
        return false;
    }
}

bool Rpc(const uint8_t* data, size_t size) {
    tds::Reader r(data, size);
    try {
        (void)tds::ReadRpc(r);
        return true;
    } catch (const tds::ProtocolError&) {
        return false;
    }
}

bool Language(const uint8_t* data, size_t size) {
    tds::Reader r(data, size);
    tds::LanguageRequest req;
    try {
        req = tds::ReadLanguage(r);
    } catch (const tds::ProtocolError&) {
        return false;
    }
    // What a session does with the text before running it; SQL errors are
    // answers to the client, not decoding failures.
    try {
        if (req.hasParams) (void)engine::BindLanguageParams(req.text, std::move(req.params));
        sql::TranslateContext ctx;
        // Every @@ global translates to NULL, so translation can run without a session.
        ctx.global = [](const std::string&) { return std::string("NULL"); };
        for (const sql::Statement& s : sql::SplitBatch(req.text)) (void)sql::Translate(s.tokens, ctx);
    } catch (const SqlError&) {
    }
    return true;
}

bool Dynamic(const uint8_t* data, size_t size) {
    tds::Reader r(data, size);
    tds::DynamicRequest req;
    try {
        // The first byte picks the token form; any other byte is refused as not decoded, and
        // ReadDynamic is told whether it has the second form.
        const uint8_t token = r.U8();
        if (token != tds::kTokDynamic && token != tds::kTokDynamic2) return false;
        req = tds::ReadDynamic(r, token == tds::kTokDynamic2);
    } catch (const tds::ProtocolError&) {
        return false;
    }
    // What a session does with a statement before it keeps or runs it; SQL
    // errors are answers to the client.
    try {
        const engine::PreparedStatement p = engine::ParseDynamic(engine::DynamicStatementText(req.text, req.id));
        sql::TranslateContext ctx;
        ctx.global = [](const std::string&) { return std::string("NULL"); };
        for (const sql::Statement& s : p.statements) (void)sql::Translate(s.tokens, ctx);
    } catch (const SqlError&) {
    }
    return true;
}

bool Packets(const uint8_t* data, size_t size) {
    if (size > kMaxStream) return false;
    SocketPair p;
    if (p.fd[0] < 0) return false;
    // Asks for a 1 MiB send buffer so the sends can finish with no reader running; a send that
    // returns 0 or fails ends the run with false.
    int buf = 1 << 20;
    (void)::setsockopt(p.fd[1], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(p.fd[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(p.fd[1], SHUT_WR);
    net::PacketIO io(p.fd[0]);
    // The loop ends only through an exception: ConnectionClosed at the end of the stream means
    // accepted, and ProtocolError means refused.
    try {
        // Messages, with the attention scan a running request does between them.
        for (;;) {
            (void)io.ReadMessage(1000);
            (void)io.PollAttention();
        }
    } catch (const net::ConnectionClosed&) {
        return true;  // the stream ended
    } catch (const tds::ProtocolError&) {
        return false;
    }
}

const std::vector<Target>& Targets() {
    // Built once, on the first call. Each name must match a harness fuzz_<name> and its corpus
    // folder.
    static const std::vector<Target> all = {
        {"login", Login}, {"params", Params}, {"rpc", Rpc}, {"language", Language}, {"packets", Packets},
        {"dynamic", Dynamic},
    };
    return all;
}

}  // namespace sandbox::fuzz
