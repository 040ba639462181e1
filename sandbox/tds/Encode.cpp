/*
 * Writes result-column type descriptions and values in the client wire format. Values held by
 * SQLite (integer, double, text, blob or null) are converted to the declared column type.
 * PutTypeInfo writes the format for a ColumnType, choosing the length-prefixed code when the
 * column is nullable, and PutValue writes each value in the matching layout, so both must be given
 * the same ColumnType. Failed conversions raise implicit-conversion errors: 247 for overflow and
 * 249 for syntax. A NULL in a non-nullable integer, float, datetime or money column raises 233.
 * Money and numerics of up to 18 digits take an integer path through FastScaled; wider values go
 * through sql::Decimal.
 */
#include "sandbox/tds/Encode.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "sandbox/sql/Decimal.h"
#include "sandbox/sql/SqlError.h"
#include "sandbox/tds/Wire.h"

namespace sandbox::tds {

using sql::Kind;
using sql::VType;

namespace {

// Text of the value as quoted in error messages: numbers printed, text cut to 60 bytes, and blobs
// shown as "<binary>".
std::string Shown(const sql::ValueView& v) {
    char buf[64];
    switch (v.type) {
        case VType::Int: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.i)); return buf;
        case VType::Real: std::snprintf(buf, sizeof buf, "%.15g", v.d); return buf;
        case VType::Text: return std::string(v.bytes.substr(0, 60));
        case VType::Blob: return "<binary>";
        default: return "NULL";
    }
}

// Source type name for the same messages; both text and null read as VARCHAR.
std::string SourceName(const sql::ValueView& v) {
    switch (v.type) {
        case VType::Int: return "INT";
        case VType::Real: return "FLOAT";
        case VType::Blob: return "VARBINARY";
        default: return "VARCHAR";
    }
}

[[noreturn]] void Overflow(const sql::ValueView& v, Kind to) {
    throw SqlError(247, 16, 1,
                   "Arithmetic overflow during implicit conversion of " + SourceName(v) + " value '" + Shown(v) +
                       "' to a " + sql::TypeName(to) + " field .");
}

[[noreturn]] void BadSyntax(const sql::ValueView& v, Kind to) {
    throw SqlError(249, 16, 1,
                   "Syntax error during implicit conversion of " + SourceName(v) + " value '" + Shown(v) +
                       "' to a " + sql::TypeName(to) + " field.");
}

bool IsFixedLengthKind(Kind k) { return k == Kind::Char || k == Kind::Binary; }
bool IsCharKind(Kind k) { return k == Kind::Char || k == Kind::VarChar; }

int IntWidth(Kind k) {
    switch (k) {
        case Kind::TinyInt: return 1;
        case Kind::SmallInt: return 2;
        case Kind::Int: return 4;
        default: return 8;
    }
}

// Doubles are truncated toward zero after non-finite values and those at or beyond
// ±9.2233720368547758e18 are rejected. Text must be a base-10 integer, with trailing blanks
// allowed: "42  " gives 42, "4.2" and "" are syntax errors, and "99999999999999999999" passes the
// syntax test and then overflows. Blobs and nulls are syntax errors.
int64_t ToInteger(const sql::ValueView& v, Kind to) {
    switch (v.type) {
        case VType::Int: return v.i;
        case VType::Real:
            if (!std::isfinite(v.d) || v.d >= 9.2233720368547758e18 || v.d <= -9.2233720368547758e18) Overflow(v, to);
            return static_cast<int64_t>(v.d);  // ASE truncates
        case VType::Text: {
            std::string s(v.bytes);
            errno = 0;
            char* end = nullptr;
            const long long n = std::strtoll(s.c_str(), &end, 10);
            while (end && *end == ' ') ++end;
            if (s.empty() || !end || *end) BadSyntax(v, to);
            if (errno == ERANGE) Overflow(v, to);
            return n;
        }
        default: BadSyntax(v, to);
    }
}

// Uses the same text rules as ToInteger but parses with strtod, so "1e3" gives 1000 and "12abc" is
// a syntax error.
double ToDouble(const sql::ValueView& v, Kind to) {
    switch (v.type) {
        case VType::Int: return static_cast<double>(v.i);
        case VType::Real: return v.d;
        case VType::Text: {
            std::string s(v.bytes);
            char* end = nullptr;
            const double d = std::strtod(s.c_str(), &end);
            while (end && *end == ' ') ++end;
            if (s.empty() || !end || *end) BadSyntax(v, to);
            return d;
        }
        default: BadSyntax(v, to);
    }
}

// Produces the bytes for char, binary and text columns. Integers are printed in decimal and
// doubles to 15 significant digits, so 0.1 becomes "0.1"; text and blob bytes pass through
// unchanged.
std::string ToBytes(const sql::ValueView& v) {
    char buf[64];
    switch (v.type) {
        case VType::Int: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.i)); return buf;
        case VType::Real: std::snprintf(buf, sizeof buf, "%.15g", v.d); return buf;
        default: return std::string(v.bytes);
    }
}

// The largest value of a numeric type, as the nearest double.
double LargestAsDouble(const sql::ColumnType& t) {
    // Precision 5 and scale 2 give "99999", with a point inserted 2 from the end, which is
    // "999.99".
    std::string nines(t.precision, '9');
    if (t.scale > 0 && t.scale <= t.precision) nines.insert(nines.size() - t.scale, ".");
    return std::strtod(nines.c_str(), nullptr);
}

// Converts by source type to a Decimal at the given scale; a failed conversion, a null or a blob
// is a syntax error.
sql::Decimal ToDecimal(const sql::ValueView& v, int scale, Kind to) {
    std::optional<sql::Decimal> d;
    switch (v.type) {
        case VType::Int: d = sql::DecimalFromInt(v.i, scale); break;
        case VType::Real: d = sql::DecimalFromReal(v.d, scale); break;
        case VType::Text: d = sql::DecimalFromText(v.bytes, scale); break;
        default: break;
    }
    if (!d) BadSyntax(v, to);
    return *d;
}

// An unscaled value of at most 18 digits: money and narrow numerics without
// going through text.
struct Scaled {
    // Sign kept apart from the magnitude, so the magnitude can use the full uint64 range.
    bool negative = false;
    // Magnitude in units of 10^-scale: 12.5 at scale 4 is 125000.
    uint64_t mag = 0;
};

// 10^0 through 10^18, indexed by exponent; 10^18 bounds the 18-digit fast path.
constexpr uint64_t kPow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                               100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
                               10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
                               100000000000000000ULL, 1000000000000000000ULL};

// "[-]digits[.digits]" (blanks around) rounded half away from zero to `scale`;
// nullopt for anything else or more than 18 digits, which take the general path.
std::optional<Scaled> ScaledFromText(std::string_view t, int scale) {
    // Blanks at both ends are trimmed before parsing.
    size_t i = 0, end = t.size();
    while (i < end && t[i] == ' ') ++i;
    while (end > i && t[end - 1] == ' ') --end;
    Scaled out;
    if (i < end && (t[i] == '-' || t[i] == '+')) out.negative = t[i++] == '-';
    int digits = 0, fraction = -1;  // fraction: digits kept after the point, -1 before it
    bool roundUp = false, decided = false, any = false;
    for (; i < end; ++i) {
        const char c = t[i];
        // Only the first point is taken; a second one reaches the digit test and rejects the text.
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (fraction >= 0) {
            if (fraction == scale) {
                // The first dropped digit decides; the rest must still be digits.
                if (!decided) roundUp = c >= '5', decided = true;
                continue;
            }
            ++fraction;
        }
        // Zeros before the first nonzero digit do not count toward the 18 digits: "0.05" at scale
        // 4 keeps mag 5 with one digit and two fraction places.
        if (out.mag == 0 && c == '0') continue;
        if (++digits > 18) return std::nullopt;
        out.mag = out.mag * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!any) return std::nullopt;
    const int have = fraction < 0 ? 0 : fraction;
    // Scaling up must stay within 18 digits. For "12.5" at scale 4, mag is 125 and have is 1, so
    // mag becomes 125 * 10^3 = 125000; for "0.05" it becomes 5 * 10^2 = 500.
    if (digits + (scale - have) > 18) return std::nullopt;
    out.mag *= kPow10[scale - have];
    // Rounding is applied to the magnitude after scaling, with the sign kept apart: "-2.34565" at
    // scale 4 gives mag 23456, the dropped 5 rounds it to 23457, and the value stays negative.
    if (roundUp) ++out.mag;
    // "-0.00001" at scale 4 ends with mag 0 and loses its sign, so no negative zero is written.
    if (out.mag == 0) out.negative = false;
    return out;
}

// Tries the exact path of up to 18 digits at the given scale; nullopt sends the caller to
// ToDecimal.
std::optional<Scaled> FastScaled(const sql::ValueView& v, int scale) {
    if (scale > 18) return std::nullopt;
    switch (v.type) {
        case VType::Text: return ScaledFromText(v.bytes, scale);
        case VType::Int: {
            Scaled out{v.i < 0, v.i < 0 ? 0ULL - static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i)};
            // mag must stay below 10^(18 - scale) so that multiplying by 10^scale stays under
            // 10^18: at scale 4, integers up to 99999999999999 pass.
            if (out.mag >= kPow10[18 - scale]) return std::nullopt;
            out.mag *= kPow10[scale];
            return out;
        }
        case VType::Real: {
            // Far from a rounding tie the double's own rounding gives the
            // decimal's; near one, the decimal text decides.
            const double r = v.d * static_cast<double>(kPow10[scale]);
            // Scaled values of 1e10 or more, infinities and NaN go to the general path; the
            // negated test is what catches NaN.
            if (!(std::fabs(r) < 1e10)) return std::nullopt;
            const double frac = std::fabs(r - std::trunc(r));
            // Fractions within 0.001 of one half are treated as ties.
            if (std::fabs(frac - 0.5) < 1e-3) return std::nullopt;
            const double k = std::round(std::fabs(r));
            // A value that rounds to zero is not marked negative.
            Scaled out{r < 0 && k != 0, static_cast<uint64_t>(k)};
            return out;
        }
        default: return std::nullopt;
    }
}

void PutNumericMagnitude(Buffer& b, uint64_t mag, int bytes) {
    // Writes the magnitude big-endian into `bytes` bytes; bytes above the eighth are zero, since
    // mag has only 64 bits.
    for (int k = bytes - 1; k >= 0; --k) PutU8(b, k >= 8 ? 0 : static_cast<uint8_t>(mag >> (8 * k)));
}

sql::DateTimeParts ToDateTime(const sql::ValueView& v, Kind to, const EncodeContext& ctx) {
    switch (v.type) {
        case VType::Text: {
            // Text is parsed with the session's date order.
            const auto p = sql::ParseDateTime(v.bytes, ctx.dateOrder);
            if (!p) BadSyntax(v, to);
            return p->parts;
        }
        case VType::Int:
        case VType::Real: {
            // Numbers are days since 1900-01-01, as ASE converts them.
            const double days = v.type == VType::Int ? static_cast<double>(v.i) : v.d;
            if (!std::isfinite(days) || days < -53690 || days >= 2958464) Overflow(v, to);
            const double whole = std::floor(days);
            // The fraction of a day becomes ticks, 25920000 per day, and a fraction that rounds up
            // to a full day is held at the last tick so the date does not change. 1.5 gives day 1
            // and 12960000 ticks.
            const auto ticks = static_cast<int64_t>(std::llround((days - whole) * 25920000.0));
            return sql::PartsFromDays(static_cast<int64_t>(whole), ticks >= 25920000 ? 25919999 : ticks);
        }
        default: BadSyntax(v, to);
    }
}

void PutVarLength(Buffer& b, bool wide, const std::string& s) {
    // A 4-byte length prefix for wide columns and one byte otherwise; callers have already cut the
    // bytes to the column length, so a one-byte prefix only carries up to 255.
    if (wide) PutU32(b, static_cast<uint32_t>(s.size()));
    else PutU8(b, static_cast<uint8_t>(s.size()));
    PutBytes(b, s);
}

}  // namespace

// Writes the type code and its length information in the layouts ReadFormat reads. The layout
// chosen here fixes what PutValue must write for the same type.
void PutTypeInfo(Buffer& b, const sql::ColumnType& t, const EncodeContext& ctx) {
    const bool n = t.nullable;
    switch (t.kind) {
        case Kind::Char:
        case Kind::VarChar:
        case Kind::Binary:
        case Kind::VarBinary: {
            // Lengths above 255 do not fit a one-byte length, so the long codes with a 4-byte
            // length are used; PutValue makes the same choice from t.length.
            const bool wide = t.length > 255;
            uint8_t code;
            if (wide) code = IsCharKind(t.kind) ? kLongChar : kLongBinary;
            else if (t.kind == Kind::Char) code = kChar;
            else if (t.kind == Kind::VarChar) code = kVarChar;
            else if (t.kind == Kind::Binary) code = kBinary;
            else code = kVarBinary;
            PutU8(b, code);
            if (wide) PutU32(b, t.length);
            else PutU8(b, static_cast<uint8_t>(t.length));
            return;
        }
        case Kind::Text:
        case Kind::Image:
            PutU8(b, t.kind == Kind::Text ? kText : kImage);
            // Text and image advertise the session's text size as their maximum length, followed
            // by an empty object name.
            PutU32(b, ctx.textSize);
            PutU16(b, 0);  // no object name
            return;
        case Kind::TinyInt:
        case Kind::SmallInt:
        case Kind::Int:
        case Kind::BigInt: {
            const int w = IntWidth(t.kind);
            // A nullable integer uses the intN code plus its width; a not-null one uses the fixed
            // code, and its values then carry no length byte.
            if (n) {
                PutU8(b, kIntN);
                PutU8(b, static_cast<uint8_t>(w));
            } else {
                PutU8(b, w == 1 ? kInt1 : w == 2 ? kInt2 : w == 4 ? kInt4 : kInt8);
            }
            return;
        }
        case Kind::Real:
        case Kind::Float:
            if (n) {
                PutU8(b, kFltN);
                PutU8(b, t.kind == Kind::Real ? 4 : 8);
            } else {
                PutU8(b, t.kind == Kind::Real ? kReal : kFlt8);
            }
            return;
        case Kind::Bit:
            if (n) {
                PutU8(b, kBitN);
                PutU8(b, 1);
            } else {
                PutU8(b, kBit);
            }
            return;
        case Kind::DateTime:
        case Kind::SmallDateTime:
            if (n) {
                PutU8(b, kDateTimeN);
                PutU8(b, t.kind == Kind::DateTime ? 8 : 4);
            } else {
                PutU8(b, t.kind == Kind::DateTime ? kDateTime : kDateTime4);
            }
            return;
        case Kind::Money:
        case Kind::SmallMoney:
            if (n) {
                PutU8(b, kMoneyN);
                PutU8(b, t.kind == Kind::Money ? 8 : 4);
            } else {
                PutU8(b, t.kind == Kind::Money ? kMoney : kMoney4);
            }
            return;
        case Kind::Numeric:
        case Kind::Decimal:
            PutU8(b, t.kind == Kind::Numeric ? kNumeric : kDecimal);
            // Numerics always use the length-prefixed form, with the byte count that NumericBytes
            // gives for the precision.
            PutU8(b, static_cast<uint8_t>(sql::NumericBytes(t.precision)));
            PutU8(b, t.precision);
            PutU8(b, t.scale);
            return;
    }
}

void PutValue(Buffer& b, const sql::ColumnType& t, const sql::ValueView& v, const EncodeContext& ctx) {
    // For nullable fixed types each value is preceded by its length byte, and NULL is a zero
    // length.
    const bool null = v.type == VType::Null;
    switch (t.kind) {
        case Kind::Char:
        case Kind::VarChar:
        case Kind::Binary:
        case Kind::VarBinary: {
            const bool wide = t.length > 255;
            if (null) {
                if (wide) PutU32(b, 0);
                else PutU8(b, 0);
                return;
            }
            // Numbers reach char and binary columns as their printed text.
            std::string s = ToBytes(v);
            // Never more than declared: FreeTDS overruns bound buffers otherwise.
            if (s.size() > t.length) s.resize(t.length);
            // Char is padded with blanks and binary with zero bytes to the declared length: "ab"
            // in char(4) is sent as "ab  ".
            if (IsFixedLengthKind(t.kind)) s.resize(t.length, t.kind == Kind::Char ? ' ' : '\0');
            // A zero length means NULL on the wire: ASE returns '' as one blank.
            if (s.empty()) s = IsCharKind(t.kind) ? " " : std::string(1, '\0');
            PutVarLength(b, wide, s);
            return;
        }
        case Kind::Text:
        case Kind::Image: {
            if (null) {
                PutU8(b, 0);
                return;
            }
            std::string s = ToBytes(v);
            // Data longer than the session's text size is cut to it.
            if (s.size() > ctx.textSize) s.resize(ctx.textSize);
            // Clients take a zero-length value for NULL: as for char and binary, one blank or zero byte.
            if (s.empty()) s = t.kind == Kind::Text ? " " : std::string(1, '\0');
            // Text and image values are sent as the 16-byte pointer length, the pointer, an 8-byte
            // timestamp, and then the 4-byte data length and data, the layout DecodeValue reads
            // back.
            PutU8(b, 16);
            static const uint8_t kPointer[16] = {0x4b, 0x53, 0x42, 0x58, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            PutBytes(b, kPointer, sizeof kPointer);
            PutU64(b, 1);  // text timestamp
            PutU32(b, static_cast<uint32_t>(s.size()));
            PutBytes(b, s);
            return;
        }
        case Kind::TinyInt:
        case Kind::SmallInt:
        case Kind::Int:
        case Kind::BigInt: {
            const int w = IntWidth(t.kind);
            if (null) {
                if (!t.nullable) throw SqlError(233, 16, 1, "The column does not allow nulls.");
                PutU8(b, 0);
                return;
            }
            const int64_t x = ToInteger(v, t.kind);
            // tinyint is unsigned 0..255, smallint and int use their signed ranges, and bigint
            // holds any int64 that ToInteger returns.
            const bool fits = w == 1 ? (x >= 0 && x <= 255)
                              : w == 2 ? (x >= -32768 && x <= 32767)
                              : w == 4 ? (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max())
                                       : true;
            if (!fits) Overflow(v, t.kind);
            if (t.nullable) PutU8(b, static_cast<uint8_t>(w));
            // Bytes go out least significant first: 300 as a smallint is sent as 2C 01.
            for (int k = 0; k < w; ++k) PutU8(b, static_cast<uint8_t>(static_cast<uint64_t>(x) >> (8 * k)));
            return;
        }
        case Kind::Real:
        case Kind::Float: {
            if (null) {
                if (!t.nullable) throw SqlError(233, 16, 1, "The column does not allow nulls.");
                PutU8(b, 0);
                return;
            }
            const double d = ToDouble(v, t.kind);
            if (t.kind == Kind::Real) {
                // A real is narrowed to float before its bits are sent.
                const float f = static_cast<float>(d);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                if (t.nullable) PutU8(b, 4);
                PutU32(b, bits);
            } else {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                if (t.nullable) PutU8(b, 8);
                PutU64(b, bits);
            }
            return;
        }
        case Kind::Bit: {
            if (null) {
                // Length 0 for the nullable bit; a fixed bit cannot carry NULL
                // (ASE's bits are NOT NULL) and reads as 0.
                PutU8(b, 0);
                return;
            }
            // For a double only zero versus nonzero matters, so 0.5 becomes bit 1. Other sources
            // go through ToInteger, where any nonzero integer is 1 and text "abc" is a syntax
            // error.
            const int64_t x = v.type == VType::Real ? (v.d != 0) : ToInteger(v, Kind::Bit);
            if (t.nullable) PutU8(b, 1);
            PutU8(b, x != 0 ? 1 : 0);
            return;
        }
        case Kind::DateTime:
        case Kind::SmallDateTime: {
            if (null) {
                if (!t.nullable) throw SqlError(233, 16, 1, "The column does not allow nulls.");
                PutU8(b, 0);
                return;
            }
            const sql::DateTimeParts p = ToDateTime(v, t.kind, ctx);
            if (t.kind == Kind::DateTime) {
                // Datetime is sent as signed days and then ticks, the order DecodeFixed reads.
                const sql::WireDateTime w = sql::ToWireDateTime(p);
                if (t.nullable) PutU8(b, 8);
                PutI32(b, w.days);
                PutU32(b, w.ticks);
            } else {
                const auto w = sql::ToWireSmallDateTime(p);
                // A date outside smalldatetime's range gives no wire value and is reported as
                // overflow.
                if (!w) Overflow(v, t.kind);
                if (t.nullable) PutU8(b, 4);
                PutU16(b, w->first);
                PutU16(b, w->second);
            }
            return;
        }
        case Kind::Money:
        case Kind::SmallMoney: {
            if (null) {
                if (!t.nullable) throw SqlError(233, 16, 1, "The column does not allow nulls.");
                PutU8(b, 0);
                return;
            }
            // Money is scaled by 10^4: 12.5 gives mag 125000. Money is written as the high and
            // then the low 32 bits of the signed count, the inverse of DecodeFixed, and smallmoney
            // as one signed 32-bit count.
            if (const auto fast = FastScaled(v, 4)) {
                const uint64_t limit = t.kind == Kind::Money ? 9223372036854775807ULL : 2147483647ULL;
                // The negative limit is one larger in magnitude: smallmoney takes mag 2147483648
                // only when negative.
                if (fast->mag > limit + (fast->negative ? 1 : 0)) Overflow(v, t.kind);
                const int64_t scaled = fast->negative ? static_cast<int64_t>(0ULL - fast->mag) : static_cast<int64_t>(fast->mag);
                if (t.kind == Kind::Money) {
                    if (t.nullable) PutU8(b, 8);
                    PutI32(b, static_cast<int32_t>(scaled >> 32));
                    PutU32(b, static_cast<uint32_t>(scaled & 0xFFFFFFFF));
                } else {
                    if (t.nullable) PutU8(b, 4);
                    PutI32(b, static_cast<int32_t>(scaled));
                }
                return;
            }
            sql::Decimal d;
            // SQLite keeps the value as a double, and the doubles nearest to
            // money's limits lie just beyond them: they stand for the limits.
            if (t.kind == Kind::Money && v.type == VType::Real &&
                (v.d == 922337203685477.5807 || v.d == -922337203685477.5808)) {
                d.negative = v.d < 0;
                d.digits = d.negative ? "9223372036854775808" : "9223372036854775807";
            } else {
                d = ToDecimal(v, 4, t.kind);
            }
            // More than 19 digits cannot fit an int64; a 19-digit value is checked against the
            // limits after strtoull.
            if (d.digits.size() > 19) Overflow(v, t.kind);
            const unsigned long long mag = std::strtoull(d.digits.c_str(), nullptr, 10);
            // The negative range is one larger.
            if (mag > (d.negative ? 9223372036854775808ULL : 9223372036854775807ULL)) Overflow(v, t.kind);
            const int64_t scaled = d.negative ? static_cast<int64_t>(0ULL - mag) : static_cast<int64_t>(mag);
            if (t.kind == Kind::Money) {
                if (t.nullable) PutU8(b, 8);
                PutI32(b, static_cast<int32_t>(scaled >> 32));
                PutU32(b, static_cast<uint32_t>(scaled & 0xFFFFFFFF));
            } else {
                // The general path checks smallmoney's 32-bit range here, since the checks above
                // only cover money's 64-bit one.
                if (scaled < std::numeric_limits<int32_t>::min() || scaled > std::numeric_limits<int32_t>::max())
                    Overflow(v, t.kind);
                if (t.nullable) PutU8(b, 4);
                PutI32(b, static_cast<int32_t>(scaled));
            }
            return;
        }
        case Kind::Numeric:
        case Kind::Decimal: {
            if (null) {
                // Numerics always carry a length byte, so NULL is written as length 0 whether or
                // not the column is nullable.
                PutU8(b, 0);
                return;
            }
            // Up to 18 digits the magnitude fits a uint64 and must stay below 10^precision:
            // numeric(5,2) takes 999.99 (mag 99999) but not 1000.00 (mag 100000).
            if (t.precision <= 18) {
                if (const auto fast = FastScaled(v, t.scale)) {
                    if (fast->mag >= kPow10[t.precision]) Overflow(v, t.kind);
                    const int n = sql::NumericBytes(t.precision);
                    PutU8(b, static_cast<uint8_t>(n));
                    PutU8(b, fast->negative ? 1 : 0);
                    PutNumericMagnitude(b, fast->mag, n - 1);
                    return;
                }
            }
            sql::Decimal d = ToDecimal(v, t.scale, t.kind);
            // A double cannot tell the largest value of a wide numeric from
            // the next power of ten (38 nines come back from SQLite as 1e38).
            if (v.type == VType::Real && d.digits.size() == t.precision + 1u && std::fabs(v.d) == LargestAsDouble(t))
                d.digits = std::string(t.precision, '9');
            const int n = sql::NumericBytes(t.precision);
            // More digits than the precision allows is an overflow.
            if (d.digits.size() > t.precision) Overflow(v, t.kind);
            const auto mag = sql::DigitsToBigEndian(d.digits, static_cast<size_t>(n - 1));
            // An empty result from DigitsToBigEndian is also treated as an overflow.
            if (!mag) Overflow(v, t.kind);
            PutU8(b, static_cast<uint8_t>(n));
            PutU8(b, d.negative ? 1 : 0);
            PutBytes(b, mag->data(), mag->size());
            return;
        }
    }
}

}  // namespace sandbox::tds
