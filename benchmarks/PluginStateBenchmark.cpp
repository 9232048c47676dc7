// The host's audio thread while the plug-in's state is restored from another thread: how long
// its longest block takes, as a share of the block's own duration (512 samples at 48 kHz).

#include "BusyTrack.h"
#include "LargeSong.h"

#include "core/TrevantDocument.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr double blockMs = hostBlock / rate * 1000.0;

// The durations of host blocks: the longest, and how many took more than a tenth of the block.
struct BlockTimes
{
    double longestMs = 0.0;
    int64_t count = 0, overTenPercent = 0;

    template <typename Block>
    void time (Block&& block)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longestMs = juce::jmax (longestMs, took.count());
        overTenPercent += took.count() > blockMs * 0.1 ? 1 : 0;
        ++count;
    }

    void report (benchmark::State& state) const
    {
        state.counters["blocks"] = (double) count;
        state.counters["longestBlockMs"] = longestMs;
        state.counters["longestShareOfBlockPercent"] = longestMs / blockMs * 100.0;
        state.counters["blocksOver10Percent"] = (double) overTenPercent;
    }
};

// About 2 MB of song: 5 patterns of 16 tracks of 16 beats.
// The document plays the song of the state, following a host at 120 bpm.
void playFromState (TrevantDocument& document, const juce::MemoryBlock& chunk)
{
    juce::MemoryInputStream in (chunk, false);
    document.readPluginState (in);
    document.prepareToPlay (rate, hostBlock);
    document.bpm.store (120.0);
    document.playing.store (followingHost);
}

juce::MemoryBlock stateOfTwoMegabyteSong()
{
    TrevantDocument document (true);
    LargeSong::build (document, 5, 16, 16);
    juce::MemoryOutputStream out;
    document.writePluginState (out);
    return out.getMemoryBlock();
}
}

// Host blocks back to back while another thread restores the state of the 2 MB song (argument
// 1), or, to tell what the machine alone gives, the same number of blocks with no restore
// (argument 0).
static void BM_HostBlocks (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto chunk = stateOfTwoMegabyteSong();
    TrevantDocument document (true);
    playFromState (document, chunk);

    const bool restoring = state.range (0) != 0;
    constexpr int64_t blocksWithoutRestore = 50000;
    BlockTimes times;
    juce::AudioBuffer<float> audio (0, hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        std::thread restorer;

        if (restoring)
            restorer = std::thread ([&]
            {
                juce::MemoryInputStream in (chunk, false);
                document.readPluginState (in);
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

    state.counters["songMB"] = (double) chunk.getSize() / 1.0e6;
    times.report (state);
}

BENCHMARK (BM_HostBlocks)->ArgName ("restoring")->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->Iterations (5);
