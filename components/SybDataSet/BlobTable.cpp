/*
 * Holds the values of blob columns and hands out 32-bit references to them. A value is either
 * bytes copied into the text arena or an owned TBTBlob. A tagged reference (ArenaTag set) carries
 * the arena position itself. Any other reference indexes FEntries, whose 64-bit words hold 0 for
 * freed, a blob pointer with the low bit clear, or an arena position shifted left with RawBit set.
 * Get turns bytes into a blob on first use: FMade keeps it for a tagged reference, and for an
 * entry the word is overwritten with the pointer. Free and Clear delete the owned blobs, and FLive
 * counts the live values.
 */
#include "components/SybDataSet/BlobTable.h"

#include <algorithm>
#include <string>

#include "components/SybDataSet.h"

namespace SybDataSet {

namespace {
// A blob pointer always has its low bit clear (see the alignment assert), so this bit can tell a
// pointer word from a position word.
constexpr uint64_t RawBit = 1;

TBTBlob* AsBlob(uint64_t Word) { return reinterpret_cast<TBTBlob*>(static_cast<uintptr_t>(Word)); }

std::unique_ptr<TBTBlob> BlobOf(const char* Data, uint32_t Size) {
    auto blob = std::make_unique<TBTBlob>();
    blob->SetData(std::string(Data, Size));
    return blob;
}
} // namespace

static_assert(alignof(TBTBlob) >= 2, "a blob's address must leave the raw bit clear");
static_assert(sizeof(uintptr_t) <= sizeof(uint64_t), "a blob's address must fit a table word");

TBlobTable::TBlobTable() = default;

TBlobTable::~TBlobTable() { Clear(); }

uint64_t* TBlobTable::Entry(uint32_t Ref) {
    // References are entry index + 1 so that 0 can mean none: Ref 3 reads FEntries[2].
    if (Ref == 0 || IsArenaRef(Ref) || Ref > FEntries.size()) return nullptr;
    return &FEntries[Ref - 1];
}

uint32_t TBlobTable::AddTextElsewhere(const char* Data, uint32_t Size) {
    // While the arena's next position for Size bytes is within FMaxPosition, the value gets a
    // tagged reference and no entry.
    if (FArena.NextPosition(Size) <= FMaxPosition) {
        const uint64_t position = FArena.Add(Data, Size);
        ++FLive;
        return ArenaTag | static_cast<uint32_t>(position);
    }
    // Past what a reference can address: an entry holds the position.
    if (FEntries.size() >= FMaxEntries) return 0;
    // The slot is pushed before the arena add, so a throwing push leaves the arena untouched; a
    // throwing add pops the slot again.
    FEntries.push_back(0);
    try {
        // The 64-bit word keeps positions a 31-bit reference cannot: position 0x90000000 is stored
        // as 0x120000001.
        FEntries.back() = (FArena.Add(Data, Size) << 1) | RawBit;
    } catch (...) {
        FEntries.pop_back();
        throw;
    }
    ++FLive;
    // The new size is the reference, so the first entry gets 1.
    return static_cast<uint32_t>(FEntries.size());
}

uint32_t TBlobTable::AddBlob(std::unique_ptr<TBTBlob>& Blob) {
    if (!Blob || FEntries.size() >= FMaxEntries) return 0;
    // Pushed before release, so if the push throws the caller's unique_ptr still owns the blob.
    FEntries.push_back(reinterpret_cast<uintptr_t>(Blob.get()));
    (void)Blob.release();
    ++FLive;
    return static_cast<uint32_t>(FEntries.size());
}

TBTBlob* TBlobTable::Get(uint32_t Ref) {
    const char* data = nullptr;
    uint32_t size = 0;
    if (IsArenaRef(Ref)) {
        // A blob already made for this reference is returned, so repeated Gets give the same
        // pointer.
        if (TBTBlob* made = Made(Ref)) return made;
        if (!FArena.Find(Position(Ref), data, size)) return nullptr;
        // From now on the blob is the value; the bytes stay unused until Clear.
        auto blob = BlobOf(data, size);
        TBTBlob* result = blob.get();
        // The reference cannot change, so the blob is kept under it in FMade.
        FMade.emplace(Ref, std::move(blob));
        ++FMadeFromBytes;
        return result;
    }
    uint64_t* entry = Entry(Ref);
    if (!entry || *entry == 0) return nullptr;
    if ((*entry & RawBit) == 0) return AsBlob(*entry);
    if (!FArena.Find(*entry >> 1, data, size)) return nullptr;
    // The word now owns the blob, and the cleared RawBit makes later Gets return it directly; Free
    // or Clear deletes it.
    TBTBlob* result = BlobOf(data, size).release();
    *entry = reinterpret_cast<uintptr_t>(result);
    ++FMadeFromBytes;
    return result;
}

TBTBlob* TBlobTable::Made(uint32_t Ref) const {
    if (IsArenaRef(Ref)) {
        if (FMade.empty()) return nullptr;
        auto it = FMade.find(Ref);
        return it == FMade.end() ? nullptr : it->second.get();
    }
    if (Ref == 0 || Ref > FEntries.size()) return nullptr;
    const uint64_t word = FEntries[Ref - 1];
    return word != 0 && (word & RawBit) == 0 ? AsBlob(word) : nullptr;
}

bool TBlobTable::Peek(uint32_t Ref, TBTBlob*& Blob, const char*& Data, uint32_t& Size) const {
    Blob = nullptr;
    Data = nullptr;
    Size = 0;
    if (IsArenaRef(Ref)) {
        if ((Blob = Made(Ref))) return true;
        return FArena.Find(Position(Ref), Data, Size);
    }
    if (Ref == 0 || Ref > FEntries.size()) return false;
    const uint64_t word = FEntries[Ref - 1];
    if (word == 0) return false;
    if ((word & RawBit) == 0) {
        Blob = AsBlob(word);
        return true;
    }
    return FArena.Find(word >> 1, Data, Size);
}

bool TBlobTable::Free(uint32_t Ref) {
    if (IsArenaRef(Ref)) {
        // Drops any made blob; the arena's Free then decides whether the value was live, so a
        // second Free returns false and leaves FLive alone.
        if (!FMade.empty()) FMade.erase(Ref);
        if (!FArena.Free(Position(Ref))) return false;
        --FLive;
        return true;
    }
    uint64_t* entry = Entry(Ref);
    if (!entry || *entry == 0) return false;
    const uint64_t word = *entry;
    *entry = 0;
    if ((word & RawBit) == 0)
        delete AsBlob(word);
    else
        FArena.Free(word >> 1);
    --FLive;
    return true;
}

void TBlobTable::Clear() {
    // Owned pointers are deleted before the storage goes; zero and RawBit words own nothing.
    for (uint64_t word : FEntries)
        if (word != 0 && (word & RawBit) == 0) delete AsBlob(word);
    // Swapping with an empty array gives the storage back, where clear would keep the room.
    TGrowArray<TWord>().swap(FEntries);
    std::unordered_map<uint32_t, std::unique_ptr<TBTBlob>>().swap(FMade);
    FArena.Clear();
    FLive = 0;
    FMadeFromBytes = 0;
}

void TBlobTable::ShrinkToFit() {
    FEntries.shrink_to_fit();
    FArena.ShrinkToFit();
}

void TBlobTable::SetLimitsForTesting(uint32_t MaxPosition, uint32_t Entries) {
    // A limit can only be lowered below the defaults.
    FMaxPosition = std::min(MaxPosition, MaxArenaPosition);
    FMaxEntries = std::min(Entries, MaxEntries);
}

} // namespace SybDataSet
