// One open record store of id/name records for a whole benchmark run (opening
// a million records is not what the store benchmarks measure): ID a
// permutation of 0..Records-1, NAME "r<ID>", so text order differs from
// number order. Made on the first call; later calls return the same store.
#pragma once

#include <memory>

#include "tests/sybdataset/TestStore.h"

namespace kestrelbench {

inline storetest::TTestStore& IdNameStore(int Records) {
    static std::unique_ptr<storetest::TTestStore> store = [Records] {
        auto s = std::make_unique<storetest::TTestStore>();
        storetest::SetupIdName(*s, Records);
        s->Open();
        return s;
    }();
    return *store;
}

} // namespace kestrelbench
