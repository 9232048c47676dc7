// 2,048 note-ons on one sample (16 channels of 128 notes) queued into the engine's queue, as a
// block of 16 tracks of 128-note chords does, in ascending and in descending channel order.
// The time is that of the 2,048 insertions; the order they come in should not matter.

#include "core/engine/ReservedEvent.h"

#include <benchmark/benchmark.h>

static void BM_QueueNoteOnsOnOneSample (benchmark::State& state)
{
    const bool descending = state.range (0) != 0;
    constexpr double bpm = 120.0, rate = 48000.0;
    constexpr int channels = 16, notes = 128;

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
                insertReservedEvent (queue, { true, channel, note, 0.5f, 100 / rate * (bpm / 60.0), nullptr, nullptr },
                                     bpm, rate);
        }

        benchmark::DoNotOptimize (queue.size());
    }

    state.SetLabel (descending ? "descending channels" : "ascending channels");
}

BENCHMARK (BM_QueueNoteOnsOnOneSample)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
