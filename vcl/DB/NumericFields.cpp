// The integer fields: TIntegerField, TSmallintField, TWordField, TAutoIncField
// and TLargeintField.
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "vcl/DB/DBError.h"
#include "vcl/DB/StdFields.h"

namespace vcl {

// --- TIntegerField ---------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// This pair holds the 4-byte layout; TSmallintField and TWordField override both with 2 bytes, and
// every typed accessor reaches the record through them.
void TIntegerField::ReadNative(const char* Data, int32_t& Value) const { std::memcpy(&Value, Data, 4); }

void TIntegerField::WriteNative(char* Data, int32_t Value) const { std::memcpy(Data, &Value, 4); }

// Entry point for the string, float and variant accessors to the inline ReadValue below.
bool TIntegerField::GetValue(int32_t& Value) { return ReadValue(Value); }

inline bool TIntegerField::ReadValue(int32_t& Value) {
    // Read on every filter test: straight from the record where the dataset
    // keeps the value as is, else through a copy (out of line: its scratch
    // would make every read pay for a large frame).
    bool isNull = true;
    // Of exactly this class, its 4 bytes without asking the virtual width
    // and reader (asked once: an object's class is settled after construction).
    if (FExactClass < 0) FExactClass = typeid(*this) == typeid(TIntegerField) ? 1 : 0;
    // FExactClass is negative until the first read and 1 only for a plain TIntegerField;
    // subclasses take the virtual path, so a 2-byte field never reads 4 bytes.
    if (FExactClass) {
        // NativeData returns nullptr while validating, without a dataset, or when the dataset
        // gives no pointer; those cases fall through to GetCopiedValue.
        if (const char* data = NativeData(4, isNull)) {
            if (isNull) return false;
            std::memcpy(&Value, data, 4);
            return true;
        }
    } else if (const char* data = NativeData(GetDataSize(), isNull)) {
        if (isNull) return false;
        ReadNative(data, Value);
        return true;
    }
    return GetCopiedValue(Value);
}

// Through a small zeroed scratch on the stack (a wider class takes the sized one).
[[gnu::noinline]] bool TIntegerField::GetCopiedValue(int32_t& Value) {
    // Zero-initialized, so a native value shorter than the buffer leaves no leftover bytes.
    char small[8 + FieldBufferSlack] = {};
    // A class whose DataSize is above 8 would overrun the stack array, so it uses the sized
    // ValueBuffer.
    if (DataSize() > 8) {
        TFieldValueBuffer buffer = ValueBuffer();
        if (!GetData(buffer.data())) return false;
        ReadNative(buffer.data(), Value);
        return true;
    }
    if (!GetData(small)) return false;
    ReadNative(small, Value);
    return true;
}

void TIntegerField::CheckRange(int64_t Value) const {
    int64_t lo = FMinRange, hi = FMaxRange;
    // Custom limits replace the class range instead of narrowing it: MinValue 1 and MaxValue 10 on
    // a TSmallintField accept only 1..10, while both zero keep -32768..32767.
    if (FMinValue != 0 || FMaxValue != 0) {
        lo = FMinValue;
        hi = FMaxValue;
    }
    // The comparison is done in int64_t, so values past int32 from SetVarValue are still judged.
    if (Value < lo || Value > hi) RangeError(static_cast<double>(Value), static_cast<double>(lo), static_cast<double>(hi));
}

std::string TIntegerField::GetAsString() {
    int32_t v;
    return GetValue(v) ? IntToStr(v) : std::string();
}

void TIntegerField::SetAsStringValue(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    int v;
    if (!TryStrToInt(Value, v))
        DatabaseErrorFmt("'%s' is not a valid integer value for field '%s'", {Value, DisplayName()});
    // The parsed value reaches the record through SetAsIntegerValue and its range check.
    SetAsIntegerValue(v);
}

int32_t TIntegerField::GetAsInteger() {
    int32_t v;
    // A null field reads as 0.
    return ReadValue(v) ? v : 0;
}

void TIntegerField::SetAsIntegerValue(int32_t Value) {
    // The range is checked before writing; WriteNative then narrows the value to the class's
    // width.
    CheckRange(Value);
    TFieldValueBuffer buffer = ValueBuffer();
    WriteNative(buffer.data(), Value);
    SetData(buffer.data());
}

double TIntegerField::GetAsFloat() {
    int32_t v;
    return GetValue(v) ? v : 0.0;
}

void TIntegerField::SetAsFloatValue(double Value) {
    // A NaN fails the test below. Example: 40000.4 on a TSmallintField rounds to 40000, passes
    // this int32 test, then CheckRange in SetAsIntegerValue rejects it against -32768..32767.
    const double r = std::nearbyint(Value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        RangeError(Value, static_cast<double>(FMinRange), static_cast<double>(FMaxRange));
    SetAsIntegerValue(static_cast<int32_t>(r));
}

Variant TIntegerField::GetAsVariant() {
    int32_t v;
    return GetValue(v) ? Variant(static_cast<int>(v)) : Variant::Null();
}

void TIntegerField::SetVarValue(const Variant& Value) {
    // Through 64 bits so an out-of-range value gets the field's range message.
    const int64_t v = Value.AsInt64();
    CheckRange(v);
    SetAsIntegerValue(static_cast<int32_t>(v));
}

// --- TSmallintField, TWordField, TAutoIncField -----------------------------------

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftSmallint);
    FMinRange = INT16_MIN;
    FMaxRange = INT16_MAX;
}

// The 2 stored bytes are sign-extended, so 0xFFFF reads as -1.
void TSmallintField::ReadNative(const char* Data, int32_t& Value) const {
    int16_t v;
    std::memcpy(&v, Data, 2);
    Value = v;
}

void TSmallintField::WriteNative(char* Data, int32_t Value) const {
    const int16_t v = static_cast<int16_t>(Value);
    std::memcpy(Data, &v, 2);
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftWord);
    FMinRange = 0;
    FMaxRange = UINT16_MAX;
}

// The same 2 bytes are zero-extended, so 0xFFFF reads as 65535.
void TWordField::ReadNative(const char* Data, int32_t& Value) const {
    uint16_t v;
    std::memcpy(&v, Data, 2);
    Value = v;
}

void TWordField::WriteNative(char* Data, int32_t Value) const {
    const uint16_t v = static_cast<uint16_t>(Value);
    std::memcpy(Data, &v, 2);
}

// Reads, writes and range come from TIntegerField; only the data type differs.
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

// --- TLargeintField --------------------------------------------------------------

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftLargeint); }

bool TLargeintField::GetValue(int64_t& Value) {
    // Every read copies through ValueBuffer; this class has no NativeData shortcut.
    TFieldValueBuffer buffer = ValueBuffer();
    if (!GetData(buffer.data())) return false;
    std::memcpy(&Value, buffer.data(), 8);
    return true;
}

int64_t TLargeintField::AsLargeInt() {
    int64_t v;
    // A null field gives 0 here, so GetAsFloat and GetAsInteger, which build on this, also read
    // null as zero.
    return GetValue(v) ? v : 0;
}

// There is no range check: every int64_t value can be stored.
void TLargeintField::SetAsLargeInt(int64_t Value) {
    TFieldValueBuffer buffer = ValueBuffer();
    std::memcpy(buffer.data(), &Value, 8);
    SetData(buffer.data());
}

std::string TLargeintField::GetAsString() {
    int64_t v;
    return GetValue(v) ? IntToStr(v) : std::string();
}

void TLargeintField::SetAsStringValue(const std::string& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    int64_t v;
    if (!TryStrToInt64(Value, v))
        DatabaseErrorFmt("'%s' is not a valid integer value for field '%s'", {Value, DisplayName()});
    SetAsLargeInt(v);
}

int32_t TLargeintField::GetAsInteger() {
    const int64_t v = AsLargeInt();
    // No silent wrap-around of large values.
    if (v < INT32_MIN || v > INT32_MAX) RangeError(static_cast<double>(v), INT32_MIN, INT32_MAX);
    return static_cast<int32_t>(v);
}

void TLargeintField::SetAsIntegerValue(int32_t Value) { SetAsLargeInt(Value); }

// Past 2^53 the double loses exactness: 9007199254740993 reads as 9007199254740992.
double TLargeintField::GetAsFloat() { return static_cast<double>(AsLargeInt()); }

void TLargeintField::SetAsFloatValue(double Value) {
    const double r = std::nearbyint(Value);
    // The upper bound is strict because 9223372036854775807 has no exact double and rounds to
    // 2^63, which the cast cannot hold; -2^63 is exact, so the lower bound is inclusive.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        RangeError(Value, -9223372036854775808.0, 9223372036854775807.0);
    SetAsLargeInt(static_cast<int64_t>(r));
}

Variant TLargeintField::GetAsVariant() {
    int64_t v;
    return GetValue(v) ? Variant(v) : Variant::Null();
}

// The variant is converted straight to int64_t and stored without a range check.
void TLargeintField::SetVarValue(const Variant& Value) { SetAsLargeInt(Value.AsInt64()); }

} // namespace vcl
