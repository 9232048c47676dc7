// Blocks dense with notes: one track of 128 notes split into 7 sub-notes on each of 10 steps a
// beat, at 120 bpm and 48 kHz, in blocks long enough to carry about the given number of events.
// "ns/event" is the block's processing time per event it emitted: it should not grow with the
// events in a block. The standalone engine takes every event of a block; the plug-in's block
// passes at most what a VST3 host takes, so it runs up to that.

#include "BusyTrack.h"
#include "DenseSong.h"
#include "EngineBlocks.h"

namespace
{
constexpr double denseRate = 48000.0;
constexpr double denseBpm = 120.0;

int blockSizeFor (int events)
{
    return juce::roundToInt (events / DenseSong::eventsPerBeat * 60.0 / denseBpm * denseRate);
}

void reportPerEvent (benchmark::State& state, const EngineBlocks::Times& times)
{
    state.counters["ns/event"] = times.events > 0 ? 1.0e9 * times.busySeconds / (double) times.events : 0.0;
}
}

static void BM_DenseEngineBlock (benchmark::State& state)
{
    const int blockSize = blockSizeFor ((int) state.range (0));

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    EngineBlocks::SilentOutput output;

    {
        TrevantDocument document;
        DenseSong::load (document);
        for (auto& track : document.getCurrentPattern()->getTracks())
            track->setMidiOutput ("silent", &output);

        reportPerEvent (state, EngineBlocks::timeStandaloneBlocks (state, document, denseRate, denseBpm, blockSize, 16384));
    }
}

BENCHMARK (BM_DenseEngineBlock)->Arg (256)->Arg (1024)->Arg (4096)->Unit (benchmark::kMicrosecond);

static void BM_DenseHostBlock (benchmark::State& state)
{
    const int blockSize = blockSizeFor ((int) state.range (0));

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    {
        TrevantDocument document (true);
        DenseSong::load (document);
        document.prepareToPlay (denseRate, blockSize);
        document.bpm.store (denseBpm);
        document.playing.store (runningOnOwnClock);

        juce::AudioBuffer<float> audio (0, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (65536);
        const double blockBeats = blockSize / denseRate * denseBpm / 60.0;
        reportPerEvent (state, EngineBlocks::timeBlocks (state, document, blockBeats, [&]
        {
            midi.clear();
            document.processHostBlock (audio, midi);
            return midi.getNumEvents();
        }));
    }
}

BENCHMARK (BM_DenseHostBlock)->Arg (256)->Arg (1024)->Arg (1800)->Unit (benchmark::kMicrosecond);
