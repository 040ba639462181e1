// The blob values of the open result, each named by the 32-bit reference a
// blob slot holds (0 for none):
//   top bit set  the value's bytes in the text arena, at the position in the
//                low 31 bits: what the row decoder stores, with no entry of
//                its own. Its blob is made on first use and kept aside
//                (the reference stays the same: buffers copied earlier still
//                hold it);
//   otherwise    entry Ref - 1 of the table, one 8-byte word: a blob (given,
//                or made from bytes), or the arena position of bytes whose
//                position does not fit a reference (past 2 GiB of text).
// Values are never moved to another reference and references are never
// reused before Clear, so a stale reference can only miss. Each blob is
// freed exactly once: by Free, or by Clear. Private to the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "components/SybDataSet/GrowArray.h"
#include "components/SybDataSet/TextArena.h"

namespace SybDataSet {

class TBTBlob;

class TBlobTable {
public:
    static constexpr uint32_t ArenaTag = 0x80000000u;
    // What a reference can carry: arena positions up to this one, table
    // entries up to this many.
    static constexpr uint32_t MaxArenaPosition = 0x7FFFFFFF;
    static constexpr uint32_t MaxEntries = 0x7FFFFFFF;

    TBlobTable();
    TBlobTable(const TBlobTable&) = delete;
    TBlobTable& operator=(const TBlobTable&) = delete;
    ~TBlobTable();

    // A live copy of Size bytes (at most TTextArena::MaxSize); 0 when no
    // reference is left, and then nothing is stored.
    uint32_t AddText(const char* Data, uint32_t Size) {
        uint64_t position;
        if (!FArena.AddInBlock(Data, Size, FMaxPosition, position)) return AddTextElsewhere(Data, Size);
        ++FLive;
        return ArenaTag | static_cast<uint32_t>(position);
    }
    // Takes over Blob; 0 when no reference is left (Blob stays the caller's).
    uint32_t AddBlob(std::unique_ptr<TBTBlob>& Blob);
    // The value's blob, made from its bytes the first time; none for 0, a
    // freed value or a reference never given.
    TBTBlob* Get(uint32_t Ref);
    // The value's blob when it exists, without making one.
    TBTBlob* Made(uint32_t Ref) const;
    // The value without making its blob: its blob when made (Blob set, Data
    // none), else its bytes in the arena (Blob none). False for 0, a freed
    // value or a reference never given. Data is good until the table next
    // changes.
    bool Peek(uint32_t Ref, TBTBlob*& Blob, const char*& Data, uint32_t& Size) const;
    // Frees the value (its blob, if made; the bytes stay until Clear); false
    // when it was not live.
    bool Free(uint32_t Ref);
    // Frees every value at once.
    void Clear();
    size_t Live() const { return FLive; }
    // Blobs made from bytes since the last Clear.
    size_t MadeFromBytes() const { return FMadeFromBytes; }
    // Gives back the spare room of the table and of the arena's last block.
    void ShrinkToFit();
    // For tests of the fallbacks on small results: lowers what a reference
    // can carry (at most the defaults above).
    void SetLimitsForTesting(uint32_t MaxPosition, uint32_t Entries);

private:
    // 0: freed; low bit clear: an owned TBTBlob*; low bit set: an arena
    // position shifted left by one.
    using TWord = uint64_t;
    static bool IsArenaRef(uint32_t Ref) { return (Ref & ArenaTag) != 0; }
    static uint64_t Position(uint32_t Ref) { return Ref & ~ArenaTag; }
    TWord* Entry(uint32_t Ref);
    // AddText for a value that does not go into the arena's current block
    // under a reference of its own.
    uint32_t AddTextElsewhere(const char* Data, uint32_t Size);

    TGrowArray<TWord> FEntries;
    // The blobs made from arena references, by reference.
    std::unordered_map<uint32_t, std::unique_ptr<TBTBlob>> FMade;
    TTextArena FArena;
    size_t FLive = 0;
    size_t FMadeFromBytes = 0;
    uint32_t FMaxPosition = MaxArenaPosition;
    uint32_t FMaxEntries = MaxEntries;
};

} // namespace SybDataSet
