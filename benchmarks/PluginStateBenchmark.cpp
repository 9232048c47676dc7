// The host's audio thread while the plug-in's state is restored from another thread: how long
// its longest block takes, as a share of the block's own duration (512 samples at 48 kHz), and
// whether its slow blocks waited for something or were preempted (on a busy machine a block of a
// normal-priority thread can lose its processor for tens of milliseconds, restore or not).

#include "BusyTrack.h"
#include "LargeSong.h"

#include "core/TrevantDocument.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>
#include <time.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr double blockMs = hostBlock / rate * 1000.0;

// The durations of host blocks: the longest, and how many took more than a tenth of the block.
// A block that gave up its processor of its own accord waited for something (a lock, a page the
// kernel had to map); one that was made to give it up was preempted by another thread or program.
// The longest block's processor time tells whether it ran long or stood still (a virtual
// machine's processor taken by its host shows as neither a wait nor a preemption).
struct BlockTimes
{
    double longestMs = 0.0, longestCpuMs = 0.0, longestWaitingMs = 0.0, longestUnpreemptedMs = 0.0;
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

        if (took.count() > longestMs)
        {
            longestMs = took.count();
            longestCpuMs = (double) (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1.0e3
                         + (double) (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1.0e6;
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

    void report (benchmark::State& state) const
    {
        state.counters["blocks"] = (double) count;
        state.counters["longestBlockMs"] = longestMs;
        state.counters["longestShareOfBlockPercent"] = longestMs / blockMs * 100.0;
        state.counters["longestBlockCpuMs"] = longestCpuMs;
        state.counters["blocksOver10Percent"] = (double) overTenPercent;
        state.counters["blocksThatWaited"] = (double) waited;
        state.counters["blocksPreempted"] = (double) preempted;
        state.counters["longestWaits"] = (double) longestWaits;
        state.counters["longestUnpreemptedMs"] = longestUnpreemptedMs;
        state.counters["longestWaitingMs"] = longestWaitingMs;
        state.counters["longestPreemptions"] = (double) longestPreemptions;
    }
};

// The document plays the song of the state, following a host at 120 bpm.
void playFromState (TrevantDocument& document, const juce::MemoryBlock& chunk)
{
    juce::MemoryInputStream in (chunk, false);
    document.readPluginState (in);
    document.prepareToPlay (rate, hostBlock);
    document.bpm.store (120.0);
    document.playing.store (followingHost);
}

// About 2 MB of song: 5 patterns of 16 tracks of 16 beats.
juce::MemoryBlock stateOfTwoMegabyteSong()
{
    TrevantDocument document (true);
    LargeSong::build (document, 5, 16, 16);
    juce::MemoryOutputStream out;
    document.writePluginState (out);
    return out.getMemoryBlock();
}

// A state of about 8.5 MB as a host may hand over: a small song (one pattern of 4 tracks) whose
// root also holds 4,000 elements of 250 attributes each, which the reader parses and leaves.
juce::MemoryBlock stateOfWideSong()
{
    TrevantDocument document (true);
    LargeSong::build (document, 1, 4, 8);
    juce::MemoryOutputStream songText;
    document.writeSong (songText);
    const auto text = songText.toString();
    const auto end = text.lastIndexOf ("</Tolvane>");

    juce::String element ("<Extra");
    for (int a = 0; a < 250; ++a)
        element << " a" << a << "=\"" << a % 10 << "\"";
    element << "/>\n";

    juce::MemoryOutputStream out;
    out.writeString ({});
    out.writeBool (false);
    out << text.substring (0, end);
    for (int e = 0; e < 4000; ++e)
        out << element;
    out << text.substring (end);
    return out.getMemoryBlock();
}

// Host blocks back to back while another thread restores the state `chunk` (argument 1), or,
// to tell what the machine alone gives, the same number of blocks with no restore (argument 0).
void hostBlocks (benchmark::State& state, const juce::MemoryBlock& chunk)
{
    TrevantDocument document (true);
    playFromState (document, chunk);

    const bool restoring = state.range (0) != 0;
    constexpr int64_t blocksWithoutRestore = 50000;
    BlockTimes times;
    juce::AudioBuffer<float> audio (0, hostBlock);
    juce::MidiBuffer midi;
    double longestRestoreMs = 0.0;

    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        std::thread restorer;

        if (restoring)
            restorer = std::thread ([&]
            {
                const auto start = std::chrono::steady_clock::now();
                juce::MemoryInputStream in (chunk, false);
                document.readPluginState (in);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                longestRestoreMs = juce::jmax (longestRestoreMs, took.count());
                done.store (true);
            });

        for (int64_t n = 0; restoring ? ! done.load() : n < blocksWithoutRestore; ++n)
        {
            times.time ([&] { midi.clear(); document.processHostBlock (audio, midi); });
            document.advancePosition (hostBlock / rate * 2.0);
        }

        if (restorer.joinable())
            restorer.join();
    }

    state.counters["stateMB"] = (double) chunk.getSize() / 1.0e6;
    state.counters["restoreMs"] = longestRestoreMs;
    times.report (state);
}
}

// While the state of the 2 MB song is restored.
static void BM_HostBlocks (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    hostBlocks (state, stateOfTwoMegabyteSong());
}

// While a state of 8.5 MB, mostly elements of many attributes, is restored.
static void BM_HostBlocksWideState (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    hostBlocks (state, stateOfWideSong());
}

BENCHMARK (BM_HostBlocks)->ArgName ("restoring")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_HostBlocksWideState)->ArgName ("restoring")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (5);

