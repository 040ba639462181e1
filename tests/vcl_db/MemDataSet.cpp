/*
 * Implements an in-memory dataset for the tests. Each record is a byte vector holding, for each
 * data field, a one-byte null flag and the value, then eight info bytes (a 1-based record number
 * and a bookmark flag), then the calculated-field area. GetRecord copies a stored record into a
 * buffer supplied by TDataSet, stamps its record number and runs the filter and calculated fields.
 * InternalPost, InternalAddRecord and AppendRaw copy buffers back into FRecords. Blob values live
 * in the append-only FBlobPool, and a slot holds only an index into it, written by TMemBlobStream
 * when a writing stream is freed; Log records each internal call so tests can check call order.
 */
#include "MemDataSet.h"

#include <algorithm>
#include <cstring>

namespace kestrel_test {

namespace {
// Eight bytes follow the data fields: a 4-byte record number at offset 0 and the bookmark flag at
// offset 4; the remaining bytes are not used.
constexpr int InfoSize = 8;
} // namespace

// A write stream commits its bytes to a fresh pool entry when freed, so the
// stored record (which may share the old entry) only changes at post.
class TMemBlobStream : public TMemoryStream {
public:
    // With no active record buffer (an empty browse, say) the stream stays empty and FSlot stays
    // null, so the destructor commits nothing. Writing modes first check that the field is
    // writable and that the state allows writes. bmWrite starts empty and counts as modified at
    // once, so freeing it unwritten stores an empty, null value. Other modes load the current pool
    // entry when the null flag is set, calling the base Write so that loading does not mark the
    // stream modified.
    TMemBlobStream(TMemDataSet* DataSet, TField* Field, TBlobStreamMode Mode)
        : FDataSet(DataSet), FField(Field), FMode(Mode) {
        TRecordBuffer buffer = DataSet->GetActiveRecordBuffer();
        if (!buffer) return;
        if (Mode != bmRead) {
            if (Field->ReadOnly()) DatabaseErrorFmt("Field '%s' cannot be modified", {Field->DisplayName()});
            // dsNewValue is how AppendRaw fills stored records.
            if (DataSet->State() != dsEdit && DataSet->State() != dsInsert && DataSet->State() != dsNewValue)
                DatabaseError("Dataset not in edit or insert mode", DataSet);
        }
        FSlot = DataSet->SlotOf(buffer, Field);
        if (Mode == bmWrite) {
            FModified = true;
            return;
        }
        if (FSlot[0]) {
            int32_t index;
            std::memcpy(&index, FSlot + 1, 4);
            const std::string& value = DataSet->FBlobPool.at(static_cast<size_t>(index));
            TMemoryStream::Write(value.data(), static_cast<int64_t>(value.size()));
            Seek(0, soBeginning);
        }
    }
    // Copies the stream into a new pool entry instead of overwriting the old one, points the
    // slot's 4-byte index at it, and sets the null flag from the length, so zero bytes make the
    // field null. The field change event is held back in the same states as in SetFieldData.
    ~TMemBlobStream() override {
        if (!FModified || !FSlot) return;
        std::string bytes(static_cast<size_t>(Size()), '\0');
        if (!bytes.empty()) std::memcpy(bytes.data(), Memory(), bytes.size());
        FDataSet->FBlobPool.push_back(bytes);
        const int32_t index = static_cast<int32_t>(FDataSet->FBlobPool.size() - 1);
        std::memcpy(FSlot + 1, &index, 4);
        FSlot[0] = bytes.empty() ? 0 : 1;
        static_cast<TBlobField*>(FField)->SetModified(true);
        const TDataSetState s = FDataSet->State();
        if (s != dsCalcFields && s != dsFilter && s != dsNewValue)
            FDataSet->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(FField));
    }
    // Only writes through a writing stream count; a bmRead stream accepts bytes, but they are
    // never committed.
    int64_t Write(const void* buffer, int64_t count) override {
        if (FMode != bmRead) FModified = true;
        return TMemoryStream::Write(buffer, count);
    }

private:
    TMemDataSet* FDataSet;
    TField* FField;
    TBlobStreamMode FMode;
    char* FSlot = nullptr;
    bool FModified = false;
};

TMemDataSet::TMemDataSet(TComponent* AOwner, std::vector<TColumn> Columns)
    : TDataSet(AOwner), FColumns(std::move(Columns)) {}

// Destroying is called first, and Close runs here rather than in the base destructor, where the
// overridden InternalClose and FreeRecordBuffer would no longer be reached.
TMemDataSet::~TMemDataSet() {
    Destroying();
    Close();
}

// Counts log entries equal to entry exactly, so "setto:2" and "setto:3" are different entries.
int TMemDataSet::Count(const std::string& entry) const {
    return static_cast<int>(std::count(Log.begin(), Log.end(), entry));
}

// Blob slots are 4 bytes for the pool index; every other field stores DataSize bytes, so a size-5
// string field (DataSize 6) takes 1 + 6 = 7 bytes with its flag.
int TMemDataSet::SlotWidth(TField* Field) const {
    if (Field->IsBlob()) return 4;
    return Field->DataSize();
}

// A DataSize below zero copies nothing, and no copy ever goes past the slot.
int TMemDataSet::ValueBytes(TField* Field) const {
    // Blob slots hold a pool index that is not the field's value.
    return std::min(SlotWidth(Field), std::max(Field->DataSize(), 0));
}

// The record number sits in the first info bytes, right after the data fields; it is 1-based, with
// -1 for a freshly initialised record.
int32_t TMemDataSet::RecNoOf(TRecordBuffer Buffer) const {
    int32_t v;
    std::memcpy(&v, Buffer + FDataSize, 4);
    return v;
}

void TMemDataSet::SetRecNoOf(TRecordBuffer Buffer, int32_t Value) const { std::memcpy(Buffer + FDataSize, &Value, 4); }

// Data fields (FieldNo above zero) use the offsets computed by InternalOpen. Calculated and lookup
// fields, whose FieldNo is -1, go in the calculated area after the info bytes, at their own
// Offset.
char* TMemDataSet::SlotOf(TRecordBuffer Buffer, TField* Field) {
    if (Field->FieldNo() > 0) return Buffer + FSlotOffsets.at(static_cast<size_t>(Field->FieldNo()));
    return Buffer + FDataSize + InfoSize + Field->Offset();
}

// Rebuilds the definitions from FColumns on each call, in column order, so FieldNo follows that
// order starting at 1.
void TMemDataSet::InternalInitFieldDefs() {
    Log.push_back("initdefs");
    FieldDefs()->Clear();
    for (const TColumn& c : FColumns) {
        TFieldDef* def = FieldDefs()->AddFieldDef();
        def->SetDisplayName(c.Name);
        def->SetDataType(c.Type);
        def->SetSize(c.Size);
    }
}

// Offsets are indexed by FieldNo, so entry 0 is unused. Example: columns S (string, size 5) and D
// (date) put S at 0, taking 1 + 6 = 7 bytes, and D at 7, taking 1 + 4 = 5 bytes, so FDataSize is
// 12 and the record number lives at byte 12.
void TMemDataSet::InternalOpen() {
    Log.push_back("open");
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    FSlotOffsets.assign(FColumns.size() + 1, 0);
    FDataSize = 0;
    for (int i = 0; i < Fields()->Count(); ++i) {
        TField* f = (*Fields())[i];
        if (f->FieldNo() <= 0) continue;
        FSlotOffsets[static_cast<size_t>(f->FieldNo())] = FDataSize;
        FDataSize += 1 + SlotWidth(f);
    }
    FRecordSize = FDataSize + InfoSize + CalcFieldsSize();
    // Records kept from an earlier open keep their layout; grow them for the
    // calculated area this open may have.
    for (auto& r : FRecords) r.resize(static_cast<size_t>(FRecordSize), 0);
    // A bookmark is the 4-byte zero-based position, one less than the record number stamped in the
    // buffer.
    SetBookmarkSize(4);
    // -1 means before the first record; StoredCount() means past the last.
    FCurrent = -1;
    FCursorOpen = true;
}

// Only default fields are destroyed; persistent and calculated fields made by the caller survive
// the close.
void TMemDataSet::InternalClose() {
    Log.push_back("close");
    FCursorOpen = false;
    BindFields(false);
    if (DefaultFields()) DestroyFields();
}

// AllocBudget limits buffer allocations for tests: zero fails, a positive value counts down per
// allocation, and a negative value never runs out. Buffers come zero-filled, so every field reads
// as null.
TRecordBuffer TMemDataSet::AllocRecordBuffer() {
    if (AllocBudget == 0) throw Exception("out of buffers");
    if (AllocBudget > 0) --AllocBudget;
    return new char[static_cast<size_t>(FRecordSize)](); }

void TMemDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
    delete[] Buffer;
    Buffer = nullptr;
}

// Zeroing clears every null flag; the -1 record number marks a buffer that is not a stored record,
// which InternalSetToRecord maps to before-first.
void TMemDataSet::InternalInitRecord(TRecordBuffer Buffer) {
    std::memset(Buffer, 0, static_cast<size_t>(FRecordSize));
    SetRecNoOf(Buffer, -1);
}

// Zeroes the whole calculated area so that each calculated field is null before OnCalcFields runs.
void TMemDataSet::ClearCalcFields(TRecordBuffer Buffer) {
    std::memset(Buffer + FDataSize + InfoSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

TBookmarkFlag TMemDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
    return static_cast<TBookmarkFlag>(Buffer[FDataSize + 4]);
}

void TMemDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
    Buffer[FDataSize + 4] = static_cast<char>(Value);
}

// Converts the 1-based record number to the zero-based bookmark, and SetBookmarkData does the
// reverse, so record 3 has bookmark 2.
void TMemDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark Data) {
    const int32_t pos = RecNoOf(Buffer) - 1;
    std::memcpy(Data, &pos, 4);
}

void TMemDataSet::SetBookmarkData(TRecordBuffer Buffer, TBookmark Data) {
    int32_t pos;
    std::memcpy(&pos, Data, 4);
    SetRecNoOf(Buffer, pos + 1);
}

// A bookmark is valid only when it is not null and names a stored position, 0 through
// StoredCount() - 1.
bool TMemDataSet::BookmarkValid(TBookmark Bookmark) {
    if (!Bookmark) return false;
    int32_t pos;
    std::memcpy(&pos, Bookmark, 4);
    return pos >= 0 && pos < StoredCount();
}

// A null bookmark on either side compares equal.
int TMemDataSet::CompareBookmarks(TBookmark Bookmark1, TBookmark Bookmark2) {
    if (!Bookmark1 || !Bookmark2) return 0;
    int32_t a, b;
    std::memcpy(&a, Bookmark1, 4);
    std::memcpy(&b, Bookmark2, 4);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Without Filtered set and a handler, every record passes. The temporary dsFilter state with
// FFilterBuffer makes field reads inside the handler see the candidate record, and the state is
// restored even if the handler raises.
bool TMemDataSet::FilterRecord(TRecordBuffer Buffer) {
    if (!Filtered() || !OnFilterRecord()) return true;
    bool accept = true;
    const TDataSetState previous = SetTempState(dsFilter);
    FFilterBuffer = Buffer;
    try {
        OnFilterRecord()(this, accept);
    } catch (...) {
        RestoreState(previous);
        throw;
    }
    RestoreState(previous);
    return accept;
}

// Moves FCurrent according to the mode and copies that stored record. For gmNext and gmPrior the
// loop keeps stepping past records the filter rejects, while a rejected current record gives
// grError. Example with 3 records: FCurrent 2 with gmNext gives grEOF and leaves FCurrent at 3;
// FCurrent 0 with gmPrior gives grBOF and leaves it at -1.
TGetResult TMemDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool) {
    const int count = StoredCount();
    for (;;) {
        TGetResult result;
        switch (GetMode) {
        case gmCurrent:
            Log.push_back("current");
            result = FCurrent < count ? (FCurrent < 0 ? grBOF : grOK) : grEOF;
            break;
        case gmNext:
            Log.push_back("next");
            result = FCurrent < count - 1 ? (++FCurrent, grOK) : grEOF;
            if (result == grEOF) FCurrent = count;
            break;
        default:
            Log.push_back("prior");
            result = FCurrent > 0 ? (--FCurrent, grOK) : grBOF;
            if (result == grBOF) FCurrent = -1;
            break;
        }
        if (result != grOK) return result;
        std::memcpy(Buffer, FRecords[static_cast<size_t>(FCurrent)].data(), static_cast<size_t>(FRecordSize));
        // Stored records are not renumbered on insert or delete, so the number is stamped from the
        // position each time a record is fetched.
        SetRecNoOf(Buffer, FCurrent + 1);
        SetBookmarkFlag(Buffer, bfCurrent);
        if (FilterRecord(Buffer)) {
            // Calculated fields are computed only for records the filter accepted.
            GetCalcFields(Buffer);
            return grOK;
        }
        if (GetMode == gmCurrent) return grError;
    }
}

void TMemDataSet::InternalFirst() {
    Log.push_back("first");
    FCurrent = -1;
}

void TMemDataSet::InternalLast() {
    Log.push_back("last");
    FCurrent = StoredCount();
}

// A buffer with a negative record number, such as one just initialised, puts the cursor before the
// first record.
void TMemDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
    const int32_t recno = RecNoOf(Buffer);
    FCurrent = recno < 0 ? -1 : recno - 1;
    Log.push_back("setto:" + std::to_string(FCurrent));
}

// An invalid bookmark also resets the cursor to before-first, though the log still shows the
// requested position.
void TMemDataSet::InternalGotoBookmark(TBookmark Bookmark) {
    int32_t pos;
    std::memcpy(&pos, Bookmark, 4);
    FCurrent = BookmarkValid(Bookmark) ? pos : -1;
    Log.push_back("goto:" + std::to_string(pos));
}

// Picks the buffer that field access reads or writes in the current state. An empty browse or an
// unlisted state gives null, which GetFieldData reads as a null field. dsNewValue uses the
// AppendRaw/StoredValue record, filtering uses the candidate buffer, and old values come from the
// copy taken at edit or insert.
TRecordBuffer TMemDataSet::GetActiveRecordBuffer() {
    switch (State()) {
    case dsBrowse:
        return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsCurValue:
        return ActiveBuffer();
    case dsNewValue:
        return FFillBuffer ? FFillBuffer : ActiveBuffer();
    case dsCalcFields:
        return CalcBuffer();
    case dsFilter:
        return FFilterBuffer;
    case dsOldValue:
        return FEditCopy.empty() ? ActiveBuffer() : FEditCopy.data();
    default:
        return nullptr;
    }
}

// Returns the null flag. Buffer may be null to ask only whether the field has a value, and a
// closed cursor reads as null even when a buffer exists.
bool TMemDataSet::GetFieldData(TField* Field, void* Buffer) {
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record || !FCursorOpen) return false;
    const char* slot = SlotOf(record, Field);
    if (Buffer) std::memcpy(Buffer, slot + 1, static_cast<size_t>(ValueBytes(Field)));
    return slot[0] != 0;
}

// Writes the flag and value into the slot; a null Buffer makes the field null and copies nothing.
// The read-only check is skipped in dsSetKey and dsFilter. Validate runs only when IsEditMode
// holds and before the slot changes, so a raising validator leaves the old value in place.
void TMemDataSet::SetFieldData(TField* Field, const void* Buffer) {
    if (!IsWriteMode(State())) DatabaseError("Dataset not in edit or insert mode", this);
    TRecordBuffer record = GetActiveRecordBuffer();
    if (!record) return;
    if (Field->FieldKind() == fkData) {
        if (Field->ReadOnly() && State() != dsSetKey && State() != dsFilter)
            DatabaseErrorFmt("Field '%s' cannot be modified", {Field->DisplayName()});
        if (IsEditMode(State())) Field->Validate(Buffer);
    }
    char* slot = SlotOf(record, Field);
    slot[0] = Buffer ? 1 : 0;
    if (Buffer) std::memcpy(slot + 1, Buffer, static_cast<size_t>(ValueBytes(Field)));
    // No field change event is raised while computing calculated fields, filtering, or filling a
    // record through AppendRaw or StoredValue.
    if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

TStream* TMemDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    return new TMemBlobStream(this, Field, Mode);
}

// Inserting clamps the position into 0..StoredCount(), so a position of -2 from a buffer with
// record number -1 inserts at the front. Replacing needs an existing position, and at throws
// otherwise. The cursor ends on the stored record.
void TMemDataSet::StoreAt(int Pos, TRecordBuffer Buffer, bool Insert) {
    std::vector<char> record(Buffer, Buffer + FRecordSize);
    if (Insert) {
        Pos = std::clamp(Pos, 0, StoredCount());
        FRecords.insert(FRecords.begin() + Pos, std::move(record));
    } else {
        FRecords.at(static_cast<size_t>(Pos)) = std::move(record);
    }
    FCurrent = Pos;
}

// Keeps a copy of the record as it was, served for dsOldValue until post, cancel or delete clears
// it.
void TMemDataSet::InternalEdit() {
    Log.push_back("edit");
    FEditCopy.assign(ActiveBuffer(), ActiveBuffer() + FRecordSize);
}

void TMemDataSet::InternalInsert() {
    Log.push_back("insert");
    FEditCopy.assign(ActiveBuffer(), ActiveBuffer() + FRecordSize);
}

void TMemDataSet::InternalCancel() {
    Log.push_back("cancel");
    FEditCopy.clear();
}

// A positive FailPosts makes that many posts raise before anything is stored, so the record stays
// as it was. An edit replaces its own position, an insert whose buffer is flagged bfEOF goes to
// the end, and any other insert goes in at the buffer's position.
void TMemDataSet::InternalPost() {
    Log.push_back("post");
    if (FailPosts > 0) {
        --FailPosts;
        DatabaseError("post failed", this);
    }
    TRecordBuffer buffer = ActiveBuffer();
    const int pos = RecNoOf(buffer) - 1;
    if (State() == dsEdit)
        StoreAt(pos, buffer, false);
    else if (GetBookmarkFlag(buffer) == bfEOF)
        StoreAt(StoredCount(), buffer, true);
    else
        StoreAt(pos, buffer, true);
    FEditCopy.clear();
}

// Append adds the record at the end; otherwise it goes in at the current position.
void TMemDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    StoreAt(Append ? StoredCount() : FCurrent, Buffer, true);
}

// Erases at FCurrent, which must name a stored record.
void TMemDataSet::InternalDelete() {
    Log.push_back("delete");
    FRecords.erase(FRecords.begin() + FCurrent);
    FEditCopy.clear();
}

// With a filter, counts by running every stored record through FilterRecord; calculated fields are
// not computed for this count.
int TMemDataSet::GetRecordCount() {
    if (!Filtered() || !OnFilterRecord()) return StoredCount();
    int n = 0;
    for (auto& r : FRecords)
        if (FilterRecord(r.data())) ++n;
    return n;
}

// Returns the 1-based number stamped into the active buffer, or -1 when there is none.
int TMemDataSet::GetRecNo() {
    TRecordBuffer b = GetActiveRecordBuffer();
    return b ? RecNoOf(b) : -1;
}

// An out-of-range value leaves FCurrent alone, but the buffers are still resynchronised around it.
void TMemDataSet::SetRecNo(int Value) {
    if (Value >= 1 && Value <= StoredCount()) FCurrent = Value - 1;
    CursorPosChanged();
    Resync(rmExact);
}

// While open, pending changes go through CheckBrowseMode first, and the cursor moves to the first
// record even when the value did not change.
void TMemDataSet::SetFiltered(bool Value) {
    if (!Active()) {
        TDataSet::SetFiltered(Value);
        return;
    }
    CheckBrowseMode();
    if (Value != Filtered()) TDataSet::SetFiltered(Value);
    First();
}

// Matches on a single field, comparing stored values with == in position order; the options are
// ignored. On a match the cursor moves there and the rows are resynchronised with that record
// centred.
bool TMemDataSet::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions) {
    DoBeforeScroll();
    CheckBrowseMode();
    CursorPosChanged();
    TField* key = FieldByName(KeyFields);
    for (int i = 0; i < StoredCount(); ++i) {
        if (StoredValue(i, key->FieldName()) == KeyValues) {
            FCurrent = i;
            Resync(rmExact | rmCenter);
            DoAfterScroll();
            return true;
        }
    }
    return false;
}

// Scans the stored records in order, regardless of the filter and the cursor; the first match
// wins, and no match gives Null.
Variant TMemDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues, const std::string& ResultFields) {
    for (int i = 0; i < StoredCount(); ++i)
        if (StoredValue(i, KeyFields) == KeyValues) return StoredValue(i, ResultFields);
    return Variant::Null();
}

// Fills a zeroed record outside the buffer machinery: FFillBuffer together with dsNewValue routes
// each SetValue into it without field change events. Values go to fields by list index, so fields
// beyond the last value stay null. On error, the state and the fill pointer are restored and
// nothing is stored.
void TMemDataSet::AppendRaw(const std::vector<Variant>& Values) {
    std::vector<char> record(static_cast<size_t>(FRecordSize), 0);
    FFillBuffer = record.data();
    const TDataSetState previous = SetTempState(dsNewValue);
    try {
        for (size_t i = 0; i < Values.size(); ++i) (*Fields())[static_cast<int>(i)]->SetValue(Values[i]);
    } catch (...) {
        RestoreState(previous);
        FFillBuffer = nullptr;
        throw;
    }
    RestoreState(previous);
    FFillBuffer = nullptr;
    FRecords.push_back(std::move(record));
}

// Reads one field of a stored record by pointing FFillBuffer at it under dsNewValue, so Locate and
// Lookup can compare stored values without moving the cursor or touching the active buffer.
Variant TMemDataSet::StoredValue(int Pos, const std::string& FieldName) {
    FFillBuffer = FRecords.at(static_cast<size_t>(Pos)).data();
    const TDataSetState previous = SetTempState(dsNewValue);
    Variant v;
    try {
        v = FieldByName(FieldName)->Value();
    } catch (...) {
        RestoreState(previous);
        FFillBuffer = nullptr;
        throw;
    }
    RestoreState(previous);
    FFillBuffer = nullptr;
    return v;
}

} // namespace kestrel_test
