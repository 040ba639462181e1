// Packet reassembly: the input is the byte stream a client sends, read back
// as messages (with the attention scan a running request does between them)
// until the stream ends or is rejected.
#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

#include "sandbox/net/PacketIO.h"

namespace {

// Both ends of a local stream socket, closed on exit.
struct Pair {
    int fd[2] = {-1, -1};
    Pair() { (void)::socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~Pair() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input must fit the socket buffer: nothing reads while it is written.
    if (size > 65536) return 0;
    Pair p;
    if (p.fd[0] < 0) return 0;
    int buf = 1 << 20;
    ::setsockopt(p.fd[1], SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
    for (size_t sent = 0; sent < size;) {
        const ssize_t n = ::send(p.fd[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return 0;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(p.fd[1], SHUT_WR);
    sandbox::net::PacketIO io(p.fd[0]);
    try {
        for (;;) {
            (void)io.ReadMessage(1000);
            (void)io.PollAttention();
        }
    } catch (const sandbox::net::ConnectionClosed&) {
    } catch (const sandbox::tds::ProtocolError&) {
    }
    return 0;
}
