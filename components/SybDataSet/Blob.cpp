// Blob values and the store's blob table.
#include <algorithm>
#include <cstring>
#include <limits>

#include "components/SybDataSet.h"
#include "components/SybDataSet/BlobTable.h"

namespace SybDataSet {

using namespace vcl;

// Rejects values over INT32_MAX bytes because the length is kept in the int32_t FSize; the check
// comes before the move, so a refused value leaves FData and FSize as they were.
void TBTBlob::SetData(std::string Value) {
    if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(Value.size())}));
    FData = std::move(Value);
    FSize = static_cast<int32_t>(FData.size());
}

void TBTBlob::LoadFromStream(TMemoryStream& Stream) {
    // The size is read once and checked against the int32_t limit before allocating, so an
    // oversized stream throws without touching the current value.
    const int64_t size = Stream.Size();
    if (size > std::numeric_limits<int32_t>::max())
        throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(size)}));
    // Read into a fresh string first: a failed read leaves the value as it was.
    std::string data(static_cast<size_t>(size), '\0');
    // Reading always starts at offset 0, wherever the caller left the stream's position.
    Stream.Seek(0, soBeginning);
    if (size > 0) Stream.ReadBuffer(data.data(), size);
    FData = std::move(data);
    FSize = static_cast<int32_t>(size);
}

void TBTBlob::SaveToStream(TMemoryStream& Stream) const {
    // Sizing the stream to exactly FSize drops any longer earlier content, and the position ends
    // at 0 so the next read starts at the value's first byte.
    Stream.SetSize(FSize);
    Stream.SetPosition(0);
    if (FSize > 0) Stream.Write(FData.data(), FSize);
    Stream.SetPosition(0);
}

TBTBlob* TSybDataSet::GetBlobByRef(uint32_t Ref) const { return FBlobTable->Get(Ref); }

TBTBlob* TSybDataSet::GetSlotBlob(const char* Slot) const {
    if (!Slot) return nullptr;
    uint32_t ref;
    // Byte 0 of a slot is the non-null flag and bytes 1 to 4 hold the table reference; memcpy
    // reads it because Slot + 1 need not be aligned for uint32_t.
    std::memcpy(&ref, Slot + 1, sizeof ref);
    return GetBlobByRef(ref);
}

bool TSybDataSet::PeekSlotValue(const char* Slot, TBTBlob*& Blob, const char*& Data, uint32_t& Size) const {
    // The outputs are reset first, so a null slot or a failed peek leaves no stale pointer or size
    // behind.
    Blob = nullptr;
    Data = nullptr;
    Size = 0;
    if (!Slot) return false;
    uint32_t ref;
    std::memcpy(&ref, Slot + 1, sizeof ref);
    return FBlobTable->Peek(ref, Blob, Data, Size);
}

bool TSybDataSet::GetSlotBytes(const char* Slot, const char*& Data, size_t& Size) const {
    TBTBlob* blob = nullptr;
    uint32_t size = 0;
    if (!PeekSlotValue(Slot, blob, Data, size)) {
        Size = 0;
        return false;
    }
    // When the reference already has a made blob, that blob's bytes are the value; otherwise the
    // peeked bytes and their 32-bit size are used as they stand.
    if (blob) {
        Data = blob->Data().data();
        Size = blob->Data().size();
    } else {
        Size = size;
    }
    return true;
}

int TSybDataSet::BlobCount() const { return static_cast<int>(FBlobTable->Live()); }

namespace {
// References are 32-bit and never reused while open.
[[noreturn]] void NoRoom(TSybDataSet* DataSet) { DatabaseError("Too many blob values in one result", DataSet); }

// Out of line: the row decoder's path stays small.
[[noreturn, gnu::noinline]] void RaiseTooLarge(size_t Size) {
    throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(Size)}));
}
} // namespace

TBTBlob* TSybDataSet::StoreSlotBlob(char* Slot, std::unique_ptr<TBTBlob> Blob) {
    if (!Slot || !Blob) return nullptr;
    // The raw pointer is taken before AddBlob, which receives the owning pointer.
    TBTBlob* blob = Blob.get();
    const uint32_t ref = FBlobTable->AddBlob(Blob);
    // A reference of 0 means the table had no room; NoRoom raises before the slot is written, so
    // the slot keeps its old reference.
    if (ref == 0) NoRoom(this);
    std::memcpy(Slot + 1, &ref, sizeof ref);
    return blob;
}

void TSybDataSet::StoreSlotText(char* Slot, const char* Data, size_t Size) {
    if (!Slot) return;
    // The size is checked against TTextArena::MaxSize before it is narrowed to uint32_t, so a size
    // that would not fit raises instead of being truncated.
    if (Size > TTextArena::MaxSize) RaiseTooLarge(Size);
    const uint32_t ref = FBlobTable->AddText(Data, static_cast<uint32_t>(Size));
    if (ref == 0) NoRoom(this);
    std::memcpy(Slot + 1, &ref, sizeof ref);
}

TBTBlob* TSybDataSet::NewSlotBlob(char* Slot) { return StoreSlotBlob(Slot, std::make_unique<TBTBlob>()); }

void TSybDataSet::FreeBlobRef(uint32_t Ref) {
    // Streams holding this made blob are detached before the table frees it.
    if (TBTBlob* blob = FBlobTable->Made(Ref))
        for (TBTBlobStream* stream : FStreams)
            if (stream->FBlob == blob) stream->Detach();
    FBlobTable->Free(Ref);
}

void TSybDataSet::FreeAllBlobs() {
    // Readers over bytes hold no blob but a slot all the same.
    for (TBTBlobStream* stream : FStreams) stream->Detach();
    FBlobTable->Clear();
}

void TSybDataSet::SetBlobRefLimitsForTesting(uint32_t MaxTextPosition, uint32_t MaxTableEntries) {
    FBlobTable->SetLimitsForTesting(MaxTextPosition, MaxTableEntries);
}

int TSybDataSet::MadeBlobCountForTesting() const { return static_cast<int>(FBlobTable->MadeFromBytes()); }

void TSybDataSet::RegisterStream(TBTBlobStream* Stream) { FStreams.push_back(Stream); }

void TSybDataSet::UnregisterStream(TBTBlobStream* Stream) {
    auto it = std::find(FStreams.begin(), FStreams.end(), Stream);
    if (it != FStreams.end()) FStreams.erase(it);
}

void TSybDataSet::DetachBlobStreams(const TField* Field) {
    // A null Field detaches every registered stream; otherwise only the streams on that field are
    // detached.
    for (TBTBlobStream* stream : FStreams)
        if (!Field || stream->FField == Field) stream->Detach();
}

} // namespace SybDataSet
