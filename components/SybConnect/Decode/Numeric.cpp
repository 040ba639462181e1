// Numeric and decimal values as doubles.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "components/SybConnect.h"
#include "components/SybConnect/Decode/Decode.h"

namespace SybConnect::Decode {

namespace {
// Magnitude bytes for a precision; 0 where the table has no entry.
constexpr std::array<uint8_t, 39> MagnitudeTable = [] {
    std::array<uint8_t, 39> table{};
    const struct {
        int From, To, Bytes;
    } ranges[] = {{1, 2, 1},   {3, 4, 2},   {5, 7, 3},   {8, 9, 4},   {10, 12, 5},
                  {13, 14, 6}, {15, 16, 7}, {17, 19, 8}, {20, 20, 9}, {38, 38, 16}};
    for (const auto& r : ranges)
        for (int p = r.From; p <= r.To; ++p) table[static_cast<size_t>(p)] = static_cast<uint8_t>(r.Bytes);
    return table;
}();

int MagnitudeBytes(int Precision) {
    return Precision >= 0 && Precision < static_cast<int>(MagnitudeTable.size())
               ? MagnitudeTable[static_cast<size_t>(Precision)]
               : 0;
}

// 10^0 .. 10^22 are exact doubles, and pow gives exactly them; from 10^23
// on the correctly rounded constant and pow's result can differ by an ulp
// (10^23 does), so those scales keep pow and the quotient stays the same.
constexpr std::array<double, 23> ExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double PowerOfTen(int Scale) {
    if (Scale < static_cast<int>(ExactPowersOfTen.size())) return ExactPowersOfTen[static_cast<size_t>(Scale)];
    return std::pow(10.0, Scale);
}
} // namespace

double DecodeNumeric(const uint8_t* Value) {
    const int precision = Value[0];
    const int scale = Value[1];
    const bool negative = Value[2] != 0;
    const int m = MagnitudeBytes(precision);
    if (m == 0) throw ESybQueryError(vcl::Format("Precision %d not supported for numeric types", {precision}));
    double value = 0.0;
    if (m <= 6) {
        // Up to 48 bits: every partial sum below is exact in a double, so
        // one conversion of the integer gives the same value.
        // The record's 35 bytes hold eight from the first magnitude byte on.
        uint64_t bytes;
        std::memcpy(&bytes, Value + 3, sizeof bytes);
        if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
        value = static_cast<double>(bytes >> (64 - 8 * m));
    } else {
        double weight = 1.0;
        // From the least significant byte up.
        for (int k = m; k >= 1; --k) {
            value += Value[2 + k] * weight;
            weight *= 256.0;
        }
    }
    if (negative) value = -value;
    if (scale > 0) value /= PowerOfTen(scale);
    return value;
}

} // namespace SybConnect::Decode
