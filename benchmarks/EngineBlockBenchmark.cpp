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

        for (auto& track : EngineBlocks::emptyTracks (document, 16, busyTracks)->getTracks())
        {
            BusyTrack::activateEveryModifier (*track);
            BusyTrack::fill (*track, 4);
            track->updateSchedule (true);
            track->setMidiOutput ("silent", &output);
        }

        const auto times = EngineBlocks::timeStandaloneBlocks (state, document, sampleRate, bpm, blockSize, 4096);
        EngineBlocks::reportBlockShare (state, times, sampleRate, blockSize);
    }
}

BENCHMARK (BM_EngineBlock)->Arg (128)->Arg (4800)->Unit (benchmark::kMicrosecond);
