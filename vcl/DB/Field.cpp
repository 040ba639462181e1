// TField base: identity, binding to a dataset, raw data access, validation
// and the default (refusing) typed accessors. TFields: the field list.
#include "vcl/DB/Field.h"

#include <algorithm>
#include <cstring>

#include "vcl/DB/DBError.h"
#include "vcl/DB/DataSet.h"

namespace vcl {

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
    if (FDataSet) {
        // Destroying a field closes its dataset (unless the dataset is the one
        // going away, which has closed already).
        if (!FDataSet->HasState(csDestroying) && FDataSet->Active()) {
            try {
                FDataSet->Close();
            } catch (...) {
            }
        }
        // Removing itself here is what DestroyFields relies on to shrink the list.
        FDataSet->Fields()->Remove(this);
        FDataSet = nullptr;
    }
}

TDataSet* TField::CheckDataSet() const {
    // Raises when the field has no dataset, so callers can use the returned pointer.
    if (!FDataSet) DatabaseErrorFmt("Field '%s' has no dataset", {DisplayName()}, const_cast<TField*>(this));
    return FDataSet;
}

void TField::CheckInactive() {
    if (FDataSet && FDataSet->Active()) DatabaseError("Cannot perform this operation on an open dataset", FDataSet);
}

void TField::SetDataSet(TDataSet* ADataSet) {
    if (ADataSet == FDataSet) return;
    // Both the old and the new dataset must be closed. The name is checked against the new list
    // before the move, so a duplicate raises with the field still in its old list.
    CheckInactive();
    if (ADataSet) {
        if (ADataSet->Active()) DatabaseError("Cannot perform this operation on an open dataset", ADataSet);
        ADataSet->Fields()->CheckFieldName(FFieldName);
    }
    if (FDataSet) FDataSet->Fields()->Remove(this);
    FDataSet = ADataSet;
    if (FDataSet) FDataSet->Fields()->Add(this);
}

void TField::SetFieldName(const std::string& Value) {
    // The field itself is passed as the exception, so renaming a field to its own name, in any
    // letter case, passes.
    if (FDataSet) FDataSet->Fields()->CheckFieldName(Value, this);
    FFieldName = Value;
}

void TField::SetDisplayLabel(const std::string& Value) {
    // A label equal to FieldName (case-sensitive) is stored empty.
    FDisplayLabel = Value == FFieldName ? std::string() : Value;
    if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetFieldKind(TFieldKind Value) {
    if (Value == FFieldKind) return;
    CheckInactive();
    FFieldKind = Value;
}

void TField::SetSize(int Value) {
    CheckInactive();
    FSize = Value;
}

void TField::SetReadOnly(bool Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) return;
    CheckInactive();
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
    FLookupDataSet = Value;
    // Told when it goes, so the field never holds a freed dataset.
    if (Value) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

int TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

bool TField::CanModify() const {
    // Only plain data fields can be modified. Calculated and lookup fields never can.
    return !FReadOnly && FFieldKind == fkData && FDataSet && FDataSet->CanModify();
}

bool TField::GetData(void* Buffer) {
    TDataSet* ds = CheckDataSet();
    // During OnValidate, reads return the pending value rather than the stored one. A null Buffer
    // only asks whether the field holds a value. DataSize bytes are copied.
    if (FValidating) {
        if (Buffer && FValueBuffer) std::memcpy(Buffer, FValueBuffer, static_cast<size_t>(DataSize()));
        return FValueBuffer != nullptr;
    }
    return ds->GetFieldData(this, Buffer);
}

void TField::SetData(const void* Buffer) { CheckDataSet()->SetFieldData(this, Buffer); }

void TField::Validate(const void* Buffer) {
    // Without an OnValidate handler there is nothing to run. Otherwise the validating flag and the
    // pending buffer are reset whether the handler returns or raises.
    if (!OnValidate) return;
    // Reads inside the handler see the pending value.
    FValueBuffer = Buffer;
    FValidating = true;
    try {
        OnValidate(this);
    } catch (...) {
        FValidating = false;
        FValueBuffer = nullptr;
        throw;
    }
    FValidating = false;
    FValueBuffer = nullptr;
}

void TField::Change() {
    if (OnChange) OnChange(this);
}

void TField::Bind(bool Binding) {
    // Does work only when binding a lookup field.
    if (!Binding || FFieldKind != fkLookup) return;
    if (!FLookupDataSet || FKeyFields.empty() || FLookupKeyFields.empty() || FLookupResultField.empty())
        DatabaseErrorFmt("Lookup information for field '%s' is incomplete", {DisplayName()}, FDataSet);
    // Unknown names fail here, not on every record.
    std::vector<TField*> fields;
    FDataSet->GetFieldList(fields, FKeyFields);
    // Opening the lookup dataset here means that the lookups in CalcLookupValue find it active.
    FLookupDataSet->Open();
    fields.clear();
    FLookupDataSet->GetFieldList(fields, FLookupKeyFields);
    FLookupDataSet->FieldByName(FLookupResultField);
}

void TField::CalcLookupValue() {
    // A lookup dataset that is missing or closed gives the field a null value through
    // SetData(nullptr).
    if (!FLookupDataSet || !FLookupDataSet->Active() || !FDataSet) {
        SetData(nullptr);
        return;
    }
    // Several key fields produce a variant array of their values, in KeyFields order (see
    // GetFieldValue).
    SetAsVariant(FLookupDataSet->Lookup(FLookupKeyFields, FDataSet->GetFieldValue(FKeyFields), FLookupResultField));
}

void TField::FocusControl() {
    if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(this));
}

TFieldValueBuffer TField::ValueBuffer() const {
    // The buffer holds DataSize bytes (a negative size counts as 0) plus FieldBufferSlack more.
    return TFieldValueBuffer(static_cast<size_t>(std::max(DataSize(), 0) + FieldBufferSlack));
}

Variant TField::GetStateValue(TDataSetState State) {
    TDataSet* ds = CheckDataSet();
    // Reads the value as the dataset would show it in State. The old state returns whether or not
    // the read raises.
    const TDataSetState previous = ds->SetTempState(State);
    try {
        Variant result = GetAsVariant();
        ds->RestoreState(previous);
        return result;
    } catch (...) {
        ds->RestoreState(previous);
        throw;
    }
}

void TField::SetAsVariant(const Variant& Value) {
    // A null variant clears the field. Any other variant goes to the type's SetVarValue.
    if (Value.IsNull())
        Clear();
    else
        SetVarValue(Value);
}

void TField::AssignValue(const Variant& Value) {
    // An empty variant leaves the field unchanged. A null one clears it.
    if (Value.IsEmpty()) return;
    SetAsVariant(Value);
}

std::string TField::GetText(bool DisplayText) {
    std::string text = GetAsString();
    if (OnGetText) OnGetText(this, text, DisplayText);
    return text;
}

void TField::AccessError(const std::string& TypeName) const {
    DatabaseErrorFmt("Cannot access field '%s' as type %s", {DisplayName(), TypeName});
}

void TField::RangeError(double Value, double Min, double Max) const {
    DatabaseError(FloatToStr(Value) + " is not a valid value for field '" + DisplayName() +
                  "'. The allowed range is " + FloatToStr(Min) + " to " + FloatToStr(Max));
}

std::string TField::GetAsString() { AccessError("String"); }
void TField::SetAsStringValue(const std::string&) { AccessError("String"); }
int32_t TField::GetAsInteger() { AccessError("Integer"); }
void TField::SetAsIntegerValue(int32_t) { AccessError("Integer"); }
double TField::GetAsFloat() { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
bool TField::GetAsBoolean() { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
Variant TField::GetAsVariant() { AccessError("Variant"); }
void TField::SetVarValue(const Variant&) { AccessError("Variant"); }

// --- TFields -------------------------------------------------------------------

TField* TFields::Fields(int Index) const {
    // An out-of-range index is reported through TList::Error.
    if (Index < 0 || Index >= Count()) TList::Error(Index);
    return FList[static_cast<size_t>(Index)];
}

// Names match regardless of letter case, and the first match in list order wins. Returns null when
// nothing matches.
TField* TFields::FindField(const std::string& FieldName) const {
    const std::string key = UpperCase(FieldName);
    for (TField* f : FList)
        if (UpperCase(f->FieldName()) == key) return f;
    return nullptr;
}

TField* TFields::FieldByName(const std::string& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseErrorFmt("Field '%s' not found", {FieldName}, FDataSet);
    return f;
}

// Returns null when no field matches. Unbound fields have FieldNo 0 and bound calc or lookup
// fields have -1 (see BindFields), so those numbers match the first such field.
TField* TFields::FieldByNumber(int FieldNo) const {
    for (TField* f : FList)
        if (f->FieldNo() == FieldNo) return f;
    return nullptr;
}

int TFields::IndexOf(const TField* Field) const {
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TFields::CheckFieldName(const std::string& FieldName, const TField* Except) const {
    // An empty name never conflicts.
    if (FieldName.empty()) return;
    TField* other = FindField(FieldName);
    if (other && other != Except) DatabaseErrorFmt("Duplicate field name '%s'", {FieldName}, FDataSet);
}

void TFields::Add(TField* Field) {
    FList.push_back(Field);
    // No deFieldListChange event is sent while the dataset is being destroyed.
    if (FDataSet && !FDataSet->HasState(csDestroying)) FDataSet->DataEvent(deFieldListChange, 0);
}

void TFields::Remove(TField* Field) {
    auto it = std::find(FList.begin(), FList.end(), Field);
    // Removing a field that is not in the list does nothing and sends no event.
    if (it == FList.end()) return;
    FList.erase(it);
    if (FDataSet && !FDataSet->HasState(csDestroying)) FDataSet->DataEvent(deFieldListChange, 0);
}

} // namespace vcl
