// One song-mode engine block of 64 samples in a song of many instances of one 4-beat pattern of
// 16 tracks (a note on every step of each), at 120 bpm and 48 kHz, from the song's middle. A
// block's cost must not grow with the number of instances: compare 10 with 10,000.

#include "EngineBlocks.h"

namespace
{
constexpr double instancesRate = 48000.0;
constexpr double instancesBpm = 120.0;
constexpr int instancesBlockSize = 64;
constexpr int instancesTracks = 16;
}

static void BM_SongModeBlockOverInstances (benchmark::State& state)
{
    const int numInstances = (int) state.range (0);

    juce::ScopedJuceInitialiser_GUI juce;
    EngineBlocks::SilentOutput output;

    {
        TrevantDocument document;
        const auto pattern = EngineBlocks::emptyTracks (document, 4, instancesTracks);

        int channel = 0;
        for (auto& track : pattern->getTracks())
        {
            for (int step = 0; step < track->getNumSteps(); ++step)
            {
                NoteData data;
                data.velocity = 0.6f;
                data.durationTick = 120;
                track->setNoteWithoutUpdate (step, 36 + step % 24, data);
            }
            track->updateSchedule (true);
            track->setMidiOutput ("silent", &output);
            track->setMidiOutChannel (1 + channel++ % 16);
        }

        Song::Contents contents;
        contents.loop = true;
        for (int i = 0; i < numInstances; ++i)
            contents.instances.push_back ({ pattern, juce::String (i), false, 0.0 });
        document.getSong().swapContents (contents);

        document.patternMode.store (false);
        document.setPosition (document.getSong().getTotalLength() * 0.5);

        const auto times = EngineBlocks::timeStandaloneBlocks (state, document, instancesRate, instancesBpm,
                                                               instancesBlockSize, 4096);
        EngineBlocks::reportBlockShare (state, times, instancesRate, instancesBlockSize);
    }
}

BENCHMARK (BM_SongModeBlockOverInstances)->Arg (10)->Arg (10000)->Unit (benchmark::kMicrosecond);
