// Writing variant values straight into record buffers (key records of the
// searches).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/SybDataSet.h"
#include "vcl/DateTime.h"

namespace SybDataSet {

using namespace vcl;

namespace {

// Copies the value's bytes as they are; the data sits one byte past the flag, so it may be
// unaligned and is never written through a typed pointer.
template <typename T>
void Put(char* Data, T Value) {
    std::memcpy(Data, &Value, sizeof Value);
}

} // namespace

// The field's slot is a flag byte (1 set, 0 null) followed by the value bytes, width wide; a field
// with no slot in this buffer is left untouched.
void TSybDataSet::PopulateField(TRecordBuffer Buffer, TField* Field, const Variant& Value) {
    char* slot = GetFieldPointer(Buffer, Field);
    if (!slot) return;
    const int32_t width = GetFieldSize(Field->DataType(), Field->Size());
    char* data = slot + 1;
    // A null key clears the value bytes too, so no earlier value stays behind the flag.
    if (VarIsNull(Value)) {
        slot[0] = 0;
        std::memset(data, 0, static_cast<size_t>(width));
        return;
    }
    slot[0] = 1;
    switch (Field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
        std::string text = Value.AsString();
        auto* stringField = dynamic_cast<TStringField*>(Field);
        if (stringField && stringField->Transliterate()) Translate(text, text, true);
        // Cut to width minus one, leaving room for the terminator: with width 11, a 20-character
        // text keeps its first 10 and data[10] is zero.
        const size_t length = std::min(text.size(), static_cast<size_t>(width > 0 ? width - 1 : 0));
        std::memcpy(data, text.data(), length);
        data[length] = '\0';
        break;
    }
    case ftSmallint:
    case ftWord:
        Put(data, static_cast<int16_t>(Value.AsInteger()));
        break;
    case ftInteger:
    case ftAutoInc:
        Put(data, static_cast<int32_t>(Value.AsInteger()));
        break;
    case ftLargeint: {
        // Fractions are dropped first: 2.9 stores 2 and -2.9 stores -2.
        const double number = std::trunc(Value.AsFloat());
        // Outside the 64-bit range the conversion would be undefined.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
            DatabaseErrorFmt("Value %s is out of range for field %s", {Value.AsString(), Field->DisplayName()});
        Put(data, static_cast<int64_t>(number));
        break;
    }
    case ftBoolean:
        // Stored as a 16-bit 1 or 0.
        Put(data, static_cast<int16_t>(Value.AsBoolean() ? 1 : 0));
        break;
    case ftFloat:
    case ftCurrency:
        Put(data, Value.AsFloat());
        break;
    case ftDate:
        Put(data, DateTimeToTimeStamp(Value.AsDateTime()).Date);
        break;
    case ftTime:
        Put(data, DateTimeToTimeStamp(Value.AsDateTime()).Time);
        break;
    case ftDateTime:
        // Date and time together, as milliseconds of the timestamp.
        Put(data, TimeStampToMSecs(DateTimeToTimeStamp(Value.AsDateTime())));
        break;
    default:
        // Leaving the slot's bytes as they are would match records by chance.
        slot[0] = 0;
        DatabaseErrorFmt("Field %s cannot take a key value of its type", {Field->DisplayName()});
    }
}

// Each named field gets one value: a plain variant fills the only field, a one-dimensional array
// fills field i with element i. Names go through BuildFieldList, which raises on a kind or type it
// does not accept, before the shape of Values is checked.
void TSybDataSet::PopulateRecord(TRecordBuffer Buffer, const std::string& FieldNames, const Variant& Values) {
    TFieldList fields;
    BuildFieldList(fields, FieldNames);
    const int dims = Values.ArrayDimCount();
    if (dims > 1) DatabaseError("Array has more then one dimension");
    if (dims == 0 && fields.size() > 1) DatabaseError("Only one field can by filled with non-array variant");
    if (fields.empty()) DatabaseError("Invalid field count");
    if (dims == 0) {
        PopulateField(Buffer, fields[0], Values);
        return;
    }
    for (size_t i = 0; i < fields.size(); ++i)
        PopulateField(Buffer, fields[i], Values.GetElement({static_cast<int>(i)}));
}

} // namespace SybDataSet
