# The benchmarks build and run: each executable once, with a tiny time per
# benchmark, so that they cannot rot. Timings here mean nothing.
set -euo pipefail
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-bench --target bench_sprite bench_erase bench_polygon bench_frame
for b in build-bench/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $b"
    "$b" --benchmark_min_time=0.0001 --benchmark_repetitions=1
done
