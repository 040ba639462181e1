// The edit cycle: the edit copy, cancel, post with its position rules and
// re-positioning under AutoSort, and storing a complete record.
#include <algorithm>
#include <cstring>

#include "components/SybDataSet.h"

namespace SybDataSet {

using namespace vcl;

void TSybDataSet::TakeEditCopy() {
    TRecordBuffer copy = AllocRecordBuffer();
    std::memcpy(copy, ActiveBuffer(), static_cast<size_t>(FRecordSize));
    // Left over only when an earlier insert ended without cancel or post
    // (its OnNewRecord raised).
    ReleaseEditCopy();
    FEditCopy = copy;
}

void TSybDataSet::ReleaseEditCopy() {
    if (FEditCopy) FreeRecordBuffer(FEditCopy);
    FEditCopy = nullptr;
    std::vector<uint32_t> blobs;
    blobs.swap(FEditBlobs);
    for (uint32_t ref : blobs) FreeBlobRef(ref);
}

void TSybDataSet::InternalEdit() {
    TDataSet::InternalEdit();
    TakeEditCopy();
}

void TSybDataSet::InternalInsert() {
    TDataSet::InternalInsert();
    TakeEditCopy();
}

void TSybDataSet::InternalCancel() {
    ReleaseEditCopy();
    TDataSet::InternalCancel();
}

void TSybDataSet::InternalPost() {
    TRecordBuffer active = ActiveBuffer();
    const size_t size = static_cast<size_t>(FRecordSize);
    int32_t position = GetRecordNumber(active) - 1;
    if (State() == dsEdit) {
        if (position < 0 || position >= RecordListCount()) TList::Error(position);
        TRecordBuffer stored = FRecords[static_cast<size_t>(position)];
        std::vector<uint32_t> oldRefs;
        oldRefs.reserve(FBlobSlots.size());
        for (int32_t offset : FBlobSlots) oldRefs.push_back(SlotRef(stored, offset));
        std::memcpy(stored, active, size);
        SettleEditBlobs(oldRefs, stored);
    } else {
        TRecordBuffer record = AllocRecordBuffer();
        std::memcpy(record, active, size);
        try {
            if (GetBookmarkFlag(record) == bfEOF) {
                _InternalAdd(record);
                position = RecordListCount() - 1;
            } else {
                position = std::max(position, 0);
                _InternalInsert(position, record);
            }
        } catch (...) {
            // Its blob references are still the edit's.
            FreeRecordBuffer(record);
            throw;
        }
        SettleEditBlobs(std::vector<uint32_t>(FBlobSlots.size(), 0), record);
    }
    if (FEditCopy) FreeRecordBuffer(FEditCopy);
    FEditCopy = nullptr;
    // The posted record stays the current one, also where AutoSort moves it.
    FCurrentIndex = position;
    if (FAutoSort && !FSortFieldList.empty()) FCurrentIndex = Resort(position);
}

void TSybDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
    TRecordBuffer record = AllocRecordBuffer();
    std::memcpy(record, Buffer, static_cast<size_t>(FRecordSize));
    // The values the given buffer refers to belong to someone else (a stored
    // record, an edit): the new record gets copies. Every reference is
    // cleared first, so that freeing a half-made record frees only copies.
    std::vector<uint32_t> sources;
    try {
        sources.reserve(FBlobSlots.size());
        for (int32_t offset : FBlobSlots) {
            sources.push_back(SlotRef(record, offset));
            std::memset(record + offset + 1, 0, sizeof(uint32_t));
        }
    } catch (...) {
        FreeRecordBuffer(record);
        throw;
    }
    try {
        for (size_t i = 0; i < FBlobSlots.size(); ++i) {
            if (sources[i] == 0) continue;
            char* slot = record + FBlobSlots[i];
            const TBTBlob* source = GetBlobByRef(sources[i]);
            if (!source) {
                slot[0] = 0; // the value is gone: null
                continue;
            }
            auto copy = std::make_unique<TBTBlob>();
            copy->SetData(source->Data());
            StoreSlotBlob(slot, std::move(copy));
        }
        if (Append)
            _InternalAdd(record);
        else
            _InternalInsert(FCurrentIndex, record);
    } catch (...) {
        _InternalFreeRecord(record);
        throw;
    }
}

uint32_t TSybDataSet::SlotRef(const char* Buffer, int32_t Offset) {
    uint32_t ref;
    std::memcpy(&ref, Buffer + Offset + 1, sizeof ref);
    return ref;
}

TBTBlob* TSybDataSet::EditBlob(const char* Slot) const {
    if (!Slot) return nullptr;
    uint32_t ref;
    std::memcpy(&ref, Slot + 1, sizeof ref);
    if (ref == 0 || std::find(FEditBlobs.begin(), FEditBlobs.end(), ref) == FEditBlobs.end()) return nullptr;
    return GetBlobByRef(ref);
}

TBTBlob* TSybDataSet::AdoptEditBlob(char* Slot, std::unique_ptr<TBTBlob> Blob) {
    FEditBlobs.reserve(FEditBlobs.size() + 1);
    TBTBlob* blob = StoreSlotBlob(Slot, std::move(Blob));
    uint32_t ref;
    std::memcpy(&ref, Slot + 1, sizeof ref);
    FEditBlobs.push_back(ref);
    return blob;
}

void TSybDataSet::SettleEditBlobs(const std::vector<uint32_t>& OldRefs, const char* Posted) {
    std::vector<uint32_t> edit;
    edit.swap(FEditBlobs);
    auto referenced = [&](uint32_t ref) {
        for (int32_t offset : FBlobSlots)
            if (SlotRef(Posted, offset) == ref) return true;
        return false;
    };
    for (size_t i = 0; i < FBlobSlots.size(); ++i) {
        const uint32_t old = OldRefs[i];
        if (old != 0 && !referenced(old)) FreeBlobRef(old);
    }
    for (uint32_t ref : edit)
        if (!referenced(ref)) FreeBlobRef(ref);
}

} // namespace SybDataSet
