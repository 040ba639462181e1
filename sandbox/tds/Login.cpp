/*
 * Parses the fixed-size login record a client sends first into a LoginRecord. ParseLogin rejects
 * records shorter than kRecordSize and reads each fixed-width text field through Field. It may
 * swap the password for a longer one taken from the remote-password area, and it keeps the default
 * packet size unless that field is all digits. Last, it decodes the optional capability token that
 * starts right after the record.
 */
#include "sandbox/tds/Login.h"

#include <cctype>

#include "sandbox/tds/Wire.h"

namespace sandbox::tds {

namespace {

// Minimum payload length; every offset read below lies inside it, the highest being the length
// byte at 557 + 6 = 563, and the capability token, when present, begins at exactly this offset.
constexpr size_t kRecordSize = 568;

// Each field is `size` bytes at `offset`, followed by its own length byte at offset + size; the
// length is capped at size, so a length byte of 200 on a 30-byte field still yields only 30 bytes.
std::string Field(const Buffer& p, size_t offset, size_t size) {
    size_t len = p[offset + size];
    if (len > size) len = size;
    return std::string(reinterpret_cast<const char*>(p.data() + offset), len);
}

}  // namespace

LoginRecord ParseLogin(const Buffer& p) {
    if (p.size() < kRecordSize) throw ProtocolError("login record of " + std::to_string(p.size()) + " bytes is too short");
    LoginRecord r;
    r.hostName = Field(p, 0, 30);
    r.userName = Field(p, 31, 30);
    r.password = Field(p, 62, 30);
    r.hostProcess = Field(p, 93, 30);
    r.appName = Field(p, 140, 30);
    r.serverName = Field(p, 171, 30);
    // Passwords longer than 30 bytes come whole in the remote-password list,
    // in the entry with an empty server name.
    const size_t remLen = p[457];
    // The remote-password list is used only when its length is 2..255 and its first entry's
    // server-name length is zero; n + 2 <= remLen keeps n at most 253, so bytes 204..456 stay
    // inside the record, and a list password replaces the field only when it is longer.
    if (remLen >= 2 && remLen <= 255 && p[202] == 0) {
        const size_t n = p[203];
        if (n + 2 <= remLen && n > r.password.size()) r.password.assign(reinterpret_cast<const char*>(p.data() + 204), n);
    }
    r.language = Field(p, 480, 30);
    r.charset = Field(p, 525, 30);
    // The packet size is decimal text: "2048" gives 2048, while "20x" or an empty field leaves the
    // default 512.
    const std::string size = Field(p, 557, 6);
    size_t value = 0;
    bool digits = !size.empty();
    for (char c : size) {
        if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
        else value = value * 10 + static_cast<size_t>(c - '0');
    }
    if (digits) r.packetSize = value;
    // Capability token: E2, u16 length, then (type, length, bytes) blocks.
    if (p.size() >= kRecordSize + 3 && p[kRecordSize] == kTokCapability) {
        Reader rd(p.data() + kRecordSize + 1, p.size() - kRecordSize - 1);
        const uint16_t len = rd.U16();
        rd.Need(len);
        Reader caps(p.data() + kRecordSize + 3, len);
        // A single trailing byte is ignored; types other than 1 and 2 are skipped, and a repeated
        // type keeps the last block.
        while (caps.Remaining() >= 2) {
            const uint8_t type = caps.U8();
            const uint8_t n = caps.U8();
            std::string block = caps.Bytes(n);
            if (type == 1) r.capRequest = std::move(block);
            else if (type == 2) r.capResponse = std::move(block);
        }
    }
    return r;
}

}  // namespace sandbox::tds
