// Timeouts that end the call. Under inline diagnostics FreeTDS 1.3 queues
// client message 20003 when a login or command timeout expires and then waits
// on; answering CS_FAIL instead makes it send a logout and wait up to 5 s more
// for a server that no longer answers. So the adapter's ct_diag, after the
// real CS_INIT, gives the connection a client-message callback of its own:
// every message still goes to the inline queue exactly as before, and on 20003
// the connection's socket is shut down. FreeTDS's wait then wakes, reads the
// end of the stream, marks the connection dead and fails the call at once.
//
// FreeTDS's CT-Library offers no way to reach the socket, so it is read from
// the leading fields of FreeTDS 1.3's connection records (a MARS build, as
// the distributions ship it) and checked before use: the version the library
// reports, the records pointing back at the connection, and the descriptor
// being a stream socket. When any check fails the callback answers CS_FAIL:
// FreeTDS then ends a command itself, but a login can still wait on, as
// FreeTDS keeps retrying its logout.
//
// The callback runs on the thread that is blocked inside FreeTDS, so the
// socket cannot be closed under it.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "binding/Ctpublic.h"

using namespace Cstypes;
using Cspublic::CS_CLIENTMSG;
using Cspublic::CS_CLIENTMSG_FUNC;

#define KESTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// FreeTDS's number for "Adaptive Server connection timed out".
constexpr CS_INT kTimedOut = 20003;

// The leading fields of FreeTDS 1.3's records, as far as the socket.
struct TdsConnectionHead {
    std::uint16_t TdsVersion;
    std::uint32_t ProductVersion;
    char* ProductName;
    int Socket;
};
struct TdsSocketHead {
    TdsConnectionHead* Connection; // a pointer in MARS builds
    void* Parent;                  // the CS_CONNECTION
};
struct CtConnectionHead {
    CS_CONTEXT* Context;
    void* Login;
    TdsSocketHead* Socket;
};

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

Ctpublic::Tct_diag RealDiag() {
    static const auto fn = Next<Ctpublic::Tct_diag>("ct_diag");
    return fn;
}

Ctpublic::Tct_callback RealCallback() {
    static const auto fn = Next<Ctpublic::Tct_callback>("ct_callback");
    return fn;
}

// The records are only read from a library that says it is FreeTDS 1.3.
bool LayoutKnown(CS_CONTEXT* context) {
    static const bool known = [context] {
        const auto config = Next<Ctpublic::Tct_config>("ct_config");
        if (!config || !context) return false;
        char version[128] = {};
        CS_INT length = 0;
        if (config(context, CS_GET, CS_VER_STRING, version, sizeof version, &length) != CS_SUCCEED) return false;
        return std::strncmp(version, "freetds v1.3.", 13) == 0;
    }();
    return known;
}

// The connection's socket, or -1 when it cannot be found safely.
int SocketOf(CS_CONTEXT* context, CS_CONNECTION* connection) {
    if (!context || !connection || !LayoutKnown(context)) return -1;
    const auto* con = reinterpret_cast<const CtConnectionHead*>(connection);
    if (con->Context != context || !con->Socket) return -1;
    const TdsSocketHead* tds = con->Socket;
    if (tds->Parent != connection || !tds->Connection) return -1;
    const int fd = tds->Connection->Socket;
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return -1;
    return fd;
}

CS_RETCODE OnClientMessage(CS_CONTEXT* context, CS_CONNECTION* connection, CS_CLIENTMSG* message) {
    CS_RETCODE rc = CS_SUCCEED;
    CS_CLIENTMSG_FUNC queue = nullptr;
    if (RealCallback() && RealCallback()(context, nullptr, CS_GET, CS_CLIENTMSG_CB, &queue) == CS_SUCCEED && queue &&
        queue != &OnClientMessage)
        rc = queue(context, connection, message);
    if (!message || message->msgnumber != kTimedOut) return rc;
    const int fd = SocketOf(context, connection);
    if (fd < 0) return CS_FAIL;
    shutdown(fd, SHUT_RDWR);
    return CS_SUCCEED;
}

} // namespace

KESTREL_EXPORT CS_RETCODE ct_diag(CS_CONNECTION* connection, CS_INT operation, CS_INT type, CS_INT idx,
                                  CS_VOID* buffer) {
    const Ctpublic::Tct_diag real = RealDiag();
    if (!real) return CS_FAIL;
    const CS_RETCODE rc = real(connection, operation, type, idx, buffer);
    if (rc == CS_SUCCEED && operation == CS_INIT && connection && RealCallback())
        RealCallback()(nullptr, connection, CS_SET, CS_CLIENTMSG_CB, reinterpret_cast<CS_VOID*>(&OnClientMessage));
    return rc;
}

static_assert(std::is_same_v<decltype(&ct_diag), Ctpublic::Tct_diag>);
static_assert(std::is_same_v<decltype(&OnClientMessage), CS_CLIENTMSG_FUNC>);
