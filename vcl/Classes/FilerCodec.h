// Byte-level pieces shared by the reader, the writer and the text
// conversions: little-endian integers and the 10-byte extended floats of the
// binary form, and what counts as an identifier.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace vcl::filer {

inline int64_t LoadLE(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    // Sign-extend the narrower widths.
    if (bytes < 8 && (v >> (bytes * 8 - 1)) & 1) v |= ~uint64_t(0) << (bytes * 8);
    return static_cast<int64_t>(v);
}

inline void StoreLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The x87 extended format: 64-bit mantissa with an explicit integer bit, 15-bit
// exponent biased by 16383, sign. Decoded without relying on long double.
// Returns false for infinities, NaNs and values beyond a double.
inline bool DecodeExtended(const uint8_t* p, double& out) {
    uint64_t mant = 0;
    for (int i = 7; i >= 0; --i) mant = (mant << 8) | p[i];
    const unsigned se = p[8] | (p[9] << 8);
    const bool negative = (se & 0x8000) != 0;
    const int exp = static_cast<int>(se & 0x7FFF);
    if (exp == 0x7FFF) return false;
    double v = mant == 0 ? 0.0 : std::ldexp(static_cast<double>(mant), exp - 16383 - 63);
    if (!std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

inline void EncodeExtended(std::string& out, double v) {
    uint8_t b[10] = {};
    if (v != 0.0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e);  // v = m * 2^e, m in [0.5, 1)
        const uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 64));
        const unsigned exp = static_cast<unsigned>(e + 16382);
        for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mant >> (8 * i));
        b[8] = static_cast<uint8_t>(exp & 0xFF);
        b[9] = static_cast<uint8_t>((exp >> 8) & 0x7F);
    }
    if (std::signbit(v)) b[9] |= 0x80;
    out.append(reinterpret_cast<const char*>(b), 10);
}

inline bool IsIdentStart(unsigned char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

inline bool IsIdent(const std::string& s) {
    if (s.empty() || !IsIdentStart(static_cast<unsigned char>(s[0]))) return false;
    for (unsigned char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

// A property path: identifiers joined by dots.
inline bool IsPropPath(const std::string& s) {
    size_t start = 0;
    while (true) {
        const size_t dot = s.find('.', start);
        if (!IsIdent(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// Deepest nesting of components and values a form may have.
constexpr int kMaxDepth = 64;

} // namespace vcl::filer
