#include "components/SybDataSet/RecordSlabs.h"

#include "components/SybDataSet/Prefault.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace SybDataSet {

namespace {
// The first blocks of a result are smaller than a slab, doubling up to one: a
// result of a few rows (a detail re-opened on every move of its master) takes
// a few kilobytes.
constexpr size_t FirstSlabBytes = 16 << 10;
} // namespace

void TRecordSlabs::TFree::operator()(char* P) const { std::free(P); }

char* TRecordSlabs::NewSlab(size_t Bytes) {
    // calloc: fresh pages come zeroed from the system, so nothing is
    // written twice.
    char* block = static_cast<char*>(std::calloc(1, Bytes));
    if (!block) throw std::bad_alloc();
    std::unique_ptr<char, TFree> owned(block);
    FBlocks.push_back(std::move(owned));
    // Known to Holds only once it is owned; if that fails, it goes again.
    const TSlab slab{block, block + Bytes};
    auto at = std::upper_bound(FSlabs.begin(), FSlabs.end(), block,
                               [](const char* p, const TSlab& s) { return p < s.Begin; });
    try {
        FSlabs.insert(at, slab);
    } catch (...) {
        FBlocks.pop_back();
        throw;
    }
    return block;
}

char* TRecordSlabs::TakeElsewhere(size_t Size) {
    if (Size == 0) Size = 1;
    // A large value takes a block of its own; the current one goes on.
    if (Size > LargeBytes) return NewSlab(Size);
    if (static_cast<size_t>(FEnd - FNext) < Size) {
        if (FGrowTo < FirstSlabBytes) FGrowTo = FirstSlabBytes;
        const size_t bytes = std::max<size_t>(1, FGrowTo / Size) * Size;
        FGrowTo = std::min(SlabBytes, FGrowTo * 2);
        char* block = NewSlab(bytes);
        FNext = FLimit = block;
        FEnd = block + bytes;
    }
    FLimit = PrefaultAhead(FNext, FLimit, FEnd, Size);
    char* record = FNext;
    FNext += Size;
    return record;
}

bool TRecordSlabs::Holds(const char* P) const {
    if (FSlabs.empty()) return false;
    // Records are mostly asked for in the order they were taken.
    if (FLastHit < FSlabs.size() && P >= FSlabs[FLastHit].Begin && P < FSlabs[FLastHit].End) return true;
    auto it = std::upper_bound(FSlabs.begin(), FSlabs.end(), P, [](const char* p, const TSlab& s) { return p < s.Begin; });
    if (it == FSlabs.begin()) return false;
    --it;
    if (P >= it->End) return false;
    FLastHit = static_cast<size_t>(it - FSlabs.begin());
    return true;
}

void TRecordSlabs::Clear() {
    FSlabs.clear();
    FSlabs.shrink_to_fit();
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    FNext = FLimit = FEnd = nullptr;
    FLastHit = 0;
    FGrowTo = 0;
}

} // namespace SybDataSet
