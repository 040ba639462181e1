// Record buffers (or value bytes) of one result, carved from large zeroed
// blocks: one allocation per block instead of one per record, records side by
// side in memory, and the whole result freed at once. Private to the store.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace SybDataSet {

class TRecordSlabs {
public:
    TRecordSlabs() = default;
    TRecordSlabs(const TRecordSlabs&) = delete;
    TRecordSlabs& operator=(const TRecordSlabs&) = delete;

    // A zero-filled block of Size bytes that stays until Clear. A block
    // larger than a slab gets a slab of its own.
    char* Take(size_t Size) {
        if (Size - 1 < LargeBytes && static_cast<size_t>(FLimit - FNext) >= Size) {
            char* record = FNext;
            FNext += Size;
            return record;
        }
        return TakeElsewhere(Size);
    }
    // Whether P is a block handed out by Take since the last Clear.
    bool Holds(const char* P) const;
    // Frees every block at once.
    void Clear();
    bool Empty() const { return FSlabs.empty(); }

private:
    // Big enough that a million records take a hundred slabs, small enough
    // that the unused end of the last one does not matter. Blocks above a
    // quarter of that get a slab of their own.
    static constexpr size_t SlabBytes = 1 << 20;
    static constexpr size_t LargeBytes = SlabBytes / 4;
    // Take when the part of the slab being filled that is mapped ahead has
    // no room, or the block is large or empty.
    char* TakeElsewhere(size_t Size);
    struct TSlab {
        char* Begin;
        char* End;
    };
    struct TFree {
        void operator()(char* P) const;
    };
    char* NewSlab(size_t Bytes);
    // Sorted by address, for Holds.
    std::vector<TSlab> FSlabs;
    std::vector<std::unique_ptr<char, TFree>> FBlocks;
    // The slab being filled: the next record, the end of what is mapped
    // ahead of the records (PrefaultAhead), the slab's end.
    char* FNext = nullptr;
    char* FLimit = nullptr;
    char* FEnd = nullptr;
    mutable size_t FLastHit = 0;
    size_t FGrowTo = 0; // bytes of the next block
};

} // namespace SybDataSet
