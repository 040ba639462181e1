// TFloatField, TCurrencyField and TBCDField.
#include <cmath>
#include <cstring>
#include <string>

#include "vcl/DB/DBError.h"
#include "vcl/DB/StdFields.h"

namespace vcl {

// --- TFloatField -------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

// A null field reads as an empty string, not "0"; otherwise the native 8 bytes are copied with
// memcpy out of the char scratch into a double.
std::string TFloatField::GetAsString() {
    TFieldValueBuffer buffer = ValueBuffer();
    double v;
    if (!GetData(buffer.data())) return std::string();
    std::memcpy(&v, buffer.data(), 8);
    return FloatToStr(v);
}

void TFloatField::SetAsStringValue(const std::string& Value) {
    // An empty string clears the field to null instead of failing to parse.
    if (Value.empty()) {
        Clear();
        return;
    }
    double v;
    if (!TryStrToFloat(Value, v))
        DatabaseErrorFmt("'%s' is not a valid floating point value for field '%s'", {Value, DisplayName()});
    // Parsed text goes through SetAsFloatValue, so the MinValue/MaxValue check applies to it as
    // well.
    SetAsFloatValue(v);
}

double TFloatField::GetAsFloat() {
    TFieldValueBuffer buffer = ValueBuffer();
    double v = 0;
    // A null field reads as 0.0, the same as a stored zero; IsNull tells them apart.
    if (!GetData(buffer.data())) return 0.0;
    std::memcpy(&v, buffer.data(), 8);
    return v;
}

void TFloatField::SetAsFloatValue(double Value) {
    // Both limits zero means no limit; any other pair is an inclusive range, so MinValue 0 and
    // MaxValue 100 accept 0 and 100 but reject 150.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        RangeError(Value, FMinValue, FMaxValue);
    TFieldValueBuffer buffer = ValueBuffer();
    std::memcpy(buffer.data(), &Value, 8);
    SetData(buffer.data());
}

int32_t TFloatField::GetAsInteger() {
    // nearbyint uses the current rounding mode, by default to nearest with ties to even, so 2.5
    // gives 2 and 3.5 gives 4. The negated test also sends NaN to RangeError, so the cast only
    // sees values that fit in int32_t.
    const double r = std::nearbyint(GetAsFloat());
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RangeError(r, -2147483648.0, 2147483647.0);
    return static_cast<int32_t>(r);
}

void TFloatField::SetAsIntegerValue(int32_t Value) { SetAsFloatValue(Value); }

Variant TFloatField::GetAsVariant() {
    TFieldValueBuffer buffer = ValueBuffer();
    double v = 0;
    if (!GetData(buffer.data())) return Variant::Null();
    std::memcpy(&v, buffer.data(), 8);
    return Variant(v);
}

// Every variant is converted to double first, so integer and string variants get the same range
// check as floats.
void TFloatField::SetVarValue(const Variant& Value) { SetAsFloatValue(Value.AsFloat()); }

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    SetCurrency(true);
}

// --- packed decimals -------------------------------------------------------------

bool CurrToBCD(double Value, TBcd& Bcd, int Precision, int Decimals) {
    // Zeroed first so the |= below starts from clear nibbles and a false return leaves no stray
    // digits.
    std::memset(&Bcd, 0, sizeof(Bcd));
    if (!std::isfinite(Value) || Decimals < 0 || Decimals > 63 || Precision < 1 || Precision > 64) return false;
    const bool negative = Value < 0;
    // Scales to a whole count of the smallest unit: -1.5 with Decimals 2 gives 150, with negative
    // true.
    const double scaled = std::nearbyint(std::fabs(Value) * std::pow(10.0, Decimals));
    // Keeps the value within what the cast to uint64_t below can hold.
    if (scaled >= 9.2e18) return false;
    std::string digits = std::to_string(static_cast<uint64_t>(scaled));
    // Pads with leading zeros so one digit stands before the decimal places: 0.05 with Decimals 2
    // gives "5", padded to "005".
    if (static_cast<int>(digits.size()) <= Decimals)
        digits.insert(0, static_cast<size_t>(Decimals + 1) - digits.size(), '0');
    if (static_cast<int>(digits.size()) > Precision) return false;
    Bcd.Precision = static_cast<uint8_t>(digits.size());
    // The high bit holds the sign and the low bits hold the count of decimal places; a value that
    // rounds to zero is never marked negative.
    Bcd.SignSpecialPlaces = static_cast<uint8_t>((negative && scaled != 0 ? 0x80 : 0) | Decimals);
    for (size_t i = 0; i < digits.size(); ++i) {
        const uint8_t d = static_cast<uint8_t>(digits[i] - '0');
        // Two digits per byte, the even index in the high nibble: "150" gives Fraction[0] 0x15 and
        // Fraction[1] 0x00.
        Bcd.Fraction[i / 2] |= (i % 2 == 0) ? static_cast<uint8_t>(d << 4) : d;
    }
    return true;
}

bool BCDToCurr(const TBcd& Bcd, double& Value) {
    const int precision = Bcd.Precision;
    const int places = Bcd.SignSpecialPlaces & 0x3F;
    if (precision > 64 || places > precision) return false;
    long double v = 0;
    for (int i = 0; i < precision; ++i) {
        const uint8_t byte = Bcd.Fraction[i / 2];
        const int d = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
        // A nibble above 9 is not a decimal digit, so the value is rejected instead of being read.
        if (d > 9) return false;
        v = v * 10 + d;
    }
    // Continuing the example: precision 3, bytes 0x15 0x00, 2 places and the sign bit give 150 /
    // 100, so -1.5.
    v /= std::pow(10.0L, places);
    Value = static_cast<double>((Bcd.SignSpecialPlaces & 0x80) ? -v : v);
    return true;
}

// --- TBCDField -------------------------------------------------------------------

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftBCD);
    // A BCD field's Size is its number of decimal places (it is passed as Decimals below), so a
    // new field keeps 4.
    SetSize(4);
}

namespace {

bool ReadBcd(TField& field, TFieldValueBuffer& buffer, double& value) {
    TBcd bcd;
    std::memcpy(&bcd, buffer.data(), sizeof(bcd));
    if (!BCDToCurr(bcd, value)) DatabaseErrorFmt("Invalid value for field '%s'", {field.DisplayName()});
    return true;
}

} // namespace

double TBCDField::GetAsFloat() {
    TFieldValueBuffer buffer = ValueBuffer();
    double v = 0;
    if (!GetData(buffer.data())) return 0.0;
    ReadBcd(*this, buffer, v);
    return v;
}

void TBCDField::SetAsFloatValue(double Value) {
    TBcd bcd;
    // An FPrecision of 0 falls back to 32 digits.
    if (!CurrToBCD(Value, bcd, FPrecision > 0 ? FPrecision : 32, Size()))
        RangeError(Value, -922337203685477.5808, 922337203685477.5807);
    TFieldValueBuffer buffer = ValueBuffer();
    std::memcpy(buffer.data(), &bcd, sizeof(bcd));
    SetData(buffer.data());
}

// Null is checked first, so a null field gives an empty string and GetAsFloat never sees it.
std::string TBCDField::GetAsString() { return IsNull() ? std::string() : FloatToStr(GetAsFloat()); }

void TBCDField::SetAsStringValue(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    double v;
    if (!TryStrToFloat(Value, v))
        DatabaseErrorFmt("'%s' is not a valid floating point value for field '%s'", {Value, DisplayName()});
    SetAsFloatValue(v);
}

int32_t TBCDField::GetAsInteger() {
    const double r = std::nearbyint(GetAsFloat());
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) RangeError(r, -2147483648.0, 2147483647.0);
    return static_cast<int32_t>(r);
}

void TBCDField::SetAsIntegerValue(int32_t Value) { SetAsFloatValue(Value); }

Variant TBCDField::GetAsVariant() { return IsNull() ? Variant::Null() : Variant::FromCurrency(GetAsFloat()); }

void TBCDField::SetVarValue(const Variant& Value) { SetAsFloatValue(Value.AsFloat()); }

} // namespace vcl
