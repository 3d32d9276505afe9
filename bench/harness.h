// harness.h - the shared main of the benchmark executables.
//
//   ratiotype   one line of the ratio table printed after the runs: the
//               median real time of benchmark `num` over that of `den`.
//               A goal of `most` > 0 asks for a ratio of at most `most`,
//               one of `least` > 0 for at least `least`.
//   benchmain(argc, argv, ratios, n)
//               runs the benchmarks (Google Benchmark flags apply; without
//               --benchmark_repetitions each runs 10 times and only the
//               mean, median and spread are shown), then prints the ratios
//               of the medians. A ratio whose benchmarks did not run (a
//               --benchmark_filter) is left out. The repetitions of all the
//               benchmarks run in a random order. Returns the exit status.
//   copyscreen(state)
//               the floor of every frame: memcpy of 64000 bytes between
//               two targets
//   runframes(state, draw)
//               the timed loop: one iteration is draw(f), one frame's work,
//               for f = 0, 1, ... NFRAMES - 1 and round again
// A single repetition (as in CI) takes its one time as the median.
#pragma once
#include <benchmark/benchmark.h>

#include "workload.h"

struct ratiotype {
    const char *label;
    const char *num;
    const char *den;
    double least;
    double most;
};

int benchmain(int argc, char **argv, const ratiotype *ratios, int n);
void copyscreen(benchmark::State &state);

template <typename Draw> void runframes(benchmark::State &state, Draw draw)
{
    int f = 0;
    for (auto _ : state) {
        draw(f);
        benchmark::ClobberMemory();
        f = f + 1 == NFRAMES ? 0 : f + 1;
    }
}
