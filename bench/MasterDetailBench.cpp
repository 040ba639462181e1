// One move of a master with a detail of 100 rows, through FreeTDS against the
// sandbox: the move re-opens the detail (close, parameters from the master's
// current record, the statement sent, 100 rows read into the store). Side by
// side with the same detail select re-opened by hand and with a bare FreeTDS
// ct_fetch loop over the same rows, so the share of the link and of the
// component shows against the round trip.
//
// FreeTDS is what the binding loads when the scripted Open Client is not on
// the library path; the binary drops LD_LIBRARY_PATH and re-executes itself
// when it names the fake's folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/Ratios.h"
#include "bench/SandboxRig.h"
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "sandbox/testing/SandboxProcess.h"
#include "vcl/DB.h"

namespace {

constexpr int Masters = 10;
constexpr int DetailRows = 100;

const char* const CreateTables =
    "create table bench_master (id int not null, name varchar(40) not null)\n"
    "create table bench_detail (master_id int not null, line int not null, item varchar(40) not null, "
    "price money not null, placed datetime not null)";

const char* const FillMaster =
    "insert into bench_master select i, 'master ' || i "
    "from (with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) select i from n)";

// 100 lines for each master.
const char* const FillDetail =
    "insert into bench_detail select 1 + i / 100, i % 100, 'item ' || (i * 7919 % 100000), (i * 12345 % 1000000) / 100.0, "
    "datetime('2020-01-01 00:00:00', '+' || (i * 37 % 86400) || ' seconds') "
    "from (with recursive n(i) as (select 0 union all select i + 1 from n where i < 999) select i from n)";

const char* const DetailSql = "select line, item, price, placed from bench_detail where master_id = :id order by line";

std::string BareDetailSql(int id) {
    return "select line, item, price, placed from bench_detail where master_id = " + std::to_string(id) +
           " order by line";
}


void PerMove(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

// The same 100 rows through bare FreeTDS: the round trip and nothing else.
void BareDetail(benchmark::State& state) {
    int id = 0;
    for (auto _ : state) {
        id = id % Masters + 1;
        if (sandboxbench::Rig().Bare->ReadAll(BareDetailSql(id)) != DetailRows) state.SkipWithError("wrong row count");
    }
    PerMove(state);
}

// The detail re-opened by hand with the key set by the application.
void DetailReopen(benchmark::State& state) {
    SybConnect::TSybQuery detail(nullptr);
    detail.SetDatabaseName("BENCH");
    detail.GetSQL()->SetText(DetailSql);
    int id = 0;
    for (auto _ : state) {
        id = id % Masters + 1;
        detail.Close();
        detail.ParamByName("id")->SetAsInteger(id);
        detail.Open();
        if (detail.RecordCount() != DetailRows) state.SkipWithError("wrong record count");
    }
    PerMove(state);
}

// One move of the master (Next, or First from the last); the detail follows.
void MasterMove(benchmark::State& state) {
    SybConnect::TSybQuery master(nullptr);
    master.SetDatabaseName("BENCH");
    master.GetSQL()->SetText("select id, name from bench_master order by id");
    vcl::TDataSource source(nullptr);
    source.SetDataSet(&master);
    SybConnect::TSybQuery detail(nullptr);
    detail.SetDatabaseName("BENCH");
    detail.GetSQL()->SetText(DetailSql);
    detail.SetDataSource(&source);
    master.Open();
    detail.Open();
    int64_t opens = 0;
    detail.AfterOpen = [&](vcl::TDataSet*) { ++opens; };
    for (auto _ : state) {
        // A Next on the last record re-opens the detail too (the framework
        // reports the scroll that did not happen): wrap before it.
        if (master.GetRecNo() == Masters)
            master.First();
        else
            master.Next();
        if (detail.RecordCount() != DetailRows) state.SkipWithError("wrong record count");
    }
    if (opens != state.iterations()) state.SkipWithError("a move did not re-open the detail once");
    PerMove(state);
}

BENCHMARK(BareDetail)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(DetailReopen)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(MasterMove)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();
BENCHMARK(BareDetail)->Name("BareDetailAgain")->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return sandboxbench::RunSandboxBenchmarks(argc, argv, {CreateTables, FillMaster, FillDetail},
                                              {{"MasterMove / BareDetail", "MasterMove", "BareDetail", 0},
                                               {"MasterMove / DetailReopen", "MasterMove", "DetailReopen", 0},
                                               {"DetailReopen / BareDetail", "DetailReopen", "BareDetail", 0},
                                               {"BareDetailAgain / BareDetail", "BareDetailAgain", "BareDetail", 0}});
}
