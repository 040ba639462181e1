// The bytes of the text and image values the row decoder stores for one
// result, appended side by side in large blocks and freed as a whole. A value
// is found by its position, a number that stays the same when a block moves,
// so a reference needs no table entry: the value's length lies in front of
// its bytes (7 bits a byte, least significant first, a continuation bit on
// top), and the lowest bit of that length prefix says whether the value is
// still alive. Private to the store's blob table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace SybDataSet {

class TTextArena {
public:
    TTextArena() = default;
    TTextArena(const TTextArena&) = delete;
    TTextArena& operator=(const TTextArena&) = delete;

    // The largest value: its length prefix must fit 5 bytes.
    static constexpr uint32_t MaxSize = 0x7FFFFFFF;

    // Appends a live copy of Size bytes (at most MaxSize) and returns its
    // position. Positions grow with each value and are never reused before
    // Clear.
    uint64_t Add(const char* Data, uint32_t Size) {
        uint64_t position;
        if (AddInBlock(Data, Size, UINT64_MAX, position)) return position;
        return AddElsewhere(Data, Size);
    }
    // Add when the value fits the part of the block being filled that is
    // mapped ahead and its position is at most Limit (the row decoder's way,
    // inline); otherwise false and nothing is stored.
    bool AddInBlock(const char* Data, uint32_t Size, uint64_t Limit, uint64_t& Position) {
        if (FCurrent >= FBlocks.size()) return false;
        TBlock& block = FBlocks[FCurrent];
        const uint64_t prefix = PrefixValue(Size);
        const size_t need = PrefixLength(prefix) + Size;
        const uint64_t position = block.Base + block.Used;
        if (block.Ready - block.Used < need || position > Limit) return false;
        Write(block.Bytes.get() + block.Used, prefix, Data, Size);
        block.Used += need;
        Position = position;
        return true;
    }
    // The position the next Add of Size bytes will return.
    uint64_t NextPosition(uint32_t Size) const;
    // The live value that starts at Position; false for a freed value or a
    // position that starts none.
    bool Find(uint64_t Position, const char*& Data, uint32_t& Size) const;
    // Marks the value at Position freed (its bytes stay until Clear); false
    // when there was no live value.
    bool Free(uint64_t Position);
    // Gives the unused end of the block being filled back to the heap. The
    // block may move; positions stay valid.
    void ShrinkToFit();
    // Frees every block at once.
    void Clear();

private:
    struct TFree {
        void operator()(char* P) const;
    };
    struct TBlock {
        uint64_t Base; // position of the block's first byte
        size_t Capacity;
        size_t Used;
        size_t Ready; // bytes mapped ahead (PrefaultAhead), from the start
        std::unique_ptr<char, TFree> Bytes;
    };
    static uint64_t PrefixValue(uint32_t Size) { return (uint64_t{Size} << 1) | 1u; }
    static size_t PrefixLength(uint64_t Value) {
        size_t length = 1;
        while (Value >= 0x80) {
            Value >>= 7;
            ++length;
        }
        return length;
    }
    // The prefix, then the bytes, from P on.
    static void Write(char* P, uint64_t Prefix, const char* Data, uint32_t Size) {
        while (Prefix >= 0x80) {
            *P++ = static_cast<char>(static_cast<uint8_t>(Prefix) | 0x80u);
            Prefix >>= 7;
        }
        *P++ = static_cast<char>(Prefix);
        if (Size > 0) std::memcpy(P, Data, Size);
    }
    // Add past what the block being filled has mapped ahead: into more of
    // it, a block of its own or the next block.
    uint64_t AddElsewhere(const char* Data, uint32_t Size);
    // The block holding Position's byte and that byte's offset in it.
    const TBlock* Locate(uint64_t Position, size_t& Offset) const;
    // A value's length prefix at P, at most Room bytes; false when there is
    // no complete prefix.
    static bool ReadPrefix(const char* P, size_t Room, uint64_t& Value, size_t& Length);
    TBlock& NewBlock(size_t Capacity);

    // By position (and so by age).
    std::vector<TBlock> FBlocks;
    // The block values are appended to; none before the first value.
    size_t FCurrent = SIZE_MAX;
    // Position after the last block's end.
    uint64_t FEnd = 0;
    size_t FGrowTo = 0; // bytes of the next block
    mutable size_t FLastHit = 0;
};

} // namespace SybDataSet
