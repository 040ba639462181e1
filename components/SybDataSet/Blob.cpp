// Blob values and the store's blob table.
#include <algorithm>
#include <cstring>
#include <limits>

#include "components/SybDataSet.h"
#include "components/SybDataSet/RecordSlabs.h"

namespace SybDataSet {

using namespace vcl;

void TBTBlob::SetData(std::string Value) {
    if (Value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(Value.size())}));
    FData = std::move(Value);
    FSize = static_cast<int32_t>(FData.size());
}

void TBTBlob::LoadFromStream(TMemoryStream& Stream) {
    const int64_t size = Stream.Size();
    if (size > std::numeric_limits<int32_t>::max())
        throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(size)}));
    // Read into a fresh string first: a failed read leaves the value as it was.
    std::string data(static_cast<size_t>(size), '\0');
    Stream.Seek(0, soBeginning);
    if (size > 0) Stream.ReadBuffer(data.data(), size);
    FData = std::move(data);
    FSize = static_cast<int32_t>(size);
}

void TBTBlob::SaveToStream(TMemoryStream& Stream) const {
    Stream.SetSize(FSize);
    Stream.SetPosition(0);
    if (FSize > 0) Stream.Write(FData.data(), FSize);
    Stream.SetPosition(0);
}

TBTBlob* TSybDataSet::GetBlobByRef(uint32_t Ref) const {
    if (Ref == 0 || Ref > FBlobs.size()) return nullptr;
    TBlobEntry& entry = FBlobs[Ref - 1];
    if (!entry.Blob && entry.Size >= 0) {
        // First use of a decoded value: from now on the blob is the value.
        auto blob = std::make_unique<TBTBlob>();
        blob->SetData(std::string(entry.Text ? entry.Text : "", static_cast<size_t>(entry.Size)));
        entry.Blob = std::move(blob);
        entry.Text = nullptr;
        entry.Size = -1;
    }
    return entry.Blob.get();
}

TBTBlob* TSybDataSet::GetSlotBlob(const char* Slot) const {
    if (!Slot) return nullptr;
    uint32_t ref;
    std::memcpy(&ref, Slot + 1, sizeof ref);
    return GetBlobByRef(ref);
}

namespace {
// References are 32-bit and never reused while open.
void CheckRoom(size_t Entries, TSybDataSet* DataSet) {
    if (Entries >= std::numeric_limits<uint32_t>::max()) DatabaseError("Too many blob values in one result", DataSet);
}
} // namespace

TBTBlob* TSybDataSet::StoreSlotBlob(char* Slot, std::unique_ptr<TBTBlob> Blob) {
    if (!Slot || !Blob) return nullptr;
    CheckRoom(FBlobs.size(), this);
    FBlobs.emplace_back();
    FBlobs.back().Blob = std::move(Blob);
    ++FLiveBlobs;
    const uint32_t ref = static_cast<uint32_t>(FBlobs.size());
    std::memcpy(Slot + 1, &ref, sizeof ref);
    return FBlobs.back().Blob.get();
}

void TSybDataSet::StoreSlotText(char* Slot, const char* Data, size_t Size) {
    if (!Slot) return;
    if (Size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Exception(Format("Blob value too large (%d bytes)", {static_cast<long long>(Size)}));
    CheckRoom(FBlobs.size(), this);
    char* text = nullptr;
    if (Size > 0) {
        text = FTexts->Take(Size);
        std::memcpy(text, Data, Size);
    }
    TBlobEntry& entry = FBlobs.emplace_back();
    entry.Text = text;
    entry.Size = static_cast<int32_t>(Size);
    ++FLiveBlobs;
    const uint32_t ref = static_cast<uint32_t>(FBlobs.size());
    std::memcpy(Slot + 1, &ref, sizeof ref);
}

TBTBlob* TSybDataSet::NewSlotBlob(char* Slot) { return StoreSlotBlob(Slot, std::make_unique<TBTBlob>()); }

void TSybDataSet::FreeBlobRef(uint32_t Ref) {
    if (Ref == 0 || Ref > FBlobs.size() || !FBlobs[Ref - 1].Live()) return;
    TBlobEntry& entry = FBlobs[Ref - 1];
    if (TBTBlob* blob = entry.Blob.get())
        for (TBTBlobStream* stream : FStreams)
            if (stream->FBlob == blob) stream->Detach();
    // The bytes of a decoded value stay in their block until the result closes.
    entry.Blob.reset();
    entry.Text = nullptr;
    entry.Size = -1;
    --FLiveBlobs;
}

void TSybDataSet::FreeAllBlobs() {
    for (TBTBlobStream* stream : FStreams)
        if (stream->FBlob) stream->Detach();
    FBlobs.clear();
    FBlobs.shrink_to_fit();
    FTexts->Clear();
    FLiveBlobs = 0;
}

void TSybDataSet::RegisterStream(TBTBlobStream* Stream) { FStreams.push_back(Stream); }

void TSybDataSet::UnregisterStream(TBTBlobStream* Stream) {
    auto it = std::find(FStreams.begin(), FStreams.end(), Stream);
    if (it != FStreams.end()) FStreams.erase(it);
}

void TSybDataSet::DetachBlobStreams(const TField* Field) {
    for (TBTBlobStream* stream : FStreams)
        if (!Field || stream->FField == Field) stream->Detach();
}

} // namespace SybDataSet
