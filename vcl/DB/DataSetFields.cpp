// TDataSet: fields, field definitions and calculated fields.
#include "vcl/DB/DataSet.h"
#include "vcl/DB/Field.h"
#include "vcl/DB/FieldDefs.h"
#include "vcl/DB/StdFields.h"
#include "vcl/Variants.h"

namespace vcl {

int TDataSet::FieldCount() const { return FFields->Count(); }

TField* TDataSet::FieldByName(const std::string& FieldName) const { return FFields->FieldByName(FieldName); }

TField* TDataSet::FindField(const std::string& FieldName) const { return FFields->FindField(FieldName); }

TField* TDataSet::FieldByNumber(int FieldNo) const { return FFields->FieldByNumber(FieldNo); }

// Splits FieldNames with ExtractFieldName and resolves each name through FieldByName, so an
// unknown name raises "Field '%s' not found". Fields are appended to List, not replacing what it
// holds. An empty FieldNames adds nothing, and a trailing ';' adds no empty name.
void TDataSet::GetFieldList(std::vector<TField*>& List, const std::string& FieldNames) const {
    int pos = 1;
    while (pos <= static_cast<int>(FieldNames.size())) List.push_back(FieldByName(ExtractFieldName(FieldNames, pos)));
}

// One name gives that field's Value directly. Several names give a variant array in list order, so
// "ID;Name" yields [ID value, Name value].
Variant TDataSet::GetFieldValue(const std::string& FieldName) const {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldName);
    if (fields.size() == 1) return fields[0]->Value();
    std::vector<Variant> values;
    values.reserve(fields.size());
    for (TField* f : fields) values.push_back(f->Value());
    return VarArrayOf(values);
}

void TDataSet::SetFieldValue(const std::string& FieldName, const Variant& Value) {
    std::vector<TField*> fields;
    GetFieldList(fields, FieldName);
    // The direct path is taken only for a single field and a non-array Value. A single field given
    // an array takes the array's first element below.
    if (fields.size() == 1 && !Value.IsArray()) {
        fields[0]->SetValue(Value);
        return;
    }
    // Element i goes to field i, counting from the array's low bound. With "A;B" and an array
    // bounded 1..2, A gets element 1 and B gets element 2.
    const int low = Value.ArrayLowBound(1);
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(Value.GetElement({low + static_cast<int>(i)}));
}

TFieldClass TDataSet::GetFieldClass(TFieldType FieldType) { return DefaultFieldClass(FieldType); }

// Makes one field per field def, skipping defs of type ftUnknown.
void TDataSet::CreateFields() {
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        TFieldDef* def = FFieldDefs->Items(i);
        if (def->DataType() != ftUnknown) def->CreateField(this);
    }
}

// The calc-size, blob-count and internal-calc counters are reset on every call, so binding again
// rebuilds them from scratch. Unbinding clears each field's FFieldNo to 0.
void TDataSet::BindFields(bool Binding) {
    FCalcFieldsSize = 0;
    FBlobFieldCount = 0;
    FInternalCalcFields = false;
    for (int i = 0; i < FFields->Count(); ++i) {
        TField* field = (*FFields)[i];
        if (!Binding) {
            field->Bind(false);
            field->FFieldNo = 0;
            continue;
        }
        if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
            // Blob fields get width 0, so a blob can never be calculated or lookup; it lands in
            // the error below.
            const int width = field->IsBlob() ? 0 : CalcFieldDataSize(field);
            if (width <= 0)
                DatabaseErrorFmt("Field '%s' cannot be a calculated or lookup field", {field->DisplayName()}, this);
            // Calc and lookup fields share one block laid out in list order. Each takes one byte
            // more than its data. With data sizes 4 and 8, the offsets are 0 and 5 and
            // FCalcFieldsSize ends at 14.
            field->FFieldNo = -1;
            field->FOffset = FCalcFieldsSize;
            FCalcFieldsSize += width + 1;
        } else {
            TFieldDef* def = FFieldDefs->Find(field->FieldName());
            // ftString and ftFixedChar are accepted for each other. Any other difference between
            // the def's type and the field's type raises.
            const bool stringish = [](TFieldType a, TFieldType b) {
                auto text = [](TFieldType t) { return t == ftString || t == ftFixedChar; };
                return text(a) && text(b);
            }(def->DataType(), field->DataType());
            if (def->DataType() != field->DataType() && !stringish)
                DatabaseErrorFmt("Type mismatch for field '%s', expecting: %s actual: %s",
                                 {field->DisplayName(), FieldTypeName(field->DataType()), FieldTypeName(def->DataType())},
                                 this);
            field->FFieldNo = def->FieldNo();
            if (def->InternalCalcField()) FInternalCalcFields = true;
            // A blob data field takes its size from the def. Its FOffset is its ordinal among blob
            // fields (0, 1, 2 …), not a byte offset.
            if (field->IsBlob()) {
                field->FSize = def->Size();
                field->FOffset = FBlobFieldCount++;
            }
        }
        // Bind runs last, after FFieldNo and FOffset are set. For lookup fields it checks the
        // lookup settings and opens the lookup dataset.
        field->Bind(true);
    }
}

int TDataSet::CalcFieldDataSize(const TField* Field) const { return Field->DataSize(); }

// Each field's destructor removes it from FFields (see ~TField). That removal is what lowers Count
// and ends the loop. Deleting from the back keeps the erase at the list's end.
void TDataSet::DestroyFields() {
    while (FFields->Count() > 0) delete (*FFields)[FFields->Count() - 1];
}

void TDataSet::FreeFieldBuffers() {
    for (int i = 0; i < FFields->Count(); ++i) (*FFields)[i]->FreeBuffers();
}

void TDataSet::InitFieldDefs() {
    // With the cursor already open, the defs are read from it directly. Otherwise a cursor is
    // opened only for this and closed again, also when opening raises.
    if (IsCursorOpen()) {
        InternalInitFieldDefs();
        return;
    }
    try {
        OpenCursor(true);
    } catch (...) {
        CloseCursor();
        throw;
    }
    CloseCursor();
}

void TDataSet::ClearCalcFields(TRecordBuffer) {}

void TDataSet::RefreshInternalCalcFields(TRecordBuffer Buffer) { CalculateFields(Buffer); }

// FCalcBuffer is set even in dsInternalCalc, where nothing else runs. Lookup fields are computed
// before DoOnCalcFields, so the handler can read them. The previous state comes back on both the
// normal path and the raising one.
void TDataSet::CalculateFields(TRecordBuffer Buffer) {
    FCalcBuffer = Buffer;
    if (FState == dsInternalCalc) return;
    const TDataSetState previous = SetTempState(dsCalcFields);
    try {
        ClearCalcFields(FCalcBuffer);
        for (int i = 0; i < FFields->Count(); ++i) {
            TField* field = (*FFields)[i];
            if (field->FieldKind() == fkLookup) field->CalcLookupValue();
        }
        DoOnCalcFields();
    } catch (...) {
        RestoreState(previous);
        throw;
    }
    RestoreState(previous);
}

// Pos is 1-based. It is read as the start of the next name and left just past its ';'. For "ID;
// Name" from Pos 1, the result is "ID" and Pos becomes 4. The next call returns the trimmed "Name"
// and leaves Pos at 9, past the end.
std::string ExtractFieldName(const std::string& Fields, int& Pos) {
    const int n = static_cast<int>(Fields.size());
    int i = Pos < 1 ? 1 : Pos;
    while (i <= n && Fields[static_cast<size_t>(i - 1)] != ';') ++i;
    const int start = Pos < 1 ? 1 : Pos;
    std::string result = Trim(Fields.substr(static_cast<size_t>(start - 1), static_cast<size_t>(i - start)));
    // At the end of the string there is no ';' to skip. Pos is then Size+1, which stops
    // GetFieldList's loop.
    if (i <= n) ++i; // past the ';'
    Pos = i;
    return result;
}

std::string FieldTypeName(TFieldType Type) {
    static const char* const names[] = {
        "Unknown",  "String",     "SmallInt",    "Integer", "Word",       "Boolean",   "Float",
        "Currency", "BCD",        "Date",        "Time",    "DateTime",   "Bytes",     "VarBytes",
        "AutoInc",  "Blob",       "Memo",        "Graphic", "FmtMemo",    "ParadoxOle", "dBaseOle",
        "TypedBinary", "Cursor",  "FixedChar",   "WideString", "Largeint", "ADT",      "Array",
        "Reference", "DataSet",   "OraBlob",     "OraClob", "Variant",    "Interface", "IDispatch",
        "Guid"};
    const int index = static_cast<int>(Type);
    // Any enum value outside the table maps to "Unknown", the same text as index 0.
    if (index < 0 || index >= static_cast<int>(sizeof(names) / sizeof(names[0]))) return "Unknown";
    return names[index];
}

} // namespace vcl
