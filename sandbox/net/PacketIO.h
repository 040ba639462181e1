// One client socket: reassembles client messages from packets (bounded sizes,
// ProtocolError on malformed input), notices attentions while a reply is being
// produced, and sends reply token streams split into packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "sandbox/tds/Buffer.h"

namespace sandbox::net {

// The peer went away (end of file, reset, or the server is stopping).
class ConnectionClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The client read nothing of a reply for the send timeout.
class SendTimedOut : public ConnectionClosed {
public:
    using ConnectionClosed::ConnectionClosed;
};

struct Message {
    uint8_t type = 0;
    tds::Buffer payload;
};

class PacketIO {
public:
    static constexpr size_t kMaxMessage = 4 * 1024 * 1024;  // longest request accepted
    // Input a client may send ahead while its request runs.
    static constexpr size_t kMaxQueued = kMaxMessage + 65536;

    explicit PacketIO(int fd) : FFd(fd) {}
    PacketIO(const PacketIO&) = delete;
    PacketIO& operator=(const PacketIO&) = delete;

    // Blocks for one whole message (an attention is a message of its own).
    // timeoutMs bounds the whole message, however the bytes trickle in; < 0
    // waits for ever. Throws ConnectionClosed at end of file or timeout, ProtocolError on a malformed or oversized message.
    Message ReadMessage(int timeoutMs = -1);

    // Without blocking: consumes an attention that has arrived, with any
    // request queued before it (the attention cancels those too).
    bool PollAttention();
    // Waits up to ms for an attention; true when one arrived. Throws
    // ConnectionClosed at end of file, so a server stopping its sessions
    // wakes the wait.
    bool WaitAttention(int ms);

    void SetPacketSize(size_t size) { FPacketSize = size; }
    size_t PacketSize() const { return FPacketSize; }

    // Sends bytes [0, n) of `data` as response packets; the last one has EOM
    // when `eom`. Throws ConnectionClosed when the write fails, SendTimedOut
    // when a packet cannot go out within the send timeout.
    void Send(const uint8_t* data, size_t n, bool eom);

    int Fd() const { return FFd; }
    // Longest wait for the client to make room for one packet; < 0: for ever.
    void SetSendTimeout(int ms) { FSendTimeoutMs = ms; }

private:
    bool Fill(int timeoutMs);   // reads what is available; false on timeout
    bool NextPacket(uint8_t& type, uint8_t& status, tds::Buffer& payload);
    void CheckHeader() const;
    bool TakeAttention();
    void WriteAll(const uint8_t* bytes, size_t n);
    void CheckQueued() const;

    int FFd;
    size_t FPacketSize = 512;
    int FSendTimeoutMs = -1;
    tds::Buffer FIn;  // received bytes not yet consumed
    tds::Buffer FSendBuf;  // packets on their way out
};

}  // namespace sandbox::net
