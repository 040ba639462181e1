// The record layout: slot widths, the field offset table, the record-info
// block and blank records.
#include <cstring>
#include <limits>

#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

bool TSybDataSet::IsBlobSlotType(TFieldType Type) {
    // The range relies on the enum order from ftBlob to ftTypedBinary.
    return Type == ftVarBytes || (Type >= ftBlob && Type <= ftTypedBinary);
}

void TSybDataSet::CreateBuffer() {
    // Computed aside and committed at the end, so a refused layout leaves the
    // previous one whole.
    const size_t count = FFetchFields.size();
    std::vector<int32_t> offsets(count + 1, 0);
    std::vector<int32_t> blobSlots;
    int64_t size = 0;
    // Keeps FRecordSize, which adds the record-info and calculated areas, within int32.
    const int64_t limit = std::numeric_limits<int32_t>::max() - RecordInfoSize - int64_t{CalcFieldsSize()};
    for (size_t i = 0; i < count; ++i) {
        TBTFetchField* field = FFetchFields[i].get();
        const int32_t length = field->GetVclLength();
        if (length < 0)
            DatabaseErrorFmt("Column %d (%s) has an invalid length %d",
                             {static_cast<int>(i + 1), field->GetName(), length}, this);
        // offsets[i + 1] belongs to field number i + 1, and index 0 is kept for the start of the
        // calculated area.
        offsets[i + 1] = static_cast<int32_t>(size);
        // A slot is a blob slot only when it has room for a 4-byte reference after its flag.
        if (IsBlobSlotType(field->GetVclDataType()) && length >= 4) blobSlots.push_back(static_cast<int32_t>(size));
        // Each slot is one null-flag byte followed by the value: two columns of length 4 take
        // offsets 0 and 5.
        size += int64_t{length} + 1;
        if (size > limit)
            DatabaseErrorFmt("Record too large at column %d (%s)", {static_cast<int>(i + 1), field->GetName()}, this);
    }
    FDataSize = static_cast<int32_t>(size);
    FRecordInfoOffset = FDataSize;
    // The calculated fields follow the data and the record-info block.
    offsets[0] = FDataSize + RecordInfoSize;
    FFieldOffsets = std::move(offsets);
    FBlobSlots = std::move(blobSlots);
    FRecordSize = FDataSize + RecordInfoSize + CalcFieldsSize();
}

int32_t TSybDataSet::FieldOffset(int FieldNo) const {
    if (FieldNo < 0 || static_cast<size_t>(FieldNo) >= FFieldOffsets.size()) TList::Error(FieldNo);
    return FFieldOffsets[static_cast<size_t>(FieldNo)];
}

int TSybDataSet::CalcFieldDataSize(const TField* Field) const {
    // Calculated blob fields take no room in the record.
    if (IsBlobSlotType(Field->DataType())) return 0;
    return GetFieldSize(Field->DataType(), Field->Size());
}

void TSybDataSet::InternalInitRecord(TRecordBuffer Buffer) {
    std::memset(Buffer, 0, static_cast<size_t>(FRecordSize));
    // A record number of -1 marks a buffer that is not a stored record.
    SetRecordNumber(Buffer, -1);
}

void TSybDataSet::ClearCalcFields(TRecordBuffer Buffer) {
    const int size = CalcFieldsSize();
    // The calculated area starts at FFieldOffsets[0] and runs to the end of the record.
    if (Buffer && size > 0) std::memset(Buffer + FFieldOffsets[0], 0, static_cast<size_t>(size));
}

} // namespace SybDataSet
