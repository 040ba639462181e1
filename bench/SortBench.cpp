// Sorting and searching a million records, against bare loops in the same run:
// SortOn against std::sort of the same record pointers with the same
// comparison (by an integer and by a text field), a binary key search against
// a sequential one, and a post under AutoSort against one linear scan of the
// same records. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "bench/Ratios.h"
#include "bench/IdNameStore.h"
#include "tests/sybdataset/TestStore.h"

using namespace storetest;

namespace {

constexpr int Records = 1000000;

TTestStore& Store() { return kestrelbench::IdNameStore(Records); }

void Shuffle(TTestStore& s) {
    static std::mt19937 rng(42);
    std::shuffle(s.FRecords.begin(), s.FRecords.end(), rng);
}

void SortOnField(benchmark::State& state, const char* field) {
    TTestStore& s = Store();
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(s);
        state.ResumeTiming();
        s.SortOn(field, 0);
    }
}

void StdSortField(benchmark::State& state, const char* field) {
    TTestStore& s = Store();
    TTestStore::TFieldList fields;
    s.BuildFieldList(fields, field);
    s.SortOn(field, 0); // the same sort options as SortOn's
    for (auto _ : state) {
        state.PauseTiming();
        Shuffle(s);
        state.ResumeTiming();
        std::sort(s.FRecords.begin(), s.FRecords.end(), [&](TRecordBuffer a, TRecordBuffer b) {
            return s._InternalSortCompareRecords(fields, a, b) < 0;
        });
    }
}

void SortOnInteger(benchmark::State& state) { SortOnField(state, "ID"); }
void StdSortInteger(benchmark::State& state) { StdSortField(state, "ID"); }
void SortOnText(benchmark::State& state) { SortOnField(state, "NAME"); }
void StdSortText(benchmark::State& state) { StdSortField(state, "NAME"); }

// The store sorted by ID, its ID field list and a key record to compare with
// (freed at the end).
struct TSortedById {
    TTestStore& Store;
    TTestStore::TFieldList Fields;
    TRecordBuffer Key;
    explicit TSortedById(TTestStore& s) : Store(s) {
        s.SortOn("ID", 0);
        s.BuildFieldList(Fields, "ID");
        Key = s.Alloc();
        s.InternalInitRecord(Key);
    }
    ~TSortedById() { Store.Free(Key); }
    TSortedById(const TSortedById&) = delete;
    TSortedById& operator=(const TSortedById&) = delete;
};

// One search per iteration for a random present key on the list sorted by ID.
void Search(benchmark::State& state, bool binary) {
    TSortedById sorted(Store());
    TTestStore& s = sorted.Store;
    const TTestStore::TFieldList& fields = sorted.Fields;
    const TRecordBuffer key = sorted.Key;
    std::mt19937 rng(7);
    for (auto _ : state) {
        s.PutInt(key, 1, static_cast<int32_t>(rng() % Records));
        bool found = false;
        if (binary)
            s._InternalBinarySearch(fields, 0, Records - 1, key, false, found);
        else
            s._InternalSequentialSearch(fields, 0, Records - 1, key, false, found);
        if (!found) state.SkipWithError("not found");
    }
}

void BinarySearch(benchmark::State& state) { Search(state, true); }
void SequentialSearch(benchmark::State& state) { Search(state, false); }

// A real post under AutoSort: Edit, the sort field set, Post. The key goes
// from the smallest to the largest and back, so each post moves the record
// across the whole list (the worst case: one linear scan and one move of the
// list's entries). The posted record stays current, so the next iteration
// edits it again from the other end.
void PostUnderAutoSort(benchmark::State& state) {
    TTestStore& s = Store();
    s.SetSortFieldNames("ID");
    s.SetAutoSort(true);
    s.First();
    TField* id = s.FieldByName("ID");
    const int original = id->AsInteger();
    bool toEnd = true;
    for (auto _ : state) {
        s.Edit();
        id->SetAsInteger(toEnd ? Records : -1);
        s.Post();
        toEnd = !toEnd;
    }
    if (s.CurrentIndex() != (toEnd ? 0 : Records - 1)) state.SkipWithError("the record did not move");
    // The searches look for every key of 0..Records-1.
    s.Edit();
    id->SetAsInteger(original);
    s.Post();
    s.SetAutoSort(false);
    s.SetSortFieldNames("");
}

// The bare side: one pass over the same sorted records with the store's own
// record comparison against one key, the comparison the post's scan makes.
void LinearScan(benchmark::State& state) {
    TSortedById sorted(Store());
    TTestStore& s = sorted.Store;
    const TTestStore::TFieldList& fields = sorted.Fields;
    const TRecordBuffer key = sorted.Key;
    s.PutInt(key, 1, Records);
    for (auto _ : state) {
        int below = 0;
        for (TRecordBuffer record : s.FRecords) below += s._InternalCompareRecords(fields, key, record, 0) > 0;
        benchmark::DoNotOptimize(below);
    }
}

} // namespace

BENCHMARK(StdSortInteger)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(SortOnInteger)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(StdSortText)->Unit(benchmark::kMillisecond)->Repetitions(2);
BENCHMARK(SortOnText)->Unit(benchmark::kMillisecond)->Repetitions(2);
BENCHMARK(BinarySearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(SequentialSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(PostUnderAutoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(LinearScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kestrelbench::TRatioReporter reporter;
    kestrelbench::RunAll(reporter);
    reporter.PrintRatios({{"SortOn(ID) / std::sort", "SortOnInteger", "StdSortInteger", 1.3},
                          {"SortOn(NAME) / std::sort", "SortOnText", "StdSortText", 0},
                          {"binary / sequential search", "BinarySearch", "SequentialSearch", 0},
                          {"post under AutoSort / one scan", "PostUnderAutoSort", "LinearScan", 0}});
    const double binary = reporter.Best("BinarySearch");
    if (binary > 0) std::printf("binary search per call: %.2f us (target < 20 us)\n", binary * 1e6);
    benchmark::Shutdown();
    return 0;
}
