#include "tools/kestrel-sql/Format.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "binding/Cstypes.h"
#include "components/SybConnect.h"
#include "components/SybConnect/ClientField.h"
#include "tools/kestrel-sql/Text.h"
#include "vcl/DB.h"

namespace KestrelSql {

using namespace Cstypes;

namespace {

TCell TextCell(std::string text) {
    TCell c;
    c.Null = false;
    c.Text = std::move(text);
    return c;
}

TCell NumberCell(std::string text, double number) {
    TCell c = TextCell(std::move(text));
    c.HasNumber = true;
    c.Number = number;
    return c;
}

// std::to_chars with a precision writes what printf does, without its
// format parsing and locale.
void AppendReal(std::string& out, double v, int digits) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    out += buf;
}

std::string RealText(double v, int digits) {
    std::string s;
    AppendReal(s, v, digits);
    return s;
}

// Rounded to the column's scale: the store keeps numerics as doubles.
void AppendScaled(std::string& out, double v, int scale) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, scale);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, "%.*f", scale, v);
    out += buf;
}

template <typename T> void AppendInteger(std::string& out, T v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Digits of a non-negative value, zero-padded to width.
void AppendPadded(std::string& out, unsigned v, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i, v /= 10) buf[i] = static_cast<char>('0' + v % 10);
    out.append(buf, static_cast<size_t>(width));
}

void AppendDateTime(std::string& out, vcl::TDateTime Value) {
    uint16_t y, mo, d, h, mi, s, ms;
    vcl::DecodeDate(Value, y, mo, d);
    vcl::DecodeTime(Value, h, mi, s, ms);
    // As "%04u": at least four digits.
    if (y > 9999) AppendInteger(out, y);
    else AppendPadded(out, y, 4);
    out += '-';
    AppendPadded(out, mo, 2);
    out += '-';
    AppendPadded(out, d, 2);
    out += ' ';
    AppendPadded(out, h, 2);
    out += ':';
    AppendPadded(out, mi, 2);
    out += ':';
    AppendPadded(out, s, 2);
    if (ms) {
        out += '.';
        AppendPadded(out, ms, 3);
    }
}

void AppendMoney(std::string& out, int64_t TenThousandths) {
    const bool negative = TenThousandths < 0;
    const uint64_t mag = negative ? 0 - static_cast<uint64_t>(TenThousandths) : static_cast<uint64_t>(TenThousandths);
    if (negative) out += '-';
    AppendInteger(out, mag / 10000);
    out += '.';
    char frac[4];
    unsigned f = static_cast<unsigned>(mag % 10000);
    for (int i = 3; i >= 0; --i, f /= 10) frac[i] = static_cast<char>('0' + f % 10);
    size_t n = 4;
    while (n > 2 && frac[n - 1] == '0') --n;
    out.append(frac, n);
}

template <typename T> T Read(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The numeric record: precision, scale, then sign and a big-endian magnitude
// as long as the precision needs.
std::string NumericText(const uint8_t* p) {
    const int precision = p[0], scale = p[1];
    const bool negative = p[2] != 0;
    const int bytes = static_cast<int>(std::ceil(precision * std::log2(10.0) / 8.0));
    std::vector<uint8_t> mag(p + 3, p + 3 + std::min(bytes, 32));
    std::string digits;
    // Repeated division by ten of the big-endian magnitude.
    for (bool nonzero = true; nonzero;) {
        unsigned rem = 0;
        nonzero = false;
        for (uint8_t& b : mag) {
            const unsigned cur = rem * 256 + b;
            b = static_cast<uint8_t>(cur / 10);
            rem = cur % 10;
            if (b) nonzero = true;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + rem));
    }
    while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
    if (scale > 0) digits.insert(digits.end() - scale, '.');
    return (negative ? "-" : "") + digits;
}

vcl::TDateTime FromServerDays(double days, double dayFraction) {
    // Server days count from 1900-01-01, which is day 2 of TDateTime.
    const double date = days + 2;
    return date < 0 ? date - dayFraction : date + dayFraction;
}

} // namespace

std::string DateTimeText(vcl::TDateTime Value) {
    std::string s;
    AppendDateTime(s, Value);
    return s;
}

std::string MoneyText(int64_t TenThousandths) {
    std::string s;
    AppendMoney(s, TenThousandths);
    return s;
}

bool IsNumericField(const vcl::TField& Field) {
    switch (Field.DataType()) {
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD:
    case vcl::ftAutoInc:
    case vcl::ftLargeint: return true;
    default: return false;
    }
}

namespace {

// Appends the text of a non-null value; with Number, also its number (false
// for a value that has none).
bool AppendValue(std::string& out, vcl::TField& Field, int ServerType, int Scale, double* Number) {
    switch (Field.DataType()) {
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftAutoInc: {
        const int32_t v = Field.AsInteger();
        AppendInteger(out, v);
        if (Number) *Number = v;
        return true;
    }
    case vcl::ftLargeint:
        out += Field.AsString();
        if (Number) *Number = Field.AsFloat();
        return true;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftBCD: {
        const double v = Field.AsFloat();
        switch (ServerType) {
        case CS_MONEY_TYPE:
        case CS_MONEY4_TYPE: AppendMoney(out, std::llround(v * 10000)); break;
        case CS_NUMERIC_TYPE:
        case CS_DECIMAL_TYPE: AppendScaled(out, v, Scale); break;
        case CS_REAL_TYPE: AppendReal(out, v, 7); break;
        default: AppendReal(out, v, 15); break;
        }
        if (Number) *Number = v;
        return true;
    }
    case vcl::ftBoolean: {
        const bool v = Field.AsBoolean();
        out += v ? '1' : '0';
        if (Number) *Number = v ? 1 : 0;
        return true;
    }
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime: {
        const vcl::TDateTime v = Field.AsDateTime();
        AppendDateTime(out, v);
        if (Number) *Number = v;
        return true;
    }
    case vcl::ftBytes:
    case vcl::ftVarBytes:
    case vcl::ftBlob:
    case vcl::ftGraphic: out += HexBytes(Field.AsString()); return false;
    default: out += Printable(Field.AsString()); return false;
    }
}

} // namespace

TCell FieldCell(vcl::TField& Field, int ServerType, int Scale) {
    if (Field.IsNull()) return TCell{};
    TCell c;
    c.Null = false;
    c.Text.clear();
    c.HasNumber = AppendValue(c.Text, Field, ServerType, Scale, &c.Number);
    return c;
}

void AppendFieldText(std::string& Out, vcl::TField& Field, int ServerType, int Scale) {
    if (Field.IsNull()) Out += "NULL";
    else AppendValue(Out, Field, ServerType, Scale, nullptr);
}

TCell ParamCell(const SybConnect::TSybClientField& Param) {
    const uint8_t* p = Param.GetDataPointer();
    if (Param.GetIndicator() == -1) return TCell{};
    if (!p) return TextCell("(value of server type " + std::to_string(Param.GetDataType()) + " not read)");
    const int length = Param.GetDataLength();
    switch (Param.GetDataType()) {
    case CS_TINYINT_TYPE: return NumberCell(std::to_string(*p), *p);
    case CS_BIT_TYPE: return NumberCell(*p ? "1" : "0", *p ? 1 : 0);
    case CS_SMALLINT_TYPE: {
        const auto v = Read<int16_t>(p);
        return NumberCell(std::to_string(v), v);
    }
    case CS_INT_TYPE: {
        const auto v = Read<int32_t>(p);
        return NumberCell(std::to_string(v), v);
    }
    case CS_REAL_TYPE: {
        const auto v = Read<float>(p);
        return NumberCell(RealText(v, 7), v);
    }
    case CS_FLOAT_TYPE: {
        const auto v = Read<double>(p);
        return NumberCell(RealText(v, 15), v);
    }
    case CS_MONEY_TYPE: {
        const int64_t v = (static_cast<int64_t>(Read<int32_t>(p)) << 32) | Read<uint32_t>(p + 4);
        return NumberCell(MoneyText(v), static_cast<double>(v) / 10000);
    }
    case CS_MONEY4_TYPE: {
        const auto v = Read<int32_t>(p);
        return NumberCell(MoneyText(v), v / 10000.0);
    }
    case CS_DATETIME_TYPE: {
        const vcl::TDateTime v = FromServerDays(Read<int32_t>(p), Read<int32_t>(p + 4) / 300.0 / 86400.0);
        return NumberCell(DateTimeText(v), v);
    }
    case CS_DATETIME4_TYPE: {
        const vcl::TDateTime v = FromServerDays(Read<uint16_t>(p), Read<uint16_t>(p + 2) / 1440.0);
        return NumberCell(DateTimeText(v), v);
    }
    case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: {
        const std::string t = NumericText(p);
        return NumberCell(t, std::strtod(t.c_str(), nullptr));
    }
    case CS_BINARY_TYPE:
    case CS_VARBINARY_TYPE:
    case CS_LONGBINARY_TYPE:
    case CS_IMAGE_TYPE: return TextCell(HexBytes(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length))));
    default: return TextCell(Printable(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length))));
    }
}

} // namespace KestrelSql
