// Blob streams: a memory stream over one blob field of the active record.
#include <cstring>

#include "components/SybDataSet.h"
#include "vcl/Forms.h"

namespace SybDataSet {

using namespace vcl;

TBTBlobStream::TBTBlobStream(TBlobField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
    if (!Field) throw EInvalidCast();
    TSybDataSet* dataSet = dynamic_cast<TSybDataSet*>(Field->DataSet());
    if (!dataSet) throw EInvalidCast();
    FSlot = dataSet->GetFieldPointer(dataSet->GetActiveRecordBuffer(), Field);
    if (FSlot) {
        // A null slot gets its blob only when a value is written back: reads
        // of null values leave nothing behind.
        if (Mode == bmRead) {
            // A reader never writes back, so it needs no blob: bytes not yet
            // made into one are copied straight from the result's text blocks.
            const char* data = nullptr;
            uint32_t size = 0;
            if (dataSet->PeekSlotValue(FSlot, FBlob, data, size) && !FBlob) ReadBytes(data, size);
            else ReadBlobData();
        } else {
            FBlob = dataSet->GetSlotBlob(FSlot);
            if (Field->ReadOnly()) DatabaseErrorFmt("vtrReadOnlyErr", {Field->DisplayName()});
            const TDataSetState state = dataSet->State();
            if (state != dsEdit && state != dsInsert) DatabaseError("vtrEditModeErr");
            if (Mode == bmWrite)
                Truncate();
            else
                ReadBlobData();
        }
    }
    // Registered last, also without a slot, so that the dataset can let go of
    // every live stream; a constructor that raised leaves nothing to unregister.
    FDataSet = dataSet;
    FDataSet->RegisterStream(this);
}

TBTBlobStream::~TBTBlobStream() {
    if (FDataSet) FDataSet->UnregisterStream(this);
    if (!FModified || !FSlot) return;
    try {
        WriteBlobData();
        FField->SetModified(true);
        const TDataSetState state = FDataSet->State();
        if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
            FDataSet->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(FField));
    } catch (...) {
        // The application hears of it; whoever freed the stream does not.
        Application()->HandleException(this);
    }
}

int64_t TBTBlobStream::Write(const void* Buffer, int64_t Count) {
    const int64_t written = TMemoryStream::Write(Buffer, Count);
    // The initial copy of the value is not a change; any later write is.
    if (!FLoading && FMode != bmRead) FModified = true;
    return written;
}

void TBTBlobStream::Truncate() {
    Clear();
    // A read stream never writes back, emptied or not.
    if (FMode != bmRead) FModified = true;
}

void TBTBlobStream::ReadBlobData() {
    if (!FBlob) return;
    FLoading = true;
    try {
        FBlob->SaveToStream(*this);
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    SetPosition(0);
}

void TBTBlobStream::ReadBytes(const char* Data, uint32_t Size) {
    // As the blob's SaveToStream would: the whole value, position 0, not a change.
    SetSize(Size);
    SetPosition(0);
    if (Size > 0) TMemoryStream::Write(Data, Size);
    SetPosition(0);
}

void TBTBlobStream::WriteBlobData() {
    if (!FSlot || !FDataSet) return;
    // The edit writes a value of its own (or one it wrote before, perhaps
    // through another stream); the stored record's blob, which the edit copy
    // and the framework's other buffers share, stays as it was until the post.
    if (TBTBlob* own = FDataSet->EditBlob(FSlot)) {
        own->LoadFromStream(*this);
        FBlob = own;
    } else if (Size() == 0) {
        std::memset(FSlot + 1, 0, sizeof(uint32_t)); // empty: null without a blob
        FBlob = nullptr;
    } else {
        // Loaded before it is referred to: a failed load leaves the slot alone.
        auto blob = std::make_unique<TBTBlob>();
        blob->LoadFromStream(*this);
        FBlob = FDataSet->AdoptEditBlob(FSlot, std::move(blob));
    }
    FSlot[0] = Size() > 0 ? 1 : 0;
}

void TBTBlobStream::Detach() {
    FSlot = nullptr;
    FBlob = nullptr;
}

TStream* TSybDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    auto* blobField = dynamic_cast<TBlobField*>(Field);
    if (!blobField) throw EInvalidCast();
    return new TBTBlobStream(blobField, Mode);
}

void TSybDataSet::CloseBlob(TField* Field) {
    // The framework calls this when the edit of the active record ends (post,
    // cancel, delete) and on close: a stream still open on the field must not
    // write into whatever record its buffer holds next.
    DetachBlobStreams(Field);
    TDataSet::CloseBlob(Field);
}

} // namespace SybDataSet
