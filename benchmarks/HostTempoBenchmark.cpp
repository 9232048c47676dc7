// One host block of the plug-in following a host at the given tempo: 16 tracks of 16 notes (a
// 4-beat pattern, a note on every step), 512-sample blocks at 48 kHz. A block's cost must stay
// bounded whatever tempo the host reports; "block%" is its share of the block's own duration.

#include "BusyTrack.h"
#include "EngineBlocks.h"

namespace
{
constexpr double hostTempoRate = 48000.0;
constexpr int hostTempoBlock = 512;
constexpr int hostTempoTracks = 16;
}

static void BM_HostTempoBlock (benchmark::State& state)
{
    const double hostBpm = (double) state.range (0);

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    {
        TrevantDocument document (true);

        for (auto& track : EngineBlocks::emptyTracks (document, 4, hostTempoTracks)->getTracks())
        {
            for (int step = 0; step < track->getNumSteps(); ++step)
            {
                NoteData data;
                data.velocity = 0.7f;
                data.durationTick = Track::ticksPerBeat / 8;
                track->setNoteWithoutUpdate (step, 36 + step, data);
            }
            track->updateSchedule (true);
        }

        document.prepareToPlay (hostTempoRate, hostTempoBlock);
        document.hostBpm.store (hostBpm);
        document.bpm.store (juce::jlimit (PlayHead::minBpm, PlayHead::maxBpm, hostBpm));
        document.playing.store (followingHost);

        juce::AudioBuffer<float> audio (0, hostTempoBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (65536);

        const auto times = EngineBlocks::timeBlocks (state, document, hostTempoBlock / hostTempoRate * hostBpm / 60.0, [&]
        {
            midi.clear();
            document.processHostBlock (audio, midi, followingHost);
            return midi.getNumEvents();
        });
        EngineBlocks::reportBlockShare (state, times, hostTempoRate, hostTempoBlock);
    }
}

BENCHMARK (BM_HostTempoBlock)->Arg (1000)->Arg (100000)->Arg (1000000)->Arg (1000000000)->Unit (benchmark::kMicrosecond);
