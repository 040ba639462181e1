// Locate on a million records filled from the scripted Open Client: by halves
// (declared sorted, DoBinaryLocate) against a scan of the same list, each call
// for a random present key; the time shown is per call. The ratio is printed
// at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/FakeConnection.h"
#include "bench/LibraryChoice.h"
#include "bench/Ratios.h"
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "tests/fakeoc/FakeOC.h"

namespace {

constexpr int Records = 1000000;

std::unique_ptr<SybConnect::TSybConnect> Connection;
std::unique_ptr<SybConnect::TSybQuery> Query;

// ID 0..Records-1 in a shuffled order, then sorted by ID and declared so.
void OpenQuery() {
    std::vector<int32_t> ids(Records);
    for (int i = 0; i < Records; ++i) ids[static_cast<size_t>(i)] = i;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    std::vector<std::vector<FakeOC::Value>> rows;
    rows.reserve(ids.size());
    for (int32_t id : ids) rows.push_back({FakeOC::Value::Int(id)});
    FakeOC::QueueResults(FakeOC::Select({FakeOC::Column::Of("ID", Cstypes::CS_INT_TYPE)}, rows));
    Query = std::make_unique<SybConnect::TSybQuery>(nullptr);
    Query->SetDatabaseName("DB");
    Query->GetSQL()->SetText("select ID from t");
    Query->Open();
    Query->SortOn("ID", 0);
    Query->SetSorted(true);
}

void Locate(benchmark::State& state, bool binary) {
    Query->SetDoBinaryLocate(binary);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const int32_t key = static_cast<int32_t>(rng() % Records);
        if (!Query->Locate("ID", vcl::Variant(key), 0) || Query->FieldByName("ID")->AsInteger() != key)
            state.SkipWithError("the key was not found");
    }
}

void LocateBinary(benchmark::State& state) { Locate(state, true); }
void LocateSequential(benchmark::State& state) { Locate(state, false); }

BENCHMARK(LocateBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(LocateSequential)->Unit(benchmark::kMicrosecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
    kestrelbench::SelectTheFake(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Connection = kestrelbench::ConnectToTheFake();
    if (!Connection) return 2;
    OpenQuery();

    kestrelbench::TRatioReporter reporter;
    kestrelbench::RunAll(reporter);
    reporter.PrintRatios({{"LocateSequential / LocateBinary", "LocateSequential", "LocateBinary", 0}});

    Query.reset();
    Connection.reset();
    kestrel::Finalize();
    benchmark::Shutdown();
    return 0;
}
