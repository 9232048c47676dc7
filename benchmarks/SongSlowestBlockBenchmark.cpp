// Song mode's slowest block: a song of N instances of one 4-beat pattern of 16 tracks (a note on
// every step of each), played by a host from its start for 16 beats at 120 bpm and 48 kHz, in
// blocks of 64 samples, through the plug-in's transport. Every run starts from a stopped host,
// so its first block is a jump. No block's cost may grow with the instances the song holds:
// "slowestBlockUs" is the slowest block's processor time (the least of the runs), "meanBlockUs"
// the mean of all blocks.

#include "EngineBlocks.h"
#include "HostedBlocks.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr double slowestRate = 48000.0;
constexpr double slowestBpm = 120.0;
constexpr int slowestBlockSize = 64;
constexpr int slowestTracks = 16;
constexpr double slowestBeats = 16.0;
}

static void BM_SongModeSlowestBlock (benchmark::State& state)
{
    const int numInstances = (int) state.range (0);

    juce::ScopedJuceInitialiser_GUI juce;

    {
        TrevantDocument document (true);
        const auto pattern = EngineBlocks::emptyTracks (document, 4, slowestTracks);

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
            track->setMidiOutChannel (1 + channel++ % 16);
        }

        Song::Contents contents;
        contents.loop = true;
        for (int i = 0; i < numInstances; ++i)
            contents.instances.push_back ({ pattern, juce::String (i), false, 0.0 });
        document.getSong().swapContents (contents);
        document.patternMode.store (false);

        HostedBlocks blocks (document, slowestRate, slowestBlockSize);
        const double blockBeats = slowestBlockSize / slowestRate * slowestBpm / 60.0;
        const auto numBlocks = (int64_t) (slowestBeats / blockBeats);

        double slowest = std::numeric_limits<double>::infinity(), total = 0.0;
        int64_t timed = 0, events = 0;

        for (auto _ : state)
        {
            HostPosition host;
            host.bpm = slowestBpm;
            host.isPlaying = false;
            blocks.run (host, slowestBlockSize);

            double slowestOfRun = 0.0;
            host.isPlaying = true;

            for (int64_t b = 0; b < numBlocks; ++b)
            {
                host.ppqPosition = (double) b * blockBeats;
                host.timeInSamples = b * slowestBlockSize;

                const double before = HostedBlocks::threadSeconds();
                events += blocks.run (host, slowestBlockSize);
                const double took = HostedBlocks::threadSeconds() - before;

                slowestOfRun = std::max (slowestOfRun, took);
                total += took;
                ++timed;
            }

            slowest = std::min (slowest, slowestOfRun);
        }

        state.counters["slowestBlockUs"] = slowest * 1.0e6;
        state.counters["meanBlockUs"] = total / (double) timed * 1.0e6;
        state.counters["events/block"] = (double) events / (double) timed;
    }
}

BENCHMARK (BM_SongModeSlowestBlock)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (3);
