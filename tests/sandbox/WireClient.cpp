/*
 * Speaks raw TDS to a server on the loopback interface, below any client library. LoginRecord
 * fills a fixed 568-byte login record whose text fields each carry their length in the byte after
 * the field, and Login sends that record as a packet of type 0x02 and reads the answer. SendPacket
 * cuts any payload into headered packets and hands each one to Send, which loops until every byte
 * has been written. ReadReply rebuilds packets from the socket until one has its EOM bit set.
 */
#include "WireClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sandbox::testing {

namespace {

// Copies at most `size` bytes, so longer values are cut short, and writes the copied length into
// the byte just past the field. For example, "testhost" at offset 0 with size 30 fills bytes 0 to
// 7, and byte 30 becomes 8. The caller must leave offset + size inside rec.
void PutField(std::vector<uint8_t>& rec, size_t offset, size_t size, const std::string& value) {
    const size_t n = value.size() < size ? value.size() : size;
    std::memcpy(rec.data() + offset, value.data(), n);
    rec[offset + size] = static_cast<uint8_t>(n);
}

}  // namespace

std::vector<uint8_t> LoginRecord(const std::string& user, const std::string& password, const std::string& charset) {
    std::vector<uint8_t> rec(568, 0);
    PutField(rec, 0, 30, "testhost");
    PutField(rec, 31, 30, user);
    PutField(rec, 62, 30, password);
    PutField(rec, 93, 30, "1");
    rec[124] = 3, rec[125] = 1, rec[126] = 6, rec[127] = 10, rec[128] = 9, rec[129] = 1;
    PutField(rec, 140, 30, "wire");
    PutField(rec, 171, 30, "SANDBOX");
    rec[458] = 5;
    std::memcpy(rec.data() + 462, "CT-Library", 10);
    rec[472] = 10;
    rec[473] = 5;
    PutField(rec, 480, 30, "us_english");
    PutField(rec, 525, 30, charset);
    rec[556] = 1;
    PutField(rec, 557, 6, "512");
    return rec;
}

// If connect fails the socket is closed and FFd stays -1, so the destructor has nothing to close.
WireClient::WireClient(int port) {
    FFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(FFd);
        FFd = -1;
    }
}

WireClient::~WireClient() {
    if (FFd >= 0) ::close(FFd);
}

bool WireClient::Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE, so the
        // result is false and the process is not killed.
        const ssize_t n = ::send(FFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool WireClient::SendPacket(uint8_t type, const std::vector<uint8_t>& payload, bool eom) {
    // FreeTDS's block size: 512-byte packets.
    size_t pos = 0;
    do {
        // Each chunk holds at most 504 bytes, leaving room for an 8-byte header. A 1000-byte
        // payload goes out as two packets with totals 512 and 504, and only the second one can
        // carry status 1.
        const size_t len = payload.size() - pos < 504 ? payload.size() - pos : 504;
        const bool last = pos + len == payload.size();
        const size_t total = len + 8;
        // The header is the type, a status byte that is 1 only on the last chunk when eom is set,
        // the total length as a big-endian 16-bit value, and four zero bytes.
        std::vector<uint8_t> p = {type, static_cast<uint8_t>(last && eom ? 1 : 0), static_cast<uint8_t>(total >> 8),
                                  static_cast<uint8_t>(total), 0, 0, 0, 0};
        p.insert(p.end(), payload.begin() + static_cast<long>(pos), payload.begin() + static_cast<long>(pos + len));
        if (!Send(p)) return false;
        pos += len;
    } while (pos < payload.size());
    return true;
}

bool WireClient::Login(const std::string& password, const std::string& charset, std::vector<uint8_t>* out) {
    if (!SendPacket(0x02, LoginRecord("sa", password, charset))) return false;
    std::vector<uint8_t> local;
    std::vector<uint8_t>& reply = out ? *out : local;
    if (ReadReply(5000, &reply) != Outcome::Reply) return false;
    // Checks every offset of the gathered payload rather than walking through its tokens.
    for (size_t i = 0; i + 3 < reply.size(); ++i)
        if (reply[i] == 0xAD && reply[i + 3] == 5) return true;
    return false;
}

// The buffer is local to each call. The timeout applies to each poll on its own, not to the whole
// reply.
WireClient::Outcome WireClient::ReadReply(int timeoutMs, std::vector<uint8_t>* payload) {
    std::vector<uint8_t> in;
    for (;;) {
        // Whole packets at the front of the input.
        while (in.size() >= 8) {
            const size_t len = static_cast<size_t>(in[2]) << 8 | in[3];
            // A packet is taken only once all of its bytes have arrived. Until then the loop polls
            // for more input.
            if (len < 8 || in.size() < len) break;
            const bool eom = in[1] & 1;
            if (payload) payload->insert(payload->end(), in.begin() + 8, in.begin() + static_cast<long>(len));
            in.erase(in.begin(), in.begin() + static_cast<long>(len));
            if (eom) return Outcome::Reply;
        }
        pollfd p{FFd, POLLIN, 0};
        // Returns Silent both when the poll times out and when poll fails.
        if (::poll(&p, 1, timeoutMs) <= 0) return Outcome::Silent;
        uint8_t buf[4096];
        const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
        if (n <= 0) return Outcome::Closed;
        in.insert(in.end(), buf, buf + n);
    }
}

std::vector<uint8_t> LanguageToken(const std::string& sql) {
    std::vector<uint8_t> p = {0x21};
    const uint32_t len = static_cast<uint32_t>(sql.size() + 1);
    // The length is written little-endian and counts the zero byte that follows as well as the
    // text. For "select 1" the bytes are 09 00 00 00.
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<uint8_t>(len >> (8 * k)));
    p.push_back(0);
    p.insert(p.end(), sql.begin(), sql.end());
    return p;
}

}  // namespace sandbox::testing
