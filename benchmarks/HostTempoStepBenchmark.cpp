// A host whose tempo steps between 97 and 240 bpm every block of 512 samples at 48 kHz, through
// the plug-in's transport, against one at a steady tempo that sends about as many notes (168.5
// bpm, the steps' mean). Songs: the dense one (first argument 0) and a 16-beat pattern of 64 busy
// tracks (1). The second argument is how the host moves: 0 a steady tempo, 1 a host that splits
// its blocks where the tempo changes (the change on a block's edge), 2 one that does not (the
// change in a block's middle, the tempo reported at each block's start). A step should cost
// little beyond the notes it sends: compare "timePerEvent" (processor time, seconds).

#include "BusyTrack.h"
#include "DenseSong.h"
#include "EngineBlocks.h"
#include "HostedBlocks.h"

namespace
{
constexpr double stepRate = 48000.0;
constexpr int stepBlock = 512;
constexpr double slowStep = 97.0, fastStep = 240.0;
constexpr int busyStepTracks = 64;
}

static void BM_HostTempoSteps (benchmark::State& state)
{
    const int song = (int) state.range (0);
    const int moves = (int) state.range (1);

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    {
        TrevantDocument document (true);

        if (song == 0)
        {
            DenseSong::load (document);
        }
        else
        {
            for (auto& track : EngineBlocks::emptyTracks (document, 16, busyStepTracks)->getTracks())
            {
                BusyTrack::activateEveryModifier (*track);
                BusyTrack::fill (*track, 4);
                track->updateSchedule (true);
            }
        }

        HostedBlocks blocks (document, stepRate, stepBlock);
        // What every VST3 host tells: its tempo and its sample time.
        HostPosition host;
        host.isPlaying = true;
        host.tempoKnown = true;
        host.timeInSamplesKnown = true;
        const double seconds = stepBlock / stepRate;
        int64_t block = 0, events = 0;

        for (auto _ : state)
        {
            const bool slow = block % 2 == 0;
            const double now = moves == 0 ? 0.5 * (slowStep + fastStep) : slow ? slowStep : fastStep;
            const double next = moves == 0 ? now : slow ? fastStep : slowStep;
            host.bpm = now;
            events += blocks.run (host, stepBlock);

            // Where the host's tempo map takes it by the next block's start.
            host.ppqPosition += moves == 2 ? 0.5 * seconds * (now + next) / 60.0 : seconds * now / 60.0;
            host.timeInSamples += stepBlock;
            ++block;
        }

        state.counters["events/block"] = (double) events / (double) state.iterations();
        state.counters["timePerEvent"] = benchmark::Counter ((double) events, benchmark::Counter::kIsRate
                                                                                  | benchmark::Counter::kInvert);
    }
}

BENCHMARK (BM_HostTempoSteps)->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);
