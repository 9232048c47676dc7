#pragma once

#include "core/TrevantDocument.h"
#include "core/engine/EventSinks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace EngineBlocks
{
// An output that takes every message and sends nothing.
class SilentOutput final : public MidiOutputPort
{
public:
    juce::String getIdentifier() const override { return "silent"; }
    juce::String getName() const override { return "silent"; }
    void sendMessageNow (const juce::MidiMessage&) override {}
    void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override {}
};

// The document's current pattern, made that many beats long with that many tracks, all empty.
inline std::shared_ptr<Pattern> emptyTracks (TrevantDocument& document, int beats, int numTracks)
{
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (beats);

    while ((int) pattern->getTracks().size() < numTracks)
        pattern->addNewTrack ({});

    for (auto& track : pattern->getTracks())
        track->clearSteps (0, -1);

    return pattern;
}

struct Times
{
    double busySeconds = 0.0;
    int64_t events = 0;
};

// One block per iteration: runBlock clears its output, processes a block and returns how many
// events it emitted. Only the block is timed; the position then moves on a block's length, as
// the engine's own clock would move it.
template <typename RunBlock>
Times timeBlocks (benchmark::State& state, TrevantDocument& document, double blockBeats, RunBlock&& runBlock)
{
    Times times;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        times.events += (int64_t) runBlock();
        times.busySeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        document.advancePosition (blockBeats);
    }

    state.counters["events/block"] = (double) times.events / (double) state.iterations();
    return times;
}

// The standalone program's blocks: the document runs on its own clock at the given rate, tempo
// and block size, and timeBlocks times its processBlock into MIDI output pairs reserved ahead.
inline Times timeStandaloneBlocks (benchmark::State& state, TrevantDocument& document, double rate, double bpm,
                                   int blockSize, size_t pairsToReserve)
{
    document.prepareToPlay (rate, blockSize);
    document.bpm.store (bpm);
    document.playing.store (runningOnOwnClock);

    juce::AudioBuffer<float> audio;
    juce::MidiBuffer input;
    MidiOutputPairs pairs;
    pairs.reserve (pairsToReserve);

    return timeBlocks (state, document, blockSize / rate * bpm / 60.0, [&]
    {
        pairs.clear();
        document.processBlock (audio, input, pairs);
        return pairs.size();
    });
}

// The block's processing time as a share of the block's own duration.
inline void reportBlockShare (benchmark::State& state, const Times& times, double rate, int blockSize)
{
    state.counters["block%"] = 100.0 * times.busySeconds / ((double) state.iterations() * blockSize / rate);
}
}
