// The main of the text benchmarks: `prepare` runs first (the pages generated
// before any benchmark runs, so that profilers counting inside the benchmark
// functions see only the measured work), then the benchmarks named on the
// command line.
#pragma once

#include <benchmark/benchmark.h>

namespace lumvar::bench {

template <typename Prepare>
int runPrepared(int argc, char** argv, Prepare prepare) {
    prepare();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace lumvar::bench
