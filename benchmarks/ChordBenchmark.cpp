// The chord tools: building the guitar chord database from its embedded JSON, and writing a
// generated sequence over a long, fine track.

#include "chords/GuitarChordDatabase.h"
#include "core/TrevantDocument.h"

#include <benchmark/benchmark.h>

// What the first guitar chord view of a process pays: parse ~240 KB of JSON, build the maps.
static void BM_GuitarChordDatabaseBuild (benchmark::State& state)
{
    const auto text = GuitarChordDatabase::getEmbeddedText();

    for (auto _ : state)
    {
        GuitarChordDatabase database (text);
        benchmark::DoNotOptimize (database.getNumFingeringsRead());
    }
}

// "Put Sequence" over 128 beats at 10 steps per beat (1280 steps), a six-row block chord on
// every step: generate, write, rebuild the schedule, snapshot the track twice for the undo step.
static void BM_PutSequence (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (128);
    auto track = pattern->getTracks().front();
    track->setSubdivision (10);
    pattern->selectTrack (track.get(), false, false);

    auto& generator = *document.chordGenerator;
    generator.arpeggioPattern = generator.arpeggioPresets[47];
    generator.rowNotesSource = [] { return std::vector<int> { 31, 36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 88, 91 }; };
    generator.setRandomSeed (1);

    for (auto _ : state)
    {
        document.putGeneratedSequence (generator, 0.0);

        state.PauseTiming();
        document.getActionManager().clear();
        state.ResumeTiming();
    }

    state.counters["steps"] = track->getNumSteps();
}

BENCHMARK (BM_GuitarChordDatabaseBuild)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PutSequence)->Unit (benchmark::kMillisecond);
