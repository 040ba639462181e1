/*
 * Frames a client socket's byte stream into packets of a type byte, a status byte and a big-endian
 * 16-bit length at offsets 2 and 3 that counts the header too. Fill appends received bytes to FIn.
 * NextPacket peels complete packets off its front, and ReadMessage joins their payloads until the
 * EOM status bit. PollAttention and WaitAttention scan FIn for an attention while a request runs,
 * leaving other packets alone unless an attention follows them. Send cuts reply bytes into
 * response packets of FPacketSize, batches them in FSendBuf and hands them to WriteAll, which
 * waits for the client under a send timeout that restarts on progress.
 */
#include "sandbox/net/PacketIO.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>

#include "sandbox/tds/Wire.h"

namespace sandbox::net {

using tds::ProtocolError;

namespace {

// Reads the 16-bit length from offsets 2 and 3, high byte first, so bytes 1 and 44 give 300. The
// caller must make sure at least four bytes are buffered.
size_t PacketLength(const tds::Buffer& in) { return static_cast<size_t>(in[2]) << 8 | in[3]; }

bool KnownType(uint8_t t) {
    return t == tds::kPacketLanguage || t == tds::kPacketLogin || t == tds::kPacketNormal || t == tds::kPacketAttention;
}

}  // namespace

// Waits up to timeoutMs for data (negative waits with no limit, 0 only checks), then takes at most
// 8192 bytes in one non-blocking recv. A wakeup that finds nothing still returns true, and callers
// loop; false means only that poll timed out.
bool PacketIO::Fill(int timeoutMs) {
    pollfd p{FFd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw ConnectionClosed(std::string("poll failed: ") + std::strerror(errno));
        if (r == 0) return false;
        break;
    }
    uint8_t buf[8192];
    const ssize_t n = ::recv(FFd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) throw ConnectionClosed("end of file");
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        throw ConnectionClosed(std::string("read failed: ") + std::strerror(errno));
    }
    FIn.insert(FIn.end(), buf, buf + n);
    return true;
}

// Rejects a bad type as soon as one byte has arrived, without waiting for a whole header. The
// length is checked once its two bytes are in, because the payload copy in NextPacket needs len to
// be at least the header size.
void PacketIO::CheckHeader() const {
    if (!KnownType(FIn[0])) throw ProtocolError("unknown packet type " + std::to_string(FIn[0]));
    if (FIn.size() >= 4 && PacketLength(FIn) < tds::kHeaderSize)
        throw ProtocolError("packet length " + std::to_string(PacketLength(FIn)) + " is shorter than its header");
}

// Takes one complete packet from the front of FIn and appends its payload to payload, which is not
// cleared first. A partial packet stays buffered, and false means more bytes are needed.
bool PacketIO::NextPacket(uint8_t& type, uint8_t& status, tds::Buffer& payload) {
    if (FIn.empty()) return false;
    CheckHeader();
    if (FIn.size() < tds::kHeaderSize) return false;
    const size_t len = PacketLength(FIn);
    if (FIn.size() < len) return false;
    type = FIn[0];
    status = FIn[1];
    payload.insert(payload.end(), FIn.begin() + tds::kHeaderSize, FIn.begin() + static_cast<long>(len));
    FIn.erase(FIn.begin(), FIn.begin() + static_cast<long>(len));
    return true;
}

Message PacketIO::ReadMessage(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // A negative timeout never consults the deadline; the clamp only keeps the span it is computed
    // from non-negative.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // What is left of the deadline: a client trickling bytes must not restart it.
    auto left = [&]() -> int {
        if (timeoutMs < 0) return -1;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (ms <= 0) throw ConnectionClosed("timed out waiting for the client");
        return static_cast<int>(ms);
    };
    Message m;
    bool started = false;
    for (;;) {
        uint8_t type = 0, status = 0;
        tds::Buffer payload;
        // Refills until a whole packet is buffered. Fill returning false and left() finding the
        // deadline passed both end in the same timeout error.
        while (!NextPacket(type, status, payload)) {
            if (!Fill(left())) throw ConnectionClosed("timed out waiting for the client");
        }
        if (type == tds::kPacketAttention) {
            // An attention drops whatever part of a request came before it.
            return Message{type, {}};
        }
        // Every packet of one message must have the first packet's type.
        if (started && type != m.type) throw ProtocolError("packet type changed in the middle of a message");
        started = true;
        m.type = type;
        // The check runs before appending, so the payload never exceeds kMaxMessage; a message of
        // exactly 4194304 bytes is still accepted.
        if (m.payload.size() + payload.size() > kMaxMessage)
            throw ProtocolError("message longer than " + std::to_string(kMaxMessage) + " bytes");
        m.payload.insert(m.payload.end(), payload.begin(), payload.end());
        if (status & tds::kStatusEom) return m;
    }
}

// Runs before each Fill during a request. Since one Fill adds at most 8192 bytes, FIn stays below
// kMaxQueued plus one read.
void PacketIO::CheckQueued() const {
    if (FIn.size() >= kMaxQueued)
        throw ProtocolError("more than " + std::to_string(kMaxQueued) + " bytes sent ahead of a running request");
}

// Walks whole packets from the front without removing any until it finds an attention. It then
// erases everything up to and including that attention, so requests queued ahead of it are dropped
// with it and later bytes stay. An incomplete packet or one with an unknown type ends the scan.
bool PacketIO::TakeAttention() {
    size_t pos = 0;
    while (FIn.size() - pos >= tds::kHeaderSize) {
        // Garbage is left for ReadMessage to report.
        if (!KnownType(FIn[pos])) return false;
        const size_t len = static_cast<size_t>(FIn[pos + 2]) << 8 | FIn[pos + 3];
        if (len < tds::kHeaderSize || FIn.size() - pos < len) return false;
        if (FIn[pos] == tds::kPacketAttention) {
            FIn.erase(FIn.begin(), FIn.begin() + static_cast<long>(pos + len));
            return true;
        }
        pos += len;
    }
    return false;
}

bool PacketIO::PollAttention() {
    CheckQueued();
    // The zero timeout makes this a non-blocking read, and its result is not needed because
    // TakeAttention looks at whatever is buffered.
    Fill(0);
    return TakeAttention();
}

bool PacketIO::WaitAttention(int ms) {
    if (PollAttention()) return true;
    CheckQueued();
    // Only one Fill happens here, so any readable data ends the wait, not just an attention, and
    // the result can be false before ms has passed.
    if (!Fill(ms)) return false;
    return TakeAttention();
}

void PacketIO::Send(const uint8_t* data, size_t n, bool eom) {
    // Payload bytes per packet: with a packet size of 512, each packet carries 512 minus the
    // header size.
    const size_t chunk = FPacketSize - tds::kHeaderSize;
    // Several packets go out in one send: one system call per packet cost as
    // much as producing the rows.
    constexpr size_t kBatch = 64 * 1024;
    size_t pos = 0;
    // An empty send still runs once and emits a single header-only packet, which carries EOM when
    // eom is set.
    do {
        FSendBuf.clear();
        do {
            const size_t len = n - pos < chunk ? n - pos : chunk;
            const bool last = pos + len == n;
            const size_t total = len + tds::kHeaderSize;
            // The length goes high byte first, as PacketLength reads it, and the trailing header
            // bytes are zero. Only the final packet of this call can carry EOM, so a reply sent in
            // several calls is ended by the last one.
            const uint8_t header[tds::kHeaderSize] = {tds::kPacketResponse,
                                                      static_cast<uint8_t>(last && eom ? tds::kStatusEom : 0),
                                                      static_cast<uint8_t>(total >> 8),
                                                      static_cast<uint8_t>(total),
                                                      0, 0, 0, 0};
            FSendBuf.insert(FSendBuf.end(), header, header + tds::kHeaderSize);
            FSendBuf.insert(FSendBuf.end(), data + pos, data + pos + len);
            pos += len;
        } while (pos < n && FSendBuf.size() + FPacketSize <= kBatch);
        WriteAll(FSendBuf.data(), FSendBuf.size());
    } while (pos < n);
}

// Sends without blocking and polls for POLLOUT while the socket buffer is full. MSG_NOSIGNAL turns
// a closed peer into an error return instead of SIGPIPE.
void PacketIO::WriteAll(const uint8_t* bytes, size_t total) {
    // The deadline restarts whenever the client takes something: a client that
    // stops reading cannot hold the session, one that reads slowly still gets its reply.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FSendTimeoutMs);
    size_t sent = 0;
    while (sent < total) {
        const ssize_t w = ::send(FFd, bytes + sent, total - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int wait = -1;
            // With a negative send timeout, poll waits with no limit and the deadline is never
            // read.
            if (FSendTimeoutMs >= 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0) throw SendTimedOut("the client read nothing for " + std::to_string(FSendTimeoutMs) + " ms");
                wait = static_cast<int>(left);
            }
            pollfd p{FFd, POLLOUT, 0};
            const int r = ::poll(&p, 1, wait);
            // Both readiness and EINTR loop back to the send, which reports any socket error
            // itself.
            if (r < 0 && errno != EINTR) throw ConnectionClosed(std::string("poll failed: ") + std::strerror(errno));
            continue;
        }
        // A return of 0 is treated as a failure too, so the loop cannot spin without progress.
        if (w <= 0) throw ConnectionClosed(std::string("write failed: ") + std::strerror(errno));
        sent += static_cast<size_t>(w);
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FSendTimeoutMs);
    }
}

}  // namespace sandbox::net
