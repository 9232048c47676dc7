// The chord tools: building the guitar chord database from its embedded JSON, writing a
// generated sequence over a long, fine track, and painting the generator panel and guitar view.

#include "chords/GeneratorComponent.h"
#include "chords/GuitarChordDatabase.h"
#include "chords/TimingPatternGenerator.h"
#include "chords/input/GuitarChordView.h"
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

// Painting the generator panel at its window size with a selected track (row labels drawn) and a
// busy grid, and the guitar chord view at its size: what a repaint after each edit costs.
template <typename MakeComponent>
static void paintRepeatedly (benchmark::State& state, MakeComponent&& make)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->selectTrack (pattern->getTracks().front().get(), false, false);

    auto component = make (document);
    juce::Image image (juce::Image::ARGB, component->getWidth(), component->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        component->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}

static void BM_PaintGeneratorComponent (benchmark::State& state)
{
    paintRepeatedly (state, [] (TrevantDocument& document)
    {
        auto& generator = *document.arpeggiatorGenerator;
        generator.arpeggioPattern = generator.arpeggioPresets[40];
        auto panel = std::make_unique<GeneratorComponent> (document, &generator, false);
        panel->setSize (GeneratorComponent::preferredWidth, GeneratorComponent::preferredHeight);
        return panel;
    });
}

static void BM_PaintGuitarChordView (benchmark::State& state)
{
    paintRepeatedly (state, [] (TrevantDocument& document) { return std::make_unique<GuitarChordView> (document); });
}

BENCHMARK (BM_PaintGeneratorComponent)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintGuitarChordView)->Unit (benchmark::kMicrosecond);
