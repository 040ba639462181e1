// Record buffers, field access, record numbers and the Filtered switch over
// the store's record layout.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "components/SybConnect/Query.h"

namespace SybConnect {

using namespace vcl;

TRecordBuffer TSybQuery::AllocRecordBuffer() { return new char[static_cast<size_t>(GetRecordBufferSize())](); }

void TSybQuery::FreeRecordBuffer(TRecordBuffer& Buffer) {
    // Framework buffers are copies that share the stored records' blobs:
    // only the block goes. A decoded record belongs to the result's slabs,
    // which go as a whole when the result closes.
    if (!IsSlabRecord(Buffer)) delete[] Buffer;
    Buffer = nullptr;
}

int TSybQuery::GetRecordSize() { return static_cast<int>(static_cast<uint32_t>(DataSize()) & 0xFFFFu); }

namespace {

// Bytes exchanged with a caller's value buffer: the slot's width, but never
// more than the field's DataSize, the size of the buffers fields pass (a date
// slot is 8 bytes for a 4-byte value, a binary slot has a pad byte, a blob
// field's value is not exchanged at all).
size_t ValueBytes(const TField* Field, size_t Width) {
    return std::min(Width, static_cast<size_t>(std::max(Field->DataSize(), 0)));
}

} // namespace

bool TSybQuery::GetFieldData(TField* Field, void* Buffer) {
    if (!Field || !FCursorOpen) return false;
    const char* slot = GetFieldPointer(GetActiveRecordBuffer(), Field);
    if (!slot) return false;
    // A null field's data part is copied too: it keeps its last bytes.
    if (Buffer) {
        const size_t width = static_cast<size_t>(SybDataSet::GetFieldSize(Field->DataType(), Field->Size()));
        const size_t bytes = ValueBytes(Field, width);
        // Numbers and dates (read per record by filters) in one move each.
        switch (bytes) {
        case 2:
            std::memcpy(Buffer, slot + 1, 2);
            break;
        case 4:
            std::memcpy(Buffer, slot + 1, 4);
            break;
        case 8:
            std::memcpy(Buffer, slot + 1, 8);
            break;
        default:
            std::memcpy(Buffer, slot + 1, bytes);
            break;
        }
    }
    return slot[0] != 0;
}

const char* TSybQuery::GetFieldDataPointer(TField* Field, int Size, bool& IsNull) {
    if (FOwnFieldAccess < 0) FOwnFieldAccess = typeid(*this) == typeid(TSybQuery) ? 1 : 0;
    if (!FOwnFieldAccess || !Field || !FCursorOpen || Size <= 0) return nullptr;
    // A filter reads per stored record: its buffer without the general switch.
    const char* slot = GetFieldPointer(State() == dsFilter ? FFilterBuffer : GetActiveRecordBuffer(), Field);
    if (!slot) return nullptr;
    // GetFieldData copies min(width, DataSize) bytes: the same bytes only
    // when the slot holds at least Size of them.
    const TFieldType type = Field->DataType();
    if (type == ftInteger ? Size > 4 : SybDataSet::GetFieldSize(type, Field->Size()) < Size) return nullptr;
    IsNull = slot[0] == 0;
    return slot + 1;
}

bool TSybQuery::KeepsBaseScrollHooks() const {
    // Fails to compile once this class or the store overrides one of them.
    static_assert(std::is_same_v<decltype(&TSybQuery::DataEvent), void (TDataSet::*)(TDataEvent, intptr_t)>);
    static_assert(std::is_same_v<decltype(&TSybQuery::DoBeforeScroll), void (TDataSet::*)()>);
    static_assert(std::is_same_v<decltype(&TSybQuery::DoAfterScroll), void (TDataSet::*)()>);
    return typeid(*this) == typeid(TSybQuery);
}

void TSybQuery::SetFieldData(TField* Field, const void* Buffer) {
    if (!FCursorOpen || !Field) return;
    char* slot = GetFieldPointer(GetActiveRecordBuffer(), Field);
    if (!slot) return;
    if (Field->ReadOnly()) DatabaseErrorFmt("Field %s is read only", {Field->DisplayName()});
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) Field->Validate(Buffer);

    const size_t width =
        ValueBytes(Field, static_cast<size_t>(SybDataSet::GetFieldSize(Field->DataType(), Field->Size())));
    char* data = slot + 1;
    bool changed;
    if (!Buffer || slot[0] == 0) {
        changed = true;
    } else {
        switch (Field->DataType()) {
        case ftString:
        case ftFixedChar:
        case ftWideString: {
            const auto* text = static_cast<const char*>(Buffer);
            const size_t newLength = strnlen(text, width);
            const size_t oldLength = strnlen(data, width);
            changed = newLength != oldLength || std::memcmp(text, data, newLength) != 0;
            break;
        }
        default:
            changed = std::memcmp(Buffer, data, width) != 0;
            break;
        }
    }
    if (changed) FDeclaredSorted = false;

    slot[0] = Buffer ? 1 : 0;
    // Set to null, the data part keeps its old bytes.
    if (Buffer) std::memcpy(data, Buffer, width);
    const TDataSetState state = State();
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

int TSybQuery::GetRecNo() {
    const TRecordBuffer active = ActiveBuffer();
    if (!active) return -1;
    return GetRecordNumber(active);
}

void TSybQuery::SetRecNo(int Value) {
    // A pending edit is posted or cancelled first, as by every other move:
    // re-reading the window under it would lose it.
    CheckBrowseMode();
    if (Value >= 1 && Value <= RecordListCount()) FCurrentIndex = Value - 1;
    CursorPosChanged();
    Resync(rmExact);
}

bool TSybQuery::IsSequenced() { return !Filtered(); }

bool TSybQuery::IsFiltered() { return Filtered() && static_cast<bool>(OnFilterRecord()); }

void TSybQuery::SetFiltered(bool Value) {
    if (Active()) {
        CheckBrowseMode();
        if (Value != Filtered()) SybDataSet::TSybDataSet::SetFiltered(Value);
        First();
    } else {
        SybDataSet::TSybDataSet::SetFiltered(Value);
    }
}

void TSybQuery::InternalDelete() {
    if (FCurrentIndex < 0 || FCurrentIndex >= RecordListCount()) TList::Error(FCurrentIndex);
    TRecordBuffer record = FRecords[static_cast<size_t>(FCurrentIndex)];
    FRecords.erase(FRecords.begin() + FCurrentIndex);
    // Its blobs go with it, once: the framework's copies hold only references.
    _InternalFreeRecord(record);
    // Deleted while it was edited: the edit ends here.
    ReleaseEditCopy();
}

} // namespace SybConnect
