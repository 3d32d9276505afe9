/*
 * Runs the registered benchmarks through a console reporter that also collects one median time per
 * benchmark name, then divides pairs of those medians into a table of ratios. benchmain adds
 * default flags to the command line before the library parses it, so flags given by the user win.
 * The reporter's map is the only link between the runs and the table, and a name absent from it
 * silently removes its ratio.
 */
#include "harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The console table as usual, keeping each benchmark's median on the side.
class medianreporter : public benchmark::ConsoleReporter {
public:
    // Keyed by run name, in the time unit of that benchmark, so the two sides of a ratio need the
    // same unit.
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &r : reports) {
            if (r.error_occurred)
                continue;
            // The run name lacks the "_median" suffix of the printed name, so aggregates and
            // single runs share one key.
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                medians[name] = r.GetAdjustedRealTime();
        }
    }
};

// Compares only the prefix, so "--benchmark_repetitions" also matches "--benchmark_repetitions=3".
bool hasflag(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

void printratios(const std::map<std::string, double> &medians, const ratiotype *ratios, int n)
{
    bool header = false;
    for (int i = 0; i < n; i++) {
        const ratiotype &r = ratios[i];
        const auto num = medians.find(r.num), den = medians.find(r.den);
        if (num == medians.end() || den == medians.end() || den->second <= 0)
            continue;
        // The header waits for the first printable ratio, so a filter that leaves none prints
        // nothing.
        if (!header) {
            std::printf("\n%-52s %8s  %-8s %s\n", "ratio of medians", "value", "goal", "");
            header = true;
        }
        const double v = num->second / den->second;
        char goal[32] = "";
        const char *verdict = "";
        // An upper goal takes precedence over a lower one. With most = 1.5 a ratio of 1.2 prints
        // "<= 1.5" and "met"; with both goals 0 the two columns stay empty.
        if (r.most > 0) {
            std::snprintf(goal, sizeof goal, "<= %g", r.most);
            verdict = v <= r.most ? "met" : "MISSED";
        } else if (r.least > 0) {
            std::snprintf(goal, sizeof goal, ">= %g", r.least);
            verdict = v >= r.least ? "met" : "MISSED";
        }
        std::printf("%-52s %8.2f  %-8s %s\n", r.label, v, goal, verdict);
    }
}

} // namespace

int benchmain(int argc, char **argv, const ratiotype *ratios, int n)
{
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // The repetitions of all benchmarks in a random order, so that a slow
    // spell of a shared machine falls on ours and the peers alike.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!hasflag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    // Aggregates-only is added just with the default repetitions, so a user who asks for one
    // repetition still sees that run.
    if (!hasflag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions);
        if (!hasflag(argc, argv, "--benchmark_report_aggregates_only"))
            args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    // The count is taken before this terminator, keeping the usual argv layout in which argv[argc]
    // is null.
    args.push_back(nullptr);
    // Initialize removes the flags it knows and lowers count, so what remains afterwards is
    // unrecognised.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    medianreporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printratios(reporter.medians, ratios, n);
    benchmark::Shutdown();
    return 0;
}

void copyscreen(benchmark::State &state)
{
    uint8_t *from = screenbuffer(0), *to = screenbuffer(1);
    // Writes the source once before timing, so the loop measures only the copy.
    std::memset(from, 7, 64000);
    for (auto _ : state) {
        std::memcpy(to, from, 64000);
        benchmark::ClobberMemory();
    }
}
