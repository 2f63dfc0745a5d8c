// The main of a benchmark that runs in the demo's window: it needs an X display, which
// scripts/bench.sh gives it on a private X server, and opens the window before the
// benchmarks run.
#ifndef FLOOD_BENCH_WINDOW_MAIN_H
#define FLOOD_BENCH_WINDOW_MAIN_H

#include "driver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

inline int RunInTheWindow(const char* name, int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "%s: needs an X display; scripts/bench.sh runs it on a private X server\n", name);
        return 1;
    }
    if (!OpenScreen())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#endif
