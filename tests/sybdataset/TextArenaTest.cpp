// The blob table's text values appended inline to the block being filled,
// against the general rule: a value goes under a reference of its own
// position when the position the arena gives it next fits the reference
// limit, into the table otherwise; either way it reads back as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "components/SybDataSet.h"
#include "components/SybDataSet/BlobTable.h"
#include "components/SybDataSet/RecordSlabs.h"
#include "components/SybDataSet/TextArena.h"

using SybDataSet::TBlobTable;
using SybDataSet::TRecordSlabs;
using SybDataSet::TTextArena;

TEST(TextArena, ValuesTakeThePositionAndReferenceTheGeneralRuleGives) {
    // Sizes around the length prefix's steps (63/64, 8191/8192), values that
    // fill the first 16 KiB block to its last byte (8190 and 7865 take 8192
    // and 7867 with their lengths, after 325 bytes), one that overflows the
    // second, one above a block's own-block limit (the block being filled
    // goes on after it), one just below that limit, and empty ones.
    const std::vector<uint32_t> sizes = {0,     1,     62,     63, 64, 127, 8190,   7865, 0, 5,
                                         8191,  8192,  20000,  300000, 0, 17, 40, 200000, 3};
    // Limits at and around those positions: the first and second values'
    // (0 and 1), the third's (3) and just before it, the second block's
    // first (16384) and around it, and none.
    for (uint32_t limit : {0u, 1u, 2u, 3u, 16383u, 16384u, 16385u, TBlobTable::MaxArenaPosition}) {
        SCOPED_TRACE(limit);
        TBlobTable table;
        table.SetLimitsForTesting(limit, TBlobTable::MaxEntries);
        TTextArena model; // the general path: NextPosition, then Add
        for (size_t i = 0; i < sizes.size(); ++i) {
            SCOPED_TRACE(i);
            const std::string value(sizes[i], static_cast<char>('a' + i));
            const uint64_t next = model.NextPosition(sizes[i]);
            const uint64_t position = model.Add(value.data(), sizes[i]);
            ASSERT_EQ(position, next);
            const uint32_t ref = table.AddText(value.data(), sizes[i]);
            if (i == 8) {
                EXPECT_EQ(position, 16384u); // the first block was full
            }
            if (position <= limit) {
                EXPECT_EQ(ref, TBlobTable::ArenaTag | static_cast<uint32_t>(position));
            } else {
                EXPECT_EQ(ref & TBlobTable::ArenaTag, 0u);
            }
            const char* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(model.Find(position, data, size));
            EXPECT_EQ(std::string(data, size), value);
            const SybDataSet::TBTBlob* blob = table.Get(ref);
            ASSERT_NE(blob, nullptr);
            EXPECT_EQ(blob->Data(), value);
        }
        EXPECT_EQ(table.Live(), sizes.size());
    }
}

TEST(RecordSlabs, EverySizeGetsZeroedBytesOfItsOwn) {
    // Records side by side in a slab, a quarter slab (the largest that shares
    // one) and one byte more (a slab of its own), and an empty request.
    constexpr size_t Quarter = (1 << 20) / 4;
    TRecordSlabs slabs;
    struct TTaken {
        char* At;
        size_t Size;
    };
    std::vector<TTaken> taken;
    for (size_t size : std::initializer_list<size_t>{99, 99, 1, Quarter, Quarter + 1, 0, 99, Quarter, Quarter, Quarter, 7}) {
        char* p = slabs.Take(size);
        ASSERT_NE(p, nullptr);
        const size_t bytes = size == 0 ? 1 : size;
        EXPECT_TRUE(slabs.Holds(p));
        EXPECT_TRUE(slabs.Holds(p + bytes - 1));
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << size;
        for (const TTaken& t : taken) EXPECT_TRUE(p + bytes <= t.At || t.At + t.Size <= p) << size;
        std::fill(p, p + bytes, '\xff');
        taken.push_back({p, bytes});
    }
    // Those that shared the slab being filled lie one after the other.
    EXPECT_EQ(taken[1].At, taken[0].At + 99);
    EXPECT_EQ(taken[2].At, taken[1].At + 99);
    slabs.Clear();
    EXPECT_FALSE(slabs.Holds(taken[0].At));
}
