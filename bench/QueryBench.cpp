// TSybQuery::Open of a million mixed rows through the scripted Open Client,
// against a bare ct_fetch loop over the same rows in the same run. Both go
// through the binding's entry points into the same fake, whose row generator
// costs the same on both sides; the ratio is what the component adds.
//
// Run with LD_LIBRARY_PATH=<build>/fakeoc (the binary sets it and re-executes
// itself when it is missing). Short runs: --benchmark_repetitions=2; --rows=N
// (first argument after the benchmark flags) for a profiler run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/FakeConnection.h"
#include "bench/LibraryChoice.h"
#include "bench/QueryRows.h"
#include "bench/Ratios.h"
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "tests/fakeoc/FakeOC.h"

using namespace Cstypes;

namespace {

// --rows=N changes it (fewer rows for a profiler run).
int64_t Rows = 1000000;

std::unique_ptr<SybConnect::TSybConnect> Connection;

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Minor page faults of the process so far: the pages touched for the first
// time (fresh from the kernel).
long MinorFaults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void QueueBatch() { FakeOC::QueueResults(querybench::MixedBatch(Rows)); }

void PerRow(benchmark::State& state) {
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(Rows), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------- bare loops

// What any reader pays: ct_fetch, then the bound buffers copied into one
// row-sized block (reused), the text read with ct_get_data as the component
// reads it.
void BareFetch(benchmark::State& state) {
    for (auto _ : state) {
        QueueBatch();
        const int64_t n = querybench::BareLoop(Connection->GetConnection(), querybench::TBareMode::Copy);
        if (n != Rows) state.SkipWithError("wrong row count");
    }
    PerRow(state);
}

// The same with every column bound, the text too (to a 256-byte buffer).
void BareFetchAllBound(benchmark::State& state) {
    for (auto _ : state) {
        QueueBatch();
        const int64_t n = querybench::BareLoop(Connection->GetConnection(), querybench::TBareMode::AllBound);
        if (n != Rows) state.SkipWithError("wrong row count");
    }
    PerRow(state);
}

// The bare loop keeping every row: one malloc'd block per row in a vector,
// the least a store can hold (for the memory comparison).
// A bare loop that keeps each row; heap_per_row is the heap it left in use.
void KeptBareLoop(benchmark::State& state, querybench::TBareMode mode, Cstypes::CS_CONTEXT* context) {
    size_t heap = 0;
    long faults = 0;
    for (auto _ : state) {
        QueueBatch();
        const size_t before = HeapInUse();
        const long faultsBefore = MinorFaults();
        querybench::TKeptRows kept;
        const int64_t n = querybench::BareLoop(Connection->GetConnection(), mode, &kept, context);
        faults += MinorFaults() - faultsBefore;
        heap += HeapInUse() - before;
        state.PauseTiming();
        kept.Clear();
        state.ResumeTiming();
        if (n != Rows) state.SkipWithError("wrong row count");
    }
    PerRow(state);
    state.counters["heap_per_row"] = static_cast<double>(heap) / static_cast<double>(state.iterations()) / Rows;
    state.counters["minflt"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}

void BareFetchKeep(benchmark::State& state) {
    KeptBareLoop(state, querybench::TBareMode::Keep, nullptr);
    state.counters["block_bytes"] = querybench::KeptBlockSize();
}

// The bare loop that does the work the design requires too: a block of its
// own per row, kept, and each datetime cracked with cs_dt_crack.
void BareFetchKeepCrack(benchmark::State& state) {
    KeptBareLoop(state, querybench::TBareMode::KeepCrack, Connection->GetContext());
}

// ------------------------------------------------------------------ the query

void QueryOpen(benchmark::State& state) {
    SybConnect::TSybQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.GetSQL()->SetText(querybench::MixedSelect);
    size_t heap = 0, resident = 0;
    long faults = 0;
    for (auto _ : state) {
        QueueBatch();
        const size_t heapBefore = HeapInUse();
        const size_t residentBefore = ResidentBytes();
        const long faultsBefore = MinorFaults();
        query.Open();
        faults += MinorFaults() - faultsBefore;
        heap += HeapInUse() - heapBefore;
        const size_t residentAfter = ResidentBytes();
        resident += residentAfter > residentBefore ? residentAfter - residentBefore : 0;
        state.PauseTiming();
        const int count = query.RecordCount();
        state.counters["record_size"] = query.GetRecordBufferSize();
        query.Close();
        state.ResumeTiming();
        if (count != Rows) state.SkipWithError("wrong record count");
    }
    PerRow(state);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["heap_per_row"] = static_cast<double>(heap) / iterations / Rows;
    // After the first Open the freed pages stay with the process, so only the
    // first iteration shows here; the heap figure is the one to read.
    state.counters["rss_per_row"] = static_cast<double>(resident) / iterations / Rows;
    // Pages an Open touches for the first time (each a fault).
    state.counters["minflt"] = static_cast<double>(faults) / iterations;
    // What a stored row holds: its record and its text's bytes.
    state.counters["text_per_row"] = querybench::TextBytesPerRow();
    // Heap beyond those bytes per row (target: at most 16).
    state.counters["heap_over"] = state.counters["heap_per_row"] - state.counters["record_size"] -
                                  state.counters["text_per_row"];
}

// Close after an Open of the same rows: freeing the whole result.
void QueryClose(benchmark::State& state) {
    SybConnect::TSybQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.GetSQL()->SetText(querybench::MixedSelect);
    for (auto _ : state) {
        state.PauseTiming();
        QueueBatch();
        query.Open();
        const int count = query.RecordCount();
        state.ResumeTiming();
        query.Close();
        if (count != Rows) state.SkipWithError("wrong record count");
    }
    PerRow(state);
}

// --------------------------------------------------------------- the walks

// One query held open for the walks, filled on first use.
std::unique_ptr<SybConnect::TSybQuery> Walked;

SybConnect::TSybQuery& WalkQuery() {
    if (!Walked) {
        Walked = std::make_unique<SybConnect::TSybQuery>(nullptr);
        Walked->SetDatabaseName("DB");
        Walked->GetSQL()->SetText(querybench::MixedSelect);
        QueueBatch();
        Walked->Open();
    }
    return *Walked;
}

// The records the walk reads, in list order.
std::vector<const char*> StoredRecords(SybConnect::TSybQuery& q) {
    std::vector<const char*> records(static_cast<size_t>(q.RecordListCount()));
    for (int i = 0; i < q.RecordListCount(); ++i) records[static_cast<size_t>(i)] = q.GetStoredRecord(i);
    return records;
}

// The least a walk does: each stored record copied whole into one buffer.
// With Filtered, the same test as the filter (ID even) on the copy, counted.
template <bool Filtered> void BareWalkOf(benchmark::State& state) {
    SybConnect::TSybQuery& q = WalkQuery();
    const std::vector<const char*> records = StoredRecords(q);
    const size_t size = static_cast<size_t>(q.GetRecordBufferSize());
    const size_t id = static_cast<size_t>(q.FieldOffset(1)) + 1;
    std::vector<char> buffer(size);
    int64_t accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (const char* record : records) {
            std::memcpy(buffer.data(), record, size);
            benchmark::DoNotOptimize(buffer.data());
            if (Filtered) {
                int32_t value;
                std::memcpy(&value, buffer.data() + id, sizeof value);
                accepted += buffer[id - 1] != 0 && value % 2 == 0;
            } else {
                ++accepted;
            }
        }
        benchmark::ClobberMemory();
    }
    if (accepted != (Filtered ? Rows / 2 : Rows)) state.SkipWithError("wrong count");
    PerRow(state);
}
void BareWalk(benchmark::State& state) { BareWalkOf<false>(state); }
void BareWalkFiltered(benchmark::State& state) { BareWalkOf<true>(state); }

// First, then Next to the end, through the framework.
template <bool Filtered> void QueryNextOf(benchmark::State& state) {
    SybConnect::TSybQuery& q = WalkQuery();
    vcl::TField* id = q.FieldByName("ID");
    if (Filtered) {
        q.SetOnFilterRecord([id](vcl::TDataSet*, bool& accept) { accept = id->AsInteger() % 2 == 0; });
        q.SetFiltered(true);
    }
    int64_t seen = 0;
    for (auto _ : state) {
        seen = 0;
        q.First();
        while (!q.Eof()) {
            ++seen;
            q.Next();
        }
    }
    if (Filtered) {
        q.SetFiltered(false);
        q.SetOnFilterRecord(nullptr);
    }
    if (seen != (Filtered ? Rows / 2 : Rows)) state.SkipWithError("wrong count");
    PerRow(state);
}
void QueryNext(benchmark::State& state) { QueryNextOf<false>(state); }
void QueryNextFiltered(benchmark::State& state) { QueryNextOf<true>(state); }

// AsInteger, AsFloat and AsString of short fields of the current record;
// per_row here is per read.
void FieldReads(benchmark::State& state) {
    SybConnect::TSybQuery& q = WalkQuery();
    q.First();
    vcl::TField* id = q.FieldByName("ID");
    vcl::TField* ratio = q.FieldByName("RATIO");
    vcl::TField* name = q.FieldByName("NAME");
    constexpr int Reads = 100000;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < Reads; ++i) {
            sum += id->AsInteger();
            sum += static_cast<int64_t>(ratio->AsFloat());
            sum += static_cast<int64_t>(name->AsString().size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_read"] = benchmark::Counter(3.0 * Reads, benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
}

BENCHMARK(BareFetch)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareFetchAllBound)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(QueryOpen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareFetchKeep)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareFetchKeepCrack)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(QueryClose)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BareWalk)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(QueryNext)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BareWalkFiltered)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(QueryNextFiltered)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(FieldReads)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    kestrelbench::SelectTheFake(argv);
    benchmark::Initialize(&argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--rows=", 7) == 0) {
        Rows = std::atoll(argv[1] + 7);
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (Rows <= 0 || benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Connection = kestrelbench::ConnectToTheFake();
    if (!Connection) return 2;
    // Each call of the fake then costs about what a real library's call does,
    // so the ratios measure the component rather than the fake.
    FakeOC::SetLean(true);

    kestrelbench::TRatioReporter reporter;
    kestrelbench::RunAll(reporter);
    reporter.PrintRatios({{"QueryOpen / BareFetch", "QueryOpen", "BareFetch", 1.3},
                          {"QueryOpen / BareFetchKeepCrack", "QueryOpen", "BareFetchKeepCrack", 1.03},
                          {"QueryClose / QueryOpen", "QueryClose", "QueryOpen", 0.05},
                          {"QueryNext / BareWalk", "QueryNext", "BareWalk", 1.2},
                          {"QueryNextFiltered / BareWalkFiltered", "QueryNextFiltered", "BareWalkFiltered", 1.5},
                          {"QueryOpen / BareFetchKeep", "QueryOpen", "BareFetchKeep", 0},
                          {"BareFetchKeep / BareFetch", "BareFetchKeep", "BareFetch", 0},
                          {"BareFetchAllBound / BareFetch", "BareFetchAllBound", "BareFetch", 0}});

    Walked.reset();
    Connection.reset();
    if (!FakeOC::Misuses().empty()) std::fprintf(stderr, "misuse: %s\n", FakeOC::Misuses().front().c_str());
    kestrel::Finalize();
    benchmark::Shutdown();
    return 0;
}
