#pragma once

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include <sys/resource.h>
#include <time.h>

// The durations of host blocks: the longest, and how many took more than a tenth of the block.
// A block that gave up its processor of its own accord waited for something (a lock, a page the
// kernel had to map); one that was made to give it up was preempted by another thread or program.
// The longest block's processor time tells whether it ran long or stood still (a virtual
// machine's processor taken by its host shows as neither a wait nor a preemption); the block
// that took the most processor time is what the thread itself cost at worst, whatever it waited.
struct HostBlockTimes
{
    explicit HostBlockTimes (double blockLengthMs) : blockMs (blockLengthMs) {}

    double blockMs;
    double longestMs = 0.0, longestCpuMs = 0.0, longestWaitingMs = 0.0, longestUnpreemptedMs = 0.0;
    double mostCpuMs = 0.0;
    int64_t count = 0, overTenPercent = 0, waited = 0, preempted = 0;
    long longestWaits = 0, longestPreemptions = 0;

    template <typename Block>
    void time (Block&& block)
    {
        rusage before {}, after {};
        timespec cpuBefore {}, cpuAfter {};
        getrusage (RUSAGE_THREAD, &before);
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
        const auto start = std::chrono::steady_clock::now();
        block();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        getrusage (RUSAGE_THREAD, &after);

        const long waits = after.ru_nvcsw - before.ru_nvcsw;
        const long preemptions = after.ru_nivcsw - before.ru_nivcsw;
        const double cpuMs = (double) (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1.0e3
                           + (double) (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1.0e6;

        mostCpuMs = juce::jmax (mostCpuMs, cpuMs);

        if (took.count() > longestMs)
        {
            longestMs = took.count();
            longestCpuMs = cpuMs;
            longestWaits = waits;
            longestPreemptions = preemptions;
        }

        if (preemptions == 0)
        {
            longestUnpreemptedMs = juce::jmax (longestUnpreemptedMs, took.count());

            if (waits > 0)
                longestWaitingMs = juce::jmax (longestWaitingMs, took.count());
        }

        overTenPercent += took.count() > blockMs * 0.1 ? 1 : 0;
        waited += waits > 0 ? 1 : 0;
        preempted += preemptions > 0 ? 1 : 0;
        ++count;
    }

    // The counters under names that begin with prefix.
    void report (benchmark::State& state, const std::string& prefix = {}) const
    {
        state.counters[prefix + "blocks"] = (double) count;
        state.counters[prefix + "longestBlockMs"] = longestMs;
        state.counters[prefix + "longestShareOfBlockPercent"] = longestMs / blockMs * 100.0;
        state.counters[prefix + "longestBlockCpuMs"] = longestCpuMs;
        state.counters[prefix + "mostCpuBlockMs"] = mostCpuMs;
        state.counters[prefix + "blocksOver10Percent"] = (double) overTenPercent;
        state.counters[prefix + "blocksThatWaited"] = (double) waited;
        state.counters[prefix + "blocksPreempted"] = (double) preempted;
        state.counters[prefix + "longestWaits"] = (double) longestWaits;
        state.counters[prefix + "longestUnpreemptedMs"] = longestUnpreemptedMs;
        state.counters[prefix + "longestWaitingMs"] = longestWaitingMs;
        state.counters[prefix + "longestPreemptions"] = (double) longestPreemptions;
    }
};
