#include <benchmark/benchmark.h>

// The one entry point of the benchmark program; every benchmark file only registers its cases.
BENCHMARK_MAIN();
