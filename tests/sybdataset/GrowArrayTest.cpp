// The store's growing array against a vector doing the same: inserts and
// erases at the ends and inside, across growth, and shrinking (to nothing as
// well) followed by more growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "components/SybDataSet/GrowArray.h"

using SybDataSet::TGrowArray;

namespace {

void ExpectSame(const TGrowArray<uint64_t>& A, const std::vector<uint64_t>& V, int Step) {
    ASSERT_EQ(A.size(), V.size()) << "step " << Step;
    ASSERT_GE(A.capacity(), A.size()) << "step " << Step;
    ASSERT_TRUE(std::equal(A.begin(), A.end(), V.begin(), V.end())) << "step " << Step;
}

} // namespace

TEST(GrowArray, MatchesAVectorThroughInsertsErasesAndShrinks) {
    TGrowArray<uint64_t> a;
    std::vector<uint64_t> v;
    std::mt19937 rng(11);
    uint64_t next = 1;
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 100;
        if (op < 45 || v.empty()) {
            a.push_back(next);
            v.push_back(next++);
        } else if (op < 70) {
            // Any place from the front to the end, the end included.
            const size_t at = rng() % (v.size() + 1);
            EXPECT_EQ(*a.insert(a.begin() + at, next), next);
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), next++);
        } else if (op < 95) {
            const size_t at = rng() % 8 == 0 ? v.size() - 1 : rng() % v.size();
            uint64_t* after = a.erase(a.begin() + at);
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
            EXPECT_EQ(after, a.begin() + at);
        } else if (op < 98) {
            a.shrink_to_fit();
            EXPECT_EQ(a.capacity(), a.size());
        } else if (op == 99 && rng() % 20 == 0) {
            // Down to nothing now and then: the room goes, and growth starts over.
            a.clear();
            v.clear();
            a.shrink_to_fit();
            EXPECT_EQ(a.capacity(), 0u);
            EXPECT_EQ(a.data(), nullptr);
        }
        ExpectSame(a, v, step);
    }
    // A copy is its own block with the same elements; the original is untouched by it.
    TGrowArray<uint64_t> copy = a;
    EXPECT_TRUE(copy == a);
    if (!copy.empty()) {
        EXPECT_NE(copy.data(), a.data());
        copy[0] = 0;
        EXPECT_FALSE(copy == a);
    }
    ExpectSame(a, v, -1);
}
