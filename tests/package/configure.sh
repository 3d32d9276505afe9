#!/usr/bin/env bash
# configure.sh SOURCE FOLDER - configures SOURCE into FOLDER as the
# README's install does, with GoogleTest, giflib and Google Benchmark
# hidden from CMake, and checks that it succeeds, that each missing part
# is one line, and that no test or benchmark is left in the build.
set -euo pipefail
src=$1 out=$2
rm -rf "$out"
log=$(cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON 2>&1) || {
    echo "configure failed:"
    echo "$log"
    exit 1
}
fail() {
    echo "$1"
    echo "$log"
    exit 1
}
[ "$(grep -c '^-- Tests left out: .*libgtest-dev' <<<"$log")" = 1 ] || fail "no one line for the tests"
[ "$(grep -c '^-- Benchmarks left out: .*libbenchmark-dev' <<<"$log")" = 1 ] || fail "no one line for the benchmarks"
targets=$(cmake --build "$out" --target help)
for want in beadtrail fintrail pictool trailrec install; do
    grep -q "^$want:" <<<"$targets" || fail "no target $want"
done
! grep -q '_test:\|^bench_' <<<"$targets" || fail "tests or benchmarks are still built"
rm -rf "$out"
