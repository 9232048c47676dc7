// Two plug-in instances in one process, as two documents of one program (what they share is what
// two instances of the bundle share), each block timed on its own thread.
//
// BM_NeighbourRestoredAndDeleted: instance A plays 256-sample blocks on its own thread while
// instance B is made, given the state of a song of 1,000 tracks (64 notes a track) once or twice
// (argument) and deleted, six times over; then A plays as many blocks again with no neighbour.
// A's longest block beside the neighbour and alone.
//
// BM_NeighbourRenderingBeside: A plays blocks back to back on its own thread while B, with a song
// of 1,000 tracks, plays 300 blocks of its own on another; then A plays as many blocks again
// alone. A's longest block, in wall time and in the thread's own processor time, beside B and
// alone: a block of A that waits for B's shows here.

#include "BusyTrack.h"
#include "EngineBlocks.h"
#include "HostBlockTimes.h"
#include "LargeSong.h"

#include "core/TrevantDocument.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
constexpr double neighbourRate = 48000.0;
constexpr int neighbourBlock = 256;
constexpr double neighbourBlockMs = neighbourBlock / neighbourRate * 1000.0;

// B's state: one pattern of 16 beats with 1,000 tracks, each with a note on every one of its 64
// steps.
juce::MemoryBlock stateOfThousandTracks()
{
    TrevantDocument document (true);
    int t = 0;

    for (auto& track : EngineBlocks::emptyTracks (document, 16, 1000)->getTracks())
    {
        NoteData data;
        data.durationTick = 120;

        for (int step = 0; step < track->getNumSteps(); ++step)
            track->setNoteWithoutUpdate (step, 36 + (t + step) % 48, data);

        track->updateSchedule (true);
        ++t;
    }

    juce::MemoryOutputStream out;
    document.writePluginState (out);
    return out.getMemoryBlock();
}

// A: a small song (one pattern of 4 busy tracks) followed at 120 bpm.
void playSmallSong (TrevantDocument& document)
{
    LargeSong::build (document, 1, 4, 16);
    document.prepareToPlay (neighbourRate, neighbourBlock);
    document.bpm.store (120.0);
    document.playing.store (followingHost);
}

// B of the second benchmark: one pattern of 16 beats with 1,000 busy tracks, followed at 120 bpm.
void playThousandTracks (TrevantDocument& document)
{
    LargeSong::build (document, 1, 1000, 16);
    document.prepareToPlay (neighbourRate, neighbourBlock);
    document.bpm.store (120.0);
    document.playing.store (followingHost);
}

// Blocks of A back to back on a thread of its own until stopped, or for a number of blocks.
void playBlocks (TrevantDocument& document, const std::atomic<bool>& stop, int64_t maxBlocks, HostBlockTimes& times)
{
    juce::AudioBuffer<float> audio (0, neighbourBlock);
    juce::MidiBuffer midi;

    for (int64_t n = 0; ! stop.load() && n < maxBlocks; ++n)
    {
        times.time ([&] { midi.clear(); document.processHostBlock (audio, midi); });
        document.advancePosition (neighbourBlock / neighbourRate * 2.0);
    }
}
}

static void BM_NeighbourRestoredAndDeleted (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto chunk = stateOfThousandTracks();
    const int restoresEach = (int) state.range (0);

    TrevantDocument a (true);
    playSmallSong (a);
    HostBlockTimes beside (neighbourBlockMs), alone (neighbourBlockMs);

    for (auto _ : state)
    {
        std::atomic<bool> stop { false };
        const auto blocksBefore = beside.count;
        std::thread audio ([&] { playBlocks (a, stop, INT64_MAX, beside); });

        for (int cycle = 0; cycle < 6; ++cycle)
        {
            auto b = std::make_unique<TrevantDocument> (true);

            for (int r = 0; r < restoresEach; ++r)
            {
                juce::MemoryInputStream in (chunk, false);
                b->readPluginState (in);
            }

            b.reset();
        }

        stop = true;
        audio.join();

        // As many blocks with no neighbour.
        stop = false;
        std::thread again ([&] { playBlocks (a, stop, beside.count - blocksBefore, alone); });
        again.join();
    }

    beside.report (state);
    state.counters["aloneLongestBlockMs"] = alone.longestMs;
    state.counters["aloneLongestBlockCpuMs"] = alone.longestCpuMs;
    state.counters["aloneLongestUnpreemptedMs"] = alone.longestUnpreemptedMs;
    state.counters["stateMB"] = (double) chunk.getSize() / 1.0e6;
}

BENCHMARK (BM_NeighbourRestoredAndDeleted)->ArgName ("restoresEach")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_NeighbourRenderingBeside (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int64_t heavyBlocks = 300;

    TrevantDocument a (true), b (true);
    playSmallSong (a);
    playThousandTracks (b);
    HostBlockTimes beside (neighbourBlockMs), alone (neighbourBlockMs), heavy (neighbourBlockMs);

    for (auto _ : state)
    {
        std::atomic<bool> stop { false };
        const std::atomic<bool> never { false };
        const auto blocksBefore = beside.count;

        std::thread light ([&] { playBlocks (a, stop, INT64_MAX, beside); });
        std::thread neighbour ([&] { playBlocks (b, never, heavyBlocks, heavy); });
        neighbour.join();
        stop = true;
        light.join();

        std::thread again ([&] { playBlocks (a, never, beside.count - blocksBefore, alone); });
        again.join();
    }

    beside.report (state);
    state.counters["aloneLongestBlockMs"] = alone.longestMs;
    state.counters["aloneMostCpuBlockMs"] = alone.mostCpuMs;
    state.counters["aloneLongestUnpreemptedMs"] = alone.longestUnpreemptedMs;
    state.counters["neighbourLongestBlockMs"] = heavy.longestMs;
    state.counters["neighbourMostCpuBlockMs"] = heavy.mostCpuMs;
}

BENCHMARK (BM_NeighbourRenderingBeside)->Unit (benchmark::kMillisecond)->Iterations (3);
