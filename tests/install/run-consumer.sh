#!/usr/bin/env bash
# Installs the build tree into a temporary prefix, builds the consumer project
# against it once through find_package and once through pkg-config, and runs
# both, and the installed kestrel-sql, against the installed kestrel-sandbox.
#   run-consumer.sh BUILD_DIR PACKAGE LIBDIR CXX [SANITIZER_FLAGS]
set -euo pipefail
build=$1 package=$2 libdir=$3 cxx=$4 sanitize=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# The shared host class library of the package's version (kestrel5: kestrelvcl5).
vcl=kestrelvcl${package#kestrel}

work=$(mktemp -d)
sandbox_pid=
cleanup() {
    if [[ -n $sandbox_pid ]]; then
        kill "$sandbox_pid" 2>/dev/null || true
        wait "$sandbox_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "install test: $*" >&2
    exit 1
}

prefix=$work/prefix
timeout 120 cmake --install "$build" --prefix "$prefix" >/dev/null

for f in "$libdir/lib$package.so" "$libdir/lib$vcl.so" "$libdir/libkestrel_freetds_ct.so" bin/kestrel-sql bin/kestrel-sandbox bin/kestrel-designer \
         include/kestrel/components/SybConnect.h include/kestrel/components/SybDataSet.h \
         include/kestrel/packages/PackageInfo.h include/kestrel/binding/Ctpublic.h include/kestrel/vcl/DB.h \
         "$libdir/cmake/Kestrel/KestrelConfig.cmake" "$libdir/pkgconfig/$package.pc"; do
    [[ -e $prefix/$f ]] || fail "$f was not installed"
done

# The installed designer finds the installed package in ../lib by itself.
help=$("$prefix/bin/kestrel-designer" --help) || fail "kestrel-designer --help failed: $help"
[[ $help == *"$prefix/$libdir/lib$package.so"* ]] || fail "kestrel-designer does not find the package: $help"

# The package links the host class library rather than holding a copy of it.
readelf -d "$prefix/$libdir/lib$package.so" | grep -q "NEEDED.*\[lib$vcl\.so\]" ||
    fail "lib$package.so does not link lib$vcl.so"

# Nothing of the build tree: the installed programs and libraries find each
# other through their relative run paths. Under a sanitizer dlopen ignores the
# caller's run path, so there the installed library folder is named.
unset LD_LIBRARY_PATH
[[ -z $sanitize ]] || export LD_LIBRARY_PATH=$prefix/$libdir
export TDSVER=5.0

"$prefix/bin/kestrel-sandbox" --port 0 --sample --data "$work/data" >"$work/sandbox.out" 2>&1 &
sandbox_pid=$!
address=
for _ in $(seq 150); do
    address=$(sed -n 's/^kestrel-sandbox listening on \([0-9.]*:[0-9]*\).*/\1/p' "$work/sandbox.out")
    [[ -n $address ]] && break
    kill -0 "$sandbox_pid" 2>/dev/null || fail "kestrel-sandbox ended: $(cat "$work/sandbox.out")"
    sleep 0.1
done
[[ -n $address ]] || fail "kestrel-sandbox did not start within 15 s"

expected=$'3 Carl Gauss\n4 Dorothy Vaughan'
check_run() {
    local what=$1
    shift
    local out
    out=$(timeout 60 "$@") || fail "$what failed"
    [[ $out == "$expected" ]] || fail "$what printed: $out"
    echo "$what: ok"
}

# find_package(Kestrel)
timeout 120 cmake -S "$here/consumer" -B "$work/cmake" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" -DKESTREL_PACKAGE="$package" \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
timeout 120 cmake --build "$work/cmake" >/dev/null
check_run "find_package consumer" "$work/cmake/consumer" "$address"

# pkg-config
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
mkdir -p "$work/pc"
# shellcheck disable=SC2046,SC2086
timeout 120 "$cxx" -std=c++20 $sanitize "$here/consumer/main.cpp" -o "$work/pc/consumer" \
    $(pkg-config --cflags --libs "$package") -Wl,-rpath,"$(pkg-config --variable=libdir "$package")"
check_run "pkg-config consumer" "$work/pc/consumer" "$address"

# The installed shell, on the installed package.
out=$(timeout 60 "$prefix/bin/kestrel-sql" -S "$address" -U sa -P "" -D kestrel_sample --no-timing \
    -e "select name from customers where id = 3") || fail "kestrel-sql failed: $out"
[[ $out == *"Carl Gauss"* ]] || fail "kestrel-sql printed: $out"
echo "kestrel-sql: ok"
