// The main component at 1920 x 1080 on a pattern of 64 tracks: the row rebuild after one track
// is added (63 rows kept) against a pattern switch (all rows built, for 16 and 64 tracks), and a
// full paint.

#include "BusyTrack.h"
#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int patternTracks = 64;

// Two patterns of 64 (or the given number of) tracks with notes on every beat, shown in a
// 1920 x 1080 main component.
struct Fixture
{
    explicit Fixture (int tracks = patternTracks)
    {
        document = std::make_unique<TrevantDocument>();
        first = document->getCurrentPattern();
        BusyTrack::fillPattern (*first, tracks, 48);
        second = document->getPatterns()[(size_t) document->indexOfPattern (document->addNewPattern()->getUuid())];
        BusyTrack::fillPattern (*second, tracks, 48);
        document->setCurrentPattern (first);

        main = std::make_unique<TrevantMainComponent> (document.get());
        main->setSize (1920, 1080);
        settle();
    }

    ~Fixture()
    {
        main.reset();
        document.reset();
    }

    // What the message loop would do after construction: the first refresh and the rows.
    void settle()
    {
        main->handleUpdateNowIfNeeded();
        main->getPatternView().handleUpdateNowIfNeeded();
    }

    // Within the benchmark, so JUCE shuts down before the program's statics go.
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<TrevantDocument> document;
    std::shared_ptr<Pattern> first, second;
    std::unique_ptr<TrevantMainComponent> main;
};

void BM_RowsAfterAddingOneTrack (benchmark::State& state)
{
    Fixture f;

    for (auto _ : state)
    {
        const auto added = f.first->addNewTrack ("Added");   // tells the view: 64 rows kept, one built
        state.PauseTiming();
        f.first->removeTrack (added.first);
        state.ResumeTiming();
    }

    state.counters["rows"] = f.main->getPatternView().getNumTrackPanels();
}
BENCHMARK (BM_RowsAfterAddingOneTrack)->Unit (benchmark::kMicrosecond);

void BM_RowsAfterPatternSwitch (benchmark::State& state)
{
    Fixture f ((int) state.range (0));
    bool onFirst = true;

    for (auto _ : state)
    {
        // Every row of the old pattern goes, every row of the new one is built.
        f.document->setCurrentPattern (onFirst ? f.second : f.first);
        onFirst = ! onFirst;
    }

    state.counters["rows"] = f.main->getPatternView().getNumTrackPanels();
}
BENCHMARK (BM_RowsAfterPatternSwitch)->Arg (16)->Arg (patternTracks)->Unit (benchmark::kMicrosecond);

void BM_FullPaint (benchmark::State& state)
{
    Fixture f;
    juce::Image image (juce::Image::ARGB, 1920, 1080, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        f.main->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (960, 540));
    }
}
BENCHMARK (BM_FullPaint)->Unit (benchmark::kMillisecond);
}
