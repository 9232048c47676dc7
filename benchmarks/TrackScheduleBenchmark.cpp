// A busy track's schedule: every modifier at work, 16 beats x 4 steps x 8 notes.

#include "BusyTrack.h"

#include <benchmark/benchmark.h>

namespace
{
std::unique_ptr<Track> makeBusyTrack()
{
    auto track = std::make_unique<Track> (nullptr, nullptr, BusyTrack::numBeats, "Busy", 0);
    BusyTrack::activateEveryModifier (*track);
    BusyTrack::fill (*track, BusyTrack::notesPerStep);
    return track;
}
}

// The whole rebuild: the chain over every note, the new set built and swapped in.
static void BM_TrackScheduleRebuild (benchmark::State& state)
{
    auto track = makeBusyTrack();

    for (auto _ : state)
        track->updateSchedule (true);

    state.counters["entries"] = track->getScheduleSize();
    state.SetItemsProcessed (state.iterations() * track->getNumSteps() * BusyTrack::notesPerStep);
}

// The refresh after a velocity edit: the chain again, entries patched in place.
static void BM_TrackScheduleRefresh (benchmark::State& state)
{
    auto track = makeBusyTrack();
    track->updateSchedule (true);

    for (auto _ : state)
        track->updateSchedule (false);

    state.SetItemsProcessed (state.iterations() * track->getNumSteps() * BusyTrack::notesPerStep);
}

BENCHMARK (BM_TrackScheduleRebuild)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TrackScheduleRefresh)->Unit (benchmark::kMicrosecond);
