#!/bin/sh
# Instructions per row under callgrind of the query's Open (OpenCursor, the
# whole fill) against the bare loops (BareLoop), each benchmark in a run of
# its own so that the inclusive cost of BareLoop is that loop's alone.
# Usage: bench/callgrind-per-row.sh <build-bench> [rows]
set -eu
build=$(cd "${1:?build folder}" && pwd)
rows=${2:-100000}
bin="$build/bench/kestrel_bench_query"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each benchmark runs 2 iterations of $rows rows.
perrow() { # benchmark, function whose inclusive cost counts
    LD_LIBRARY_PATH="$build/fakeoc" valgrind --tool=callgrind --callgrind-out-file="$out/$1.cg" \
        "$bin" --benchmark_filter="^$1/" --rows="$rows" >/dev/null 2>&1
    callgrind_annotate --inclusive=yes "$out/$1.cg" 2>/dev/null |
        awk -v f="$2" -v n="$rows" -v b="$1" 'index($0, f) { gsub(",", "", $1); printf "%-20s %8.0f instructions per row\n", b, $1 / (2 * n); exit }'
}
perrow BareFetch 'querybench::BareLoop('
perrow BareFetchKeepCrack 'querybench::BareLoop('
perrow QueryOpen 'SybConnect::TSybQuery::OpenCursor('
