#pragma once

#include "core/model/Pattern.h"
#include "core/model/Track.h"
#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace BusyTrack
{
// A busy track's length (64 steps at 4 per beat), and its notes on every step in the schedule and
// modifier benchmarks (the painted ones hold chords of four).
inline constexpr int numBeats = 16;
inline constexpr int notesPerStep = 8;

template <typename Type>
Type& modifier (Track& track, int index)
{
    return *dynamic_cast<Type*> (track.getModulators()[index]);
}

// Every modifier of the chain at a setting that does something.
inline void activateEveryModifier (Track& track)
{
    modifier<GainVelocity> (track, 0).setIntensity (0.2);

    auto& accent = modifier<AccentModulator> (track, 1);
    accent.setIntensity (0.4);
    accent.setAbMix (0.6);

    auto& velocityWave = modifier<LargeFluctuationVelocity> (track, 2);
    velocityWave.setIntensity (0.5);
    velocityWave.setFunctionType (WaveFunctionType::Triangle);

    auto& velocityHumanize = modifier<HumanizeVelocity> (track, 3);
    velocityHumanize.setIntensity (0.3);
    velocityHumanize.setSeed (1234);

    modifier<ShiftModulator> (track, 4).setIntensity (-0.1);

    auto& swing = modifier<SwingModulator> (track, 5);
    swing.setIntensity (0.5);
    swing.setInterval (4);
    swing.setApplyToLowerIntervals (true);

    auto& timingWave = modifier<LargeFluctuationTiming> (track, 6);
    timingWave.setIntensity (0.3);
    timingWave.setSnap (4);

    auto& timingHumanize = modifier<HumanizeTiming> (track, 7);
    timingHumanize.setIntensity (0.4);
    timingHumanize.setNoteIndependent (true);
    timingHumanize.setSeed (77);

    auto& strum = modifier<StrummingTiming> (track, 8);
    strum.setDirection (StrumDirection::Alternate);
    strum.setTimingSlope (0.5);
    strum.setVelocitySlope (0.3);
    strum.setPreserveEnd (true);
    strum.publishValues();

    auto& cycle = modifier<ArbitralDrawModulator> (track, 9);
    for (auto type : { ArbitralDrawModulator::CurveType::velocity, ArbitralDrawModulator::CurveType::timing,
                       ArbitralDrawModulator::CurveType::duration })
    {
        auto curve = cycle.getCurve (type);
        for (size_t i = 0; i < curve.values.size(); ++i)
            curve.values[i] = ((double) (i % 5) - 2.0) * 0.1;
        curve.end = 5;
        cycle.setCurve (type, curve);
    }
    cycle.updateValues();

    auto& gate = modifier<ProbabilityGate> (track, 10);
    gate.setIntensity (0.25);
    gate.setNoteIndependent (true);
}

// notesPerStep notes on every step, some muted, some split into sub-notes; no rebuild.
inline void fill (Track& track, int notesPerStep)
{
    for (int step = 0; step < track.getNumSteps(); ++step)
    {
        for (int i = 0; i < notesPerStep; ++i)
        {
            NoteData data;
            data.velocity = 0.4f + 0.05f * (float) i;
            data.durationTick = 120 + 30 * ((step + i) % 8);
            data.muted = (step + i) % 13 == 0;
            data.substepDiv = (step + i) % 7 == 0 ? 2 : 1;
            track.setNoteWithoutUpdate (step, 40 + i * 7 + step % 5, data);
        }
    }
}

// A pattern of the given number of tracks with a note on every beat of each, pitches spread over
// the given number of semitones from C1; the schedules are built.
inline void fillPattern (Pattern& pattern, int tracks, int semitones)
{
    while ((int) pattern.getTracks().size() < tracks)
        pattern.addNewTrack ({});

    NoteData data;
    data.velocity = 0.7f;
    data.durationTick = 240;

    int t = 0;
    for (auto& track : pattern.getTracks())
    {
        for (int step = 0; step < track->getNumSteps(); step += 4)
            track->setNoteWithoutUpdate (step, 36 + (t + step) % semitones, data);
        track->updateSchedule (true);
        ++t;
    }
}

// Points HOME at a fresh folder for as long as it lives, so a document made by a benchmark
// reads and writes no real settings or log.
class ScratchHome
{
public:
    ScratchHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;

        char pattern[] = "/tmp/tolvane-bench-home-XXXXXX";
        if (const char* dir = mkdtemp (pattern))
        {
            folder = dir;
            setenv ("HOME", dir, 1);
        }
    }

    ~ScratchHome()
    {
        if (! previous.empty())
            setenv ("HOME", previous.c_str(), 1);

        if (! folder.empty())
            juce::File (folder).deleteRecursively();
    }

private:
    std::string previous, folder;
};
}
