// One engine block of a pattern with 64 busy tracks (16 beats x 4 steps x 4-note chords, every
// modifier at work) at 120 bpm and 48 kHz. "block%" is the block's processing time as a share
// of the block's own duration.

#include "BusyTrack.h"
#include "EngineBlocks.h"

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr int busyTracks = 64;
}

static void BM_EngineBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    EngineBlocks::SilentOutput output;

    {
        TrevantDocument document;
        auto pattern = document.getCurrentPattern();
        pattern->setNumBeats (16);

        while ((int) pattern->getTracks().size() < busyTracks)
            pattern->addNewTrack ({});

        for (auto& track : pattern->getTracks())
        {
            track->clearSteps (0, -1);
            BusyTrack::activateEveryModifier (*track);
            BusyTrack::fill (*track, 4);
            track->updateSchedule (true);
            track->setMidiOutput ("silent", &output);
        }

        document.prepareToPlay (sampleRate, blockSize);
        document.bpm.store (bpm);
        document.playing.store (runningOnOwnClock);

        juce::AudioBuffer<float> audio;
        juce::MidiBuffer input;
        MidiOutputPairs pairs;
        pairs.reserve (4096);
        const double blockBeats = blockSize / sampleRate * bpm / 60.0;

        const auto times = EngineBlocks::timeBlocks (state, document, blockBeats, [&]
        {
            pairs.clear();
            document.processBlock (audio, input, pairs);
            return pairs.size();
        });

        const double blockSeconds = blockSize / sampleRate;
        state.counters["block%"] = 100.0 * times.busySeconds / ((double) state.iterations() * blockSeconds);
    }
}

BENCHMARK (BM_EngineBlock)->Arg (128)->Arg (4800)->Unit (benchmark::kMicrosecond);
