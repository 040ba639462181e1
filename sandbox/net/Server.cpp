/*
 * Accepts loopback TCP connections and runs each in its own thread as an engine::Session, tracking
 * its fd, thread and finished flag in a Connection owned by FConnections under FLock. Run polls
 * the listener and a stop descriptor and reaps finished sessions between accepts. Over the
 * connection limit it still starts a session that only refuses the login, up to kMaxRefusing at
 * once. Stopping shuts down every unfinished socket so that blocked sessions return, then joins
 * the threads and closes the fds.
 */
#include "sandbox/net/Server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "sandbox/engine/Session.h"

namespace sandbox::net {

namespace {

// Reads errno right away, so the message names the call that just failed.
[[noreturn]] void Fail(const char* call) {
    throw std::runtime_error(std::string(call) + " failed: " + std::strerror(errno));
}

}  // namespace

Server::~Server() {
    Reap(true);
    if (FListenFd >= 0) ::close(FListenFd);
}

// Binds only 127.0.0.1. With port 0 the kernel picks a port, and getsockname reports it back.
int Server::Listen(int port) {
    FListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListenFd < 0) Fail("socket");
    const int one = 1;
    // Lets a restarted sandbox take its old port while connections linger in TIME_WAIT.
    ::setsockopt(FListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(FListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) Fail("bind");
    if (::listen(FListenFd, 16) < 0) Fail("listen");
    socklen_t len = sizeof addr;
    if (::getsockname(FListenFd, reinterpret_cast<sockaddr*>(&addr), &len) < 0) Fail("getsockname");
    return ntohs(addr.sin_port);
}

// With all false, only threads that have set finished are joined, so the join returns at once.
// With all true, live sessions are first woken by shutdown and then waited for; the fd is closed
// only after the join.
void Server::Reap(bool all) {
    std::lock_guard<std::mutex> guard(FLock);
    for (auto it = FConnections.begin(); it != FConnections.end();) {
        Connection& c = **it;
        if (all && !c.finished) ::shutdown(c.fd, SHUT_RDWR);  // wakes the session's blocking read
        if (all || c.finished) {
            if (c.thread.joinable()) c.thread.join();
            ::close(c.fd);
            it = FConnections.erase(it);
        } else {
            ++it;
        }
    }
}

void Server::Run(int stopFd) {
    for (;;) {
        pollfd fds[2] = {{FListenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        // The one-second timeout lets finished connections be reaped even when nobody connects.
        const int r = ::poll(fds, 2, 1000);
        if (r < 0 && errno != EINTR) Fail("poll");
        // The stop descriptor is checked before accepting, so a pending connection cannot delay
        // shutdown.
        if (fds[1].revents) break;
        Reap(false);
        if (r <= 0 || !(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> guard(FLock);
        size_t refusing = 0;
        for (const auto& c : FConnections) refusing += c->refused ? 1 : 0;
        // Refusing sessions do not count toward maxConnections. With a limit of 10 and 12 entries
        // of which 2 are refusing, 10 are counted and the new client is refused.
        const bool refuse = FConnections.size() - refusing >= FSettings.maxConnections;
        if (refuse) {
            std::fprintf(stderr, "kestrel-sandbox: refusing a connection: %zu connections are open\n",
                         FConnections.size() - refusing);
            // Past kMaxRefusing the client is closed with no reply at all.
            if (refusing >= kMaxRefusing) {
                ::close(fd);
                continue;
            }
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->refused = refuse;
        // The thread keeps this raw pointer, which stays valid because Reap erases a Connection
        // only after joining its thread.
        Connection* raw = c.get();
        const int spid = refuse ? 0 : FNextSpid;
        // Cycles through 1..32767, since 32767 % 32767 + 1 gives 1 again. Refused sessions get 0
        // and use up no number.
        if (!refuse) FNextSpid = FNextSpid % 32767 + 1;
        raw->thread = std::thread([this, raw, spid, refuse] {
            engine::Session session(raw->fd, FSettings, spid);
            if (refuse) session.Refuse();
            else session.Run();
            // Set as the thread's last step, so Reap(false) never joins a thread that is still
            // inside the session.
            raw->finished = true;
        });
        FConnections.push_back(std::move(c));
    }
    Reap(true);
}

}  // namespace sandbox::net
