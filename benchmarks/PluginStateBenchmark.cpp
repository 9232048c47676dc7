// The host's audio thread while the plug-in's state is restored from another thread: how long
// its longest block takes, as a share of the block's own duration (512 samples at 48 kHz), and
// whether its slow blocks waited for something or were preempted (on a busy machine a block of a
// normal-priority thread can lose its processor for tens of milliseconds, restore or not).

#include "BusyTrack.h"
#include "HostBlockTimes.h"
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
    HostBlockTimes times (blockMs);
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

