// TSybQuery::Open of 100,000 mixed rows from the sandbox through FreeTDS,
// against a bare FreeTDS ct_fetch loop over the same query in the same run,
// both on their own connection to the same sandbox. The bare loop's rows per
// second is the rate of the sandbox and the wire together.
//
// FreeTDS is what the binding loads when the scripted Open Client is not on
// the library path; the binary drops LD_LIBRARY_PATH and re-executes itself
// when it names the fake's folder. Short runs: --benchmark_repetitions=2.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/Ratios.h"
#include "bench/SandboxRig.h"
#include "binding/Ctpublic.h"
#include "components/SybConnect.h"
#include "packages/Package.h"
#include "sandbox/testing/SandboxProcess.h"
#include "vcl/SysUtils.h"

namespace {

constexpr int64_t Rows = 100000;

const char* const CreateTable =
    "create table mixed (id int, name varchar(40), created datetime, price money, amount numeric(10,2), "
    "ratio float, flag bit, note text)";

// One statement: a recursive row source, values derived from the row number,
// one amount in sixteen NULL.
const char* const FillTable =
    "insert into mixed select i, substr('customer ' || (i * 7919) || 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', 1, 8 + i % 33), "
    "datetime('2009-07-08 00:00:00', '+' || (i * 37 % 86400) || ' seconds', '+' || (i % 1024) || ' days'), "
    "(i * 12345 - 500000) / 10000.0, "
    "case when i % 16 = 0 then null else (i * 98765 % 100000000 - 3000000) / 100.0 end, "
    "i * 0.25, i % 2, substr('note ' || i || '..........................', 1, 5 + i % 26) "
    "from (with recursive n(i) as (select 0 union all select i + 1 from n where i < 99999) select i from n)";

const char* const Select = "select id, name, created, price, amount, ratio, flag, note from mixed";


void Rates(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(Rows), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}

// CPU time (user + system) the sandbox process has used so far, in ms.
double ServerCpuMs() {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(sandboxbench::Rig().Sandbox->Pid()) + "/stat").c_str(), "r");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
    const char* p = std::strrchr(buf, ')');
    unsigned long long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
    return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void BareFetch(benchmark::State& state) {
    const double cpuBefore = ServerCpuMs();
    for (auto _ : state) {
        const int64_t n = sandboxbench::Rig().Bare->ReadAll(Select);
        if (n != Rows) state.SkipWithError("wrong row count");
    }
    Rates(state);
    // The sandbox's own CPU per 100,000 rows served (clock ticks: 10 ms steps).
    state.counters["server_cpu_ms"] = (ServerCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
}

// The bare loop that also keeps each row in a block of its own and cracks
// each datetime with cs_dt_crack, as the design requires of the component.
void BareFetchKeepCrack(benchmark::State& state) {
    for (auto _ : state) {
        const int64_t n = sandboxbench::Rig().Bare->ReadAllKeepCrack(Select);
        state.PauseTiming();
        sandboxbench::Rig().Bare->FreeKept();
        state.ResumeTiming();
        if (n != Rows) state.SkipWithError("wrong row count");
    }
    Rates(state);
}

void QueryOpen(benchmark::State& state) {
    SybConnect::TSybQuery query(nullptr);
    query.SetDatabaseName("BENCH");
    query.GetSQL()->SetText(Select);
    for (auto _ : state) {
        query.Open();
        state.PauseTiming();
        const int count = query.RecordCount();
        query.Close();
        state.ResumeTiming();
        if (count != Rows) state.SkipWithError("wrong record count");
    }
    Rates(state);
}

// ------------------------------------------------ printing through a pipe

extern "C" char** environ;

struct TChildRun {
    int64_t Bytes = -1;   // printed to standard output
    int64_t Lines = 0;
    double CpuMs = 0;     // the child's user + system time
    double MaxRssMb = 0;
};

// Runs a shell command with stdin from a file, reads its standard output to
// the end (as a pager or a file would), and reports its own resource use.
TChildRun RunPiped(const std::string& command, const std::string& input) {
    TChildRun run;
    char path[] = "/tmp/kestrel-bench-input-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return run;
    const bool written = ::write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fd);
    int pipeFds[2];
    if (!written || ::pipe(pipeFds) != 0) {
        ::unlink(path);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, path, O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/tmp/kestrel-bench-stderr", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string shell = "exec " + command;
    const char* argv[] = {"/bin/sh", "-c", shell.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned == 0) {
        run.Bytes = 0;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) {
            run.Bytes += n;
            for (ssize_t i = 0; i < n; ++i) run.Lines += buf[i] == '\n';
        }
        int status = 0;
        struct rusage usage {};
        if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) run.Bytes = -1;
        run.CpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        run.MaxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    ::close(pipeFds[0]);
    ::unlink(path);
    return run;
}

// Prints the 100,000 rows through a pipe; the counters are the child's own.
void Printed(benchmark::State& state, const std::string& command, const std::string& input) {
    TChildRun last;
    double cpu = 0;
    for (auto _ : state) {
        last = RunPiped(command, input);
        if (last.Bytes < 0 || last.Lines < Rows) state.SkipWithError("the program failed or printed too little");
        cpu += last.CpuMs;
    }
    Rates(state);
    state.counters["child_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["max_rss_mb"] = last.MaxRssMb;
    state.counters["out_bytes"] = static_cast<double>(last.Bytes);
}

std::string Port() { return std::to_string(sandboxbench::Rig().Sandbox->Port()); }

void KestrelSqlPrint(benchmark::State& state) {
    Printed(state, std::string(KESTREL_SQL_EXECUTABLE) + " -S 127.0.0.1:" + Port() + " --no-timing",
            std::string(Select) + "\ngo\n");
}

// FreeTDS's tsql on the same select (it prints rows as they come, unaligned).
void TsqlPrint(benchmark::State& state) {
    Printed(state, "tsql -H 127.0.0.1 -p " + Port() + " -U sa -P ''", std::string(Select) + "\ngo\n");
}

// Wall time decides the rates (the server works while the client waits); the
// CPU column is the client's own share.
BENCHMARK(BareFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(QueryOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BareFetchKeepCrack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// The bare loop again: a drift of the machine's load shows as a difference
// between the two bare rows.
BENCHMARK(TsqlPrint)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(KestrelSqlPrint)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BareFetch)->Name("BareFetchAgain")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return sandboxbench::RunSandboxBenchmarks(argc, argv, {CreateTable, FillTable},
                                              {{"QueryOpen / BareFetch", "QueryOpen", "BareFetch", 1.03},
                                               {"QueryOpen / BareFetchAgain", "QueryOpen", "BareFetchAgain", 1.03},
                                               {"QueryOpen / BareFetchKeepCrack", "QueryOpen", "BareFetchKeepCrack", 0},
                                               {"BareFetchAgain / BareFetch", "BareFetchAgain", "BareFetch", 0},
                                               {"KestrelSqlPrint / TsqlPrint", "KestrelSqlPrint", "TsqlPrint", 1.0, true}},
                                              [](const kestrelbench::TRatioReporter& reporter) {
                                                  if (const double bare = reporter.Best("BareFetch"); bare > 0)
                                                      std::printf("sandbox through bare FreeTDS: %.0f rows/s\n",
                                                                  static_cast<double>(Rows) / bare);
                                              });
}
