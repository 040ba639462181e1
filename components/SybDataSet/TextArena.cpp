/*
 * Stores values as length-prefixed byte runs in malloc'd blocks and hands back a 64-bit position
 * instead of an address. Each block's Base is the total capacity of the blocks before it, so
 * positions rise with the block list and Locate can binary-search them. An entry is a prefix
 * holding the size shifted left once, with the lowest bit as a live flag, followed by the bytes.
 * Free only clears that flag; the space comes back only with Clear.
 */
#include "components/SybDataSet/TextArena.h"

#include "components/SybDataSet/Prefault.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace SybDataSet {

namespace {
// As the record slabs: a few kilobytes for a small result, a megabyte a
// block for a large one, and a block of its own for a large value.
constexpr size_t BlockBytes = 1 << 20;
constexpr size_t FirstBlockBytes = 16 << 10;
// A value needing more than 256 KiB gets a block of exactly its size.
constexpr size_t OwnBlockAbove = BlockBytes / 4;
// A prefix carries 7 bits a byte: 35 bits in 5, enough for MaxSize and the flag.
constexpr size_t MaxPrefix = 5;
} // namespace

void TTextArena::TFree::operator()(char* P) const { std::free(P); }

// Positions run on across blocks: a first block of 16384 bytes covers 0 to 16383, the next starts
// at 16384.
TTextArena::TBlock& TTextArena::NewBlock(size_t Capacity) {
    std::unique_ptr<char, TFree> bytes(static_cast<char*>(std::malloc(Capacity)));
    if (!bytes) throw std::bad_alloc();
    FBlocks.push_back(TBlock{FEnd, Capacity, 0, 0, std::move(bytes)});
    FEnd += Capacity;
    return FBlocks.back();
}

uint64_t TTextArena::NextPosition(uint32_t Size) const {
    const size_t need = PrefixLength(PrefixValue(Size)) + Size;
    if (FCurrent < FBlocks.size()) {
        const TBlock& block = FBlocks[FCurrent];
        if (block.Capacity - block.Used >= need) return block.Base + block.Used;
    }
    return FEnd;
}

uint64_t TTextArena::AddElsewhere(const char* Data, uint32_t Size) {
    const uint64_t prefix = PrefixValue(Size);
    const size_t need = PrefixLength(prefix) + Size;
    TBlock* block = FCurrent < FBlocks.size() ? &FBlocks[FCurrent] : nullptr;
    if (!block || block->Capacity - block->Used < need) {
        // The own block is not made current, so small values go on filling the one before.
        if (need > OwnBlockAbove) {
            // The block being filled stays the one being filled.
            block = &NewBlock(need);
            // Marked as mapped already, so PrefaultAhead maps nothing here and the pages come as
            // they are written.
            block->Ready = need;
        } else {
            if (FGrowTo < FirstBlockBytes) FGrowTo = FirstBlockBytes;
            // A value larger than the growth size still fits: with FGrowTo 16384 and need 20000,
            // the block takes 20000 and FGrowTo becomes 32768.
            block = &NewBlock(std::max(FGrowTo, need));
            FGrowTo = std::min(BlockBytes, FGrowTo * 2);
            FCurrent = FBlocks.size() - 1;
        }
    }
    char* bytes = block->Bytes.get();
    block->Ready = static_cast<size_t>(
        PrefaultAhead(bytes + block->Used, bytes + block->Ready, bytes + block->Capacity, need) - bytes);
    const uint64_t position = block->Base + block->Used;
    Write(bytes + block->Used, prefix, Data, Size);
    block->Used += need;
    return position;
}

const TTextArena::TBlock* TTextArena::Locate(uint64_t Position, size_t& Offset) const {
    if (FBlocks.empty()) return nullptr;
    const TBlock* block = nullptr;
    // Only bytes below Used count, so a position in a block's unused tail is rejected.
    if (FLastHit < FBlocks.size() && Position >= FBlocks[FLastHit].Base &&
        Position - FBlocks[FLastHit].Base < FBlocks[FLastHit].Used) {
        block = &FBlocks[FLastHit];
    } else {
        auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), Position,
                                   [](uint64_t p, const TBlock& b) { return p < b.Base; });
        if (it == FBlocks.begin()) return nullptr;
        --it;
        if (Position - it->Base >= it->Used) return nullptr;
        FLastHit = static_cast<size_t>(it - FBlocks.begin());
        block = &*it;
    }
    Offset = static_cast<size_t>(Position - block->Base);
    return block;
}

// Low 7 bits of each byte, first byte lowest, with the high bit meaning more follow: 0x83 0x01
// gives 3 + (1 << 7) = 131, a live entry of size 65. False when no end byte comes within Room or
// five bytes.
bool TTextArena::ReadPrefix(const char* P, size_t Room, uint64_t& Value, size_t& Length) {
    Value = 0;
    const size_t limit = std::min(Room, MaxPrefix);
    for (size_t i = 0; i < limit; ++i) {
        const auto byte = static_cast<uint8_t>(P[i]);
        Value |= uint64_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80u) == 0) {
            Length = i + 1;
            return true;
        }
    }
    return false;
}

bool TTextArena::Find(uint64_t Position, const char*& Data, uint32_t& Size) const {
    size_t offset = 0;
    const TBlock* block = Locate(Position, offset);
    if (!block) return false;
    const char* p = block->Bytes.get() + offset;
    const size_t room = block->Used - offset;
    uint64_t prefix = 0;
    size_t length = 0;
    // An even prefix is an entry already freed.
    if (!ReadPrefix(p, room, prefix, length) || (prefix & 1u) == 0) return false;
    const uint64_t size = prefix >> 1;
    if (size > MaxSize || size > room - length) return false;
    Data = p + length;
    Size = static_cast<uint32_t>(size);
    return true;
}

// A second Free of the same position returns false, since Find no longer sees it.
bool TTextArena::Free(uint64_t Position) {
    const char* data = nullptr;
    uint32_t size = 0;
    if (!Find(Position, data, size)) return false;
    size_t offset = 0;
    const TBlock* block = Locate(Position, offset);
    // The flag is the lowest bit of the prefix's first byte.
    block->Bytes.get()[offset] = static_cast<char>(static_cast<uint8_t>(block->Bytes.get()[offset]) & ~1u);
    return true;
}

void TTextArena::ShrinkToFit() {
    if (FCurrent >= FBlocks.size()) return;
    TBlock& block = FBlocks[FCurrent];
    if (block.Used == 0 || block.Used == block.Capacity) return;
    // Nothing holds the address of these bytes, only their positions.
    if (char* moved = static_cast<char*>(std::realloc(block.Bytes.get(), block.Used))) {
        (void)block.Bytes.release();
        block.Bytes.reset(moved);
        block.Capacity = block.Used;
        block.Ready = std::min(block.Ready, block.Used);
    }
}

void TTextArena::Clear() {
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    // No current block: the next add opens a new first block at position 0.
    FCurrent = SIZE_MAX;
    FEnd = 0;
    FGrowTo = 0;
    FLastHit = 0;
}

} // namespace SybDataSet
