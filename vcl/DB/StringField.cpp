// TStringField and TWideStringField.
#include <algorithm>
#include <cstring>

#include "vcl/DB/DataSet.h"
#include "vcl/DB/StdFields.h"

namespace vcl {

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
    // Size counts characters; the native value takes Size + 1 bytes, so the default of 20 uses 21.
    SetSize(20);
}

void TStringField::SetFixedChar(bool Value) {
    FFixedChar = Value;
    // Clearing FixedChar keeps ftWideString only while the current type is ftWideString; a wide
    // field set to FixedChar becomes ftFixedChar, and clearing it then gives ftString.
    SetDataType(Value ? ftFixedChar : (DataType() == ftWideString ? ftWideString : ftString));
}

bool TStringField::GetValue(std::string& Value) {
    TFieldValueBuffer buffer = ValueBuffer();
    if (!GetData(buffer.data())) return false;
    // strnlen stops at the first zero or at Size bytes, whichever comes first, so unterminated
    // data yields exactly Size characters; a negative Size is clamped to 0 and gives empty text.
    Value.assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(std::max(Size(), 0))));
    if (FTransliterate && DataSet()) {
        std::string translated;
        // Reads pass false to Translate and writes pass true.
        DataSet()->Translate(Value, translated, false);
        Value = translated;
    }
    return true;
}

std::string TStringField::GetAsString() {
    std::string value;
    return GetValue(value) ? value : std::string();
}

void TStringField::SetAsStringValue(const std::string& Value) {
    // Text is cut to Size before translation, e.g. Size 5 turns "abcdefg" into "abcde".
    std::string text = Value.substr(0, static_cast<size_t>(std::max(Size(), 0)));
    if (FTransliterate && DataSet()) {
        std::string translated;
        DataSet()->Translate(text, translated, true);
        // The translated text is cut back to the pre-translation length, so the bytes copied below
        // never exceed Size.
        text = translated.substr(0, text.size());
    }
    TFieldValueBuffer buffer = ValueBuffer();
    std::memcpy(buffer.data(), text.data(), text.size());
    SetData(buffer.data());
}

int32_t TStringField::GetAsInteger() {
    std::string value;
    // A null value gives 0 without parsing.
    return GetValue(value) ? StrToInt(value) : 0;
}

void TStringField::SetAsIntegerValue(int32_t Value) { SetAsStringValue(IntToStr(Value)); }

double TStringField::GetAsFloat() {
    std::string value;
    return GetValue(value) ? StrToFloat(value) : 0.0;
}

void TStringField::SetAsFloatValue(double Value) { SetAsStringValue(FloatToStr(Value)); }

bool TStringField::GetAsBoolean() {
    std::string value;
    // Only the first character decides, e.g. "yes" and "True" give true, while "1", "N" and empty
    // text give false.
    if (!GetValue(value) || value.empty()) return false;
    const char c = value[0];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// "T" and "F" are what GetAsBoolean reads back as true and false.
void TStringField::SetAsBooleanValue(bool Value) { SetAsStringValue(Value ? "T" : "F"); }

TDateTime TStringField::GetAsDateTime() {
    std::string value;
    return GetValue(value) ? StrToDateTime(value) : 0.0;
}

void TStringField::SetAsDateTimeValue(TDateTime Value) { SetAsStringValue(DateTimeToStr(Value)); }

Variant TStringField::GetAsVariant() {
    std::string value;
    return GetValue(value) ? Variant(value) : Variant::Null();
}

// Variants are written through SetAsStringValue, so the same truncation and translation apply.
void TStringField::SetVarValue(const Variant& Value) { SetAsStringValue(Value.AsString()); }

// Only DataType differs; reading and writing are inherited unchanged.
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

} // namespace vcl
