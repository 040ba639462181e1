/*
 * Byte-level text helpers. Trimming treats every byte at or below a space as blank, and case
 * folding lowers byte by byte with std::tolower. AppendPrintable escapes control bytes and DEL
 * while copying plain runs whole, and HexBytes writes bytes as uppercase hex digits after "0x".
 */
#include "tools/kestrel-sql/Text.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace KestrelSql {

// Control bytes count as blanks and bytes above 127 never do, e.g. "\t go \r" gives "go".
std::string TrimText(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string LowerText(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return LowerText(a) == LowerText(b); }

// For example "  \set  x 1 " returns "\set" with rest "x 1"; blank input gives "" for both.
std::string FirstWord(const std::string& s, std::string& rest) {
    const std::string t = TrimText(s);
    size_t i = 0;
    while (i < t.size() && static_cast<unsigned char>(t[i]) > ' ') ++i;
    rest = TrimText(t.substr(i));
    return t.substr(0, i);
}

void AppendPrintable(std::string& Out, const char* Data, size_t Size) {
    const char* end = Data + Size;
    while (Data < end) {
        // Plain runs are copied whole, found eight bytes at a time.
        const char* run = Data;
        for (; end - run >= 8; run += 8) {
            uint64_t word;
            std::memcpy(&word, run, 8);
            constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
            // XOR turns each 127 byte into 0, and the second test finds any zero byte. In both
            // tests, bytes at 128 or above are masked out by ~word.
            const uint64_t del = word ^ (127 * ones);
            // A byte below ' ' or equal to 127 sets its high bit here.
            if (((word - ' ' * ones) & ~word & highs) | ((del - ones) & ~del & highs)) break;
        }
        while (run < end && static_cast<unsigned char>(*run) >= ' ' && *run != 127) ++run;
        // The byte loop above finds the exact stop inside the eight bytes that failed, or within a
        // tail shorter than eight.
        Out.append(Data, run);
        if (run == end) break;
        const auto c = static_cast<unsigned char>(*run);
        if (c == '\n') Out += "\\n";
        else if (c == '\t') Out += "\\t";
        else if (c == '\r') Out += "\\r";
        else {
            static const char digits[] = "0123456789ABCDEF";
            // Any other control byte becomes \xNN, e.g. 0x1B gives "\x1B" and 127 gives "\x7F".
            const char hex[4] = {'\\', 'x', digits[c >> 4], digits[c & 15]};
            Out.append(hex, 4);
        }
        Data = run + 1;
    }
}

std::string Printable(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    AppendPrintable(r, s.data(), s.size());
    return r;
}

// For example, bytes 0x01 0xAB give "0x01AB"; empty input gives "0x".
std::string HexBytes(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string r = "0x";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        r += digits[c >> 4];
        r += digits[c & 15];
    }
    return r;
}

} // namespace KestrelSql
