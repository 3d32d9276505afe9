# The benchmarks build and run: each executable once, with a tiny time per
# benchmark, so that they cannot rot. Timings here mean nothing. Built in
# the suite's folder, build/, whose options they share.
set -euo pipefail
./run bench --benchmark_min_time=0.0001 --benchmark_repetitions=1
