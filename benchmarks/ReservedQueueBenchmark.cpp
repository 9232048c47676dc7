// 2,048 note-ons on one sample (16 channels of 128 notes) queued into the engine's queue, as a
// block of 16 tracks of 128-note chords queues them, in ascending and in descending channel
// order: the note-ons alone, and the whole notes with their note-offs a sixteenth later, as the
// tracks queue them. The order they come in should not matter.

#include "core/engine/ReservedEvent.h"

#include <benchmark/benchmark.h>

#include <string>

static void BM_QueueNoteOnsOnOneSample (benchmark::State& state)
{
    const bool descending = state.range (0) != 0;
    const bool withOffs = state.range (1) != 0;
    constexpr double bpm = 120.0, rate = 48000.0;
    constexpr int channels = 16, notes = 128;
    constexpr double onTime = 100 / rate * (bpm / 60.0);

    ReservedEventQueue queue;

    for (auto _ : state)
    {
        state.PauseTiming();
        queue.clear();
        state.ResumeTiming();

        for (int c = 0; c < channels; ++c)
        {
            const int channel = descending ? channels - c : 1 + c;
            for (int note = 0; note < notes; ++note)
            {
                const ReservedEvent on { true, channel, note, 0.5f, onTime, nullptr, nullptr };
                if (withOffs)
                    insertReservedNote (queue, on, { false, channel, note, 0.0f, onTime + 0.125, nullptr, nullptr },
                                        bpm, rate);
                else
                    insertReservedEvent (queue, on, bpm, rate);
            }
        }

        benchmark::DoNotOptimize (queue.size());
    }

    state.SetLabel (std::string (descending ? "descending channels" : "ascending channels")
                    + (withOffs ? ", with note-offs" : ""));
}

BENCHMARK (BM_QueueNoteOnsOnOneSample)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
