// TDateTimeField, TDateField and TTimeField: TDateTime outside, the native
// day number / milliseconds inside.
#include <cstring>

#include "vcl/DB/StdFields.h"

namespace vcl {

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }

// ftDateTime takes 8 bytes (a double). Every other type, ftDate and ftTime included, takes 4 bytes
// (an int32).
int TDateTimeField::GetDataSize() const { return DataType() == ftDateTime ? 8 : 4; }

// Returns false and leaves Value untouched when the field holds no data. The bytes are copied with
// memcpy rather than read through a cast pointer.
bool TDateTimeField::GetValue(TDateTime& Value) {
    TFieldValueBuffer buffer = ValueBuffer();
    if (!GetData(buffer.data())) return false;
    switch (DataType()) {
    case ftDate: {
        int32_t day;
        std::memcpy(&day, buffer.data(), 4);
        // A date is stored as a day number and read with time 0.
        Value = TimeStampToDateTime(TTimeStamp{0, day});
        break;
    }
    case ftTime: {
        int32_t ms;
        std::memcpy(&ms, buffer.data(), 4);
        // A time is stored as milliseconds and read with the date DateDelta.
        Value = TimeStampToDateTime(TTimeStamp{ms, DateDelta});
        break;
    }
    default: {
        double ms;
        std::memcpy(&ms, buffer.data(), 8);
        // A date-time is stored as a double count of milliseconds.
        Value = TimeStampToDateTime(MSecsToTimeStamp(ms));
        break;
    }
    }
    return true;
}

TDateTime TDateTimeField::GetAsDateTime() {
    TDateTime v;
    // A field with no data reads as 0.0.
    return GetValue(v) ? v : 0.0;
}

// Only the part the type stores is written. ftDate drops the time of day, and ftTime drops the
// date.
void TDateTimeField::SetAsDateTimeValue(TDateTime Value) {
    const TTimeStamp ts = DateTimeToTimeStamp(Value);
    TFieldValueBuffer buffer = ValueBuffer();
    switch (DataType()) {
    case ftDate:
        std::memcpy(buffer.data(), &ts.Date, 4);
        break;
    case ftTime:
        std::memcpy(buffer.data(), &ts.Time, 4);
        break;
    default: {
        const double ms = TimeStampToMSecs(ts);
        std::memcpy(buffer.data(), &ms, 8);
        break;
    }
    }
    SetData(buffer.data());
}

// The float form is the TDateTime value itself, in both directions.
double TDateTimeField::GetAsFloat() { return GetAsDateTime(); }

void TDateTimeField::SetAsFloatValue(double Value) { SetAsDateTimeValue(Value); }

std::string TDateTimeField::GetAsString() {
    TDateTime v;
    if (!GetValue(v)) return std::string();
    switch (DataType()) {
    case ftDate:
        return DateToStr(v);
    case ftTime:
        return TimeToStr(v);
    default:
        return DateTimeToStr(v);
    }
}

void TDateTimeField::SetAsStringValue(const std::string& Value) {
    // An empty string clears the field instead of being parsed.
    if (Value.empty()) {
        Clear();
        return;
    }
    switch (DataType()) {
    case ftDate:
        SetAsDateTimeValue(StrToDate(Value));
        break;
    case ftTime:
        SetAsDateTimeValue(StrToTime(Value));
        break;
    default:
        SetAsDateTimeValue(StrToDateTime(Value));
        break;
    }
}

std::string TDateTimeField::GetText(bool DisplayText) {
    std::string text;
    TDateTime v;
    // DisplayFormat applies only to display text of a non-null value. Edit text, and fields
    // without a format, use GetAsString. OnGetText may then change either.
    if (DisplayText && !FDisplayFormat.empty() && GetValue(v))
        text = FormatDateTime(FDisplayFormat, v);
    else
        text = GetAsString();
    if (OnGetText) OnGetText(this, text, DisplayText);
    return text;
}

Variant TDateTimeField::GetAsVariant() {
    TDateTime v;
    // No data gives a null variant. Null input is handled in TField::SetAsVariant before
    // SetVarValue is reached.
    return GetValue(v) ? Variant::FromDateTime(v) : Variant::Null();
}

void TDateTimeField::SetVarValue(const Variant& Value) { SetAsDateTimeValue(Value.AsDateTime()); }

} // namespace vcl
