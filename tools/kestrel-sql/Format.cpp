#include "tools/kestrel-sql/Format.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "binding/Cstypes.h"
#include "components/SybConnect.h"
#include "components/SybConnect/ClientField.h"
#include "tools/kestrel-sql/Text.h"
#include "vcl/DB.h"
#include "vcl/SysUtils.h"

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

constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits of Units / 10^Decimals (Units below 10^15), the point only
// with decimals.
void AppendDecimal(std::string& out, uint64_t Units, int Decimals) {
    char buf[24];
    char* p = buf + sizeof buf;
    for (int i = 0; i < Decimals; ++i, Units /= 10) *--p = static_cast<char>('0' + Units % 10);
    if (Decimals > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + Units % 10);
        Units /= 10;
    } while (Units);
    out.append(p, buf + sizeof buf);
}

// "%.15g" where the value is the double nearest a decimal of at most 15
// significant digits and no exponent to show: then that decimal is what
// printf writes. False for anything else.
bool AppendShortReal(std::string& out, double v) {
    const double a = std::fabs(v);
    if (!(a >= 1e-4 && a < 1e15)) return false;
    for (int k = 0; k <= 8; ++k) {
        const double units = a * Pow10[k];
        if (units >= 1e15) return false;
        if (units != std::nearbyint(units)) continue;
        if (units / Pow10[k] != a) return false;
        if (v < 0) out += '-';
        // printf drops the fraction's trailing zeros.
        auto digits = static_cast<uint64_t>(units);
        while (k > 0 && digits % 10 == 0) {
            digits /= 10;
            --k;
        }
        AppendDecimal(out, digits, k);
        return true;
    }
    return false;
}

// std::to_chars with a precision writes what printf does, without its
// format parsing and locale.
void AppendReal(std::string& out, double v, int digits) {
    if (digits == 15 && AppendShortReal(out, v)) return;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
        return;
    }
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    out += buf;
}

// "%.*f" where the value in units of the last decimal is below 10^15 and not
// near a tie: the rounded product is then the correctly rounded value (the
// product's own error is at most 1/16 of a unit). False for anything else.
bool AppendShortScaled(std::string& out, double v, int scale) {
    if (scale < 0 || scale > 15) return false;
    const double a = std::fabs(v);
    const double product = a * Pow10[scale];
    if (!(product < 1e15)) return false;
    const double units = std::nearbyint(product);
    if (std::fabs(product - units) > 0.4375) return false;
    if (std::signbit(v)) out += '-';
    AppendDecimal(out, static_cast<uint64_t>(units), scale);
    return true;
}

// Rounded to the column's scale: the store keeps numerics as doubles.
void AppendScaled(std::string& out, double v, int scale) {
    if (AppendShortScaled(out, v, scale)) return;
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

// What DecodeDate and DecodeTime give, from one conversion to a time stamp:
// all zeros where they give zeros.
void DecodeDateTime(vcl::TDateTime Value, unsigned& y, unsigned& mo, unsigned& d, int32_t& ms) {
    y = mo = d = 0;
    ms = 0;
    vcl::TTimeStamp ts;
    try {
        ts = vcl::DateTimeToTimeStamp(Value);
    } catch (const vcl::EConvertError&) {
        return;
    }
    ms = ts.Time;
    if (ts.Date <= 0) return;
    // Days from 0001-01-01 (day 1) to the civil date, counted from 0000-03-01.
    const int64_t z = static_cast<int64_t>(ts.Date) - 1 + 306;
    const int64_t era = z / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
    if (year > 65535) return;
    y = static_cast<unsigned>(year);
    mo = month;
    d = day;
}

void AppendDateTime(std::string& out, vcl::TDateTime Value) {
    unsigned y, mo, d;
    int32_t t;
    DecodeDateTime(Value, y, mo, d, t);
    const unsigned ms = static_cast<unsigned>(t % 1000);
    t /= 1000;
    const unsigned s = static_cast<unsigned>(t % 60);
    t /= 60;
    const unsigned mi = static_cast<unsigned>(t % 60), h = static_cast<unsigned>(t / 60);
    // As "%04u": at least four digits.
    if (y > 9999) AppendInteger(out, y);
    else AppendPadded(out, y, 4);
    char text[13] = {'-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':'};
    auto two = [&](int at, unsigned v) {
        text[at] = static_cast<char>('0' + v / 10 % 10);
        text[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(1, mo);
    two(4, d);
    two(7, h);
    two(10, mi);
    out.append(text, 13);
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

// A money value the store keeps as a double, in ten-thousandths. The largest
// money values have no double of their own: the nearest one lies past the
// 64-bit range, where the value is the range's end.
int64_t MoneyUnits(double v) {
    const double units = v * 10000;
    if (units >= 9223372036854775807.0) return INT64_MAX;
    if (units <= -9223372036854775808.0) return INT64_MIN;
    return std::llround(units);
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

std::string RealText(double Value, int Digits) {
    std::string s;
    AppendReal(s, Value, Digits);
    return s;
}

std::string ScaledText(double Value, int Scale) {
    std::string s;
    AppendScaled(s, Value, Scale);
    return s;
}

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
        case CS_MONEY4_TYPE: AppendMoney(out, MoneyUnits(v)); break;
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

TCellReader CellReader(vcl::TField& Field, int ServerType, int Scale) {
    TCellReader r;
    r.Field = &Field;
    r.ServerType = ServerType;
    r.Scale = Scale;
    r.DataSize = Field.DataSize();
    switch (Field.DataType()) {
    case vcl::ftInteger:
    case vcl::ftAutoInc: r.Kind = TCellReader::Integer; break;
    case vcl::ftFloat:
    case vcl::ftCurrency: r.Kind = TCellReader::Float; break;
    case vcl::ftBoolean: r.Kind = TCellReader::Boolean; break;
    case vcl::ftDateTime: r.Kind = TCellReader::DateTime; break;
    case vcl::ftString:
    case vcl::ftFixedChar: r.Kind = TCellReader::String; break;
    case vcl::ftMemo: r.Kind = TCellReader::Memo; break;
    default: break;
    }
    // The native formats read below are those of the framework's own field
    // classes over the query's own record access (whose Translate is the
    // base's: texts as they are).
    if (!dynamic_cast<SybConnect::TSybQuery*>(Field.DataSet())) r.Kind = TCellReader::Generic;
    r.Store = dynamic_cast<SybDataSet::TSybDataSet*>(Field.DataSet());
    if (r.Kind == TCellReader::String && !dynamic_cast<vcl::TStringField*>(&Field)) r.Kind = TCellReader::Generic;
    if (r.Kind == TCellReader::Memo && !dynamic_cast<vcl::TMemoField*>(&Field)) r.Kind = TCellReader::Generic;
    return r;
}

void AppendCellText(std::string& Out, vcl::TDataSet& DataSet, const TCellReader& Reader) {
    vcl::TField& field = *Reader.Field;
    if (Reader.Kind == TCellReader::Memo) {
        if (field.IsNull()) {
            Out += "NULL";
            return;
        }
        // The bytes a read stream would copy (none: empty), read in place.
        const char* data = nullptr;
        size_t size = 0;
        if (Reader.Store->GetSlotBytes(Reader.Store->GetFieldPointer(Reader.Store->GetActiveRecordBuffer(), &field), data, size))
            AppendPrintable(Out, data, size);
        return;
    }
    // Where the dataset keeps the value as the field would read it, the
    // bytes are read in place; otherwise through the field.
    bool isNull = false;
    const char* p = Reader.Kind == TCellReader::Generic ? nullptr
                                                          : DataSet.GetFieldDataPointer(&field, Reader.DataSize, isNull);
    if (!p) {
        AppendFieldText(Out, field, Reader.ServerType, Reader.Scale);
        return;
    }
    if (isNull) {
        Out += "NULL";
        return;
    }
    switch (Reader.Kind) {
    case TCellReader::Integer: AppendInteger(Out, Read<int32_t>(reinterpret_cast<const uint8_t*>(p))); break;
    case TCellReader::Float: {
        const double v = Read<double>(reinterpret_cast<const uint8_t*>(p));
        switch (Reader.ServerType) {
        case CS_MONEY_TYPE:
        case CS_MONEY4_TYPE: AppendMoney(Out, MoneyUnits(v)); break;
        case CS_NUMERIC_TYPE:
        case CS_DECIMAL_TYPE: AppendScaled(Out, v, Reader.Scale); break;
        case CS_REAL_TYPE: AppendReal(Out, v, 7); break;
        default: AppendReal(Out, v, 15); break;
        }
        break;
    }
    case TCellReader::Boolean: Out += Read<int16_t>(reinterpret_cast<const uint8_t*>(p)) != 0 ? '1' : '0'; break;
    case TCellReader::DateTime:
        // The date-time field's own reading of its milliseconds.
        AppendDateTime(Out, vcl::TimeStampToDateTime(vcl::MSecsToTimeStamp(Read<double>(reinterpret_cast<const uint8_t*>(p)))));
        break;
    case TCellReader::String:
        // The base dataset's Translate leaves the text as it is.
        AppendPrintable(Out, p, strnlen(p, static_cast<size_t>(std::max(field.Size(), 0))));
        break;
    default: AppendFieldText(Out, field, Reader.ServerType, Reader.Scale); break;
    }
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
