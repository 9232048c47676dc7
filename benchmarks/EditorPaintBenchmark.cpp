// Painting the editors into an image through juce::Graphics: the pattern view of 16 track rows
// (1920 px wide, 64 steps of four-note chords, every modifier at work, four rows showing their
// lanes), first whole and then only what one 41 ms tick of the play cursor repaints; the song
// strip with 200 instances; the pattern strip with 64 tiles. Times per paint.

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/SongView.h"
#include "editors/TrackPanel.h"
#include "editors/song/SongStructureView.h"
#include "ui/PatternViewComponent.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int viewWidth = 1920;
constexpr int trackRows = 16;
constexpr int rowsWithLanes = 4;

struct PatternEditor
{
    PatternEditor()
    {
        auto pattern = document.getCurrentPattern();
        pattern->setNumBeats (BusyTrack::numBeats);

        while ((int) pattern->getTracks().size() < trackRows)
            pattern->addNewTrack ({});

        int index = 0;
        for (auto& track : pattern->getTracks())
        {
            track->clearSteps (0, -1);
            BusyTrack::activateEveryModifier (*track);
            BusyTrack::fill (*track, 4);
            track->updateSchedule (true);
            track->showDetailView = index++ < rowsWithLanes;
        }

        view = std::make_unique<PatternViewComponent> (&document);
        view->rebuildTrackPanels();
        view->fitToRows (viewWidth);
    }

    TrevantDocument document;
    std::unique_ptr<PatternViewComponent> view;
};

template <typename Paint>
void measure (benchmark::State& state, juce::Component& component, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);

    for (auto _ : state)
        paint (g);
}
}

static void BM_PatternViewFullPaint (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        PatternEditor editor;
        measure (state, *editor.view, [&] (juce::Graphics& g) { editor.view->paintEntireComponent (g, false); });
    }
}
BENCHMARK (BM_PatternViewFullPaint)->Unit (benchmark::kMillisecond);

// One tick at 120 bpm and zoom 20 (160 px a second): the cursor's old and new columns and the
// 100 ms of trail the rows repaint, over the whole column of rows.
static void BM_CursorTickRepaint (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        PatternEditor editor;
        const int rollLeft = TrackPanel::headerWidth + 1;
        const int height = editor.view->getHeight();

        juce::RectangleList<int> ticked;
        ticked.add ({ rollLeft + 600, 0, 1, height });
        ticked.add ({ rollLeft + 607, 0, 1, height });
        ticked.add ({ rollLeft + 591, 0, 16, height });

        measure (state, *editor.view, [&] (juce::Graphics& g)
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (ticked);
            editor.view->paintEntireComponent (g, false);
        });
    }
}
BENCHMARK (BM_CursorTickRepaint)->Unit (benchmark::kMillisecond);

// 200 instances of 64 patterns of 4 to 16 beats; the strip as wide as a big window.
static void BM_SongStripPaint (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        TrevantDocument document;
        while (document.getPatterns().size() < 64)
            document.addNewPattern();

        int i = 0;
        for (auto& pattern : document.getPatterns())
            pattern->setNumBeats (4 << (i++ % 3));

        for (int n = 0; n < 200; ++n)
            document.getSong().insertInstance (-1, document.getPatterns()[(size_t) (n * 7 % 64)]);

        document.patternMode.store (false);
        SongView view (document);
        view.setSize (viewWidth, 100);
        auto& strip = view.getStructureView();

        measure (state, strip, [&] (juce::Graphics& g) { strip.paintEntireComponent (g, false); });
    }
}
BENCHMARK (BM_SongStripPaint)->Unit (benchmark::kMillisecond);

static void BM_PatternStripPaint (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    {
        TrevantDocument document;
        while (document.getPatterns().size() < 64)
            document.addNewPattern();

        PatternSelectorComponent strip (document);
        strip.setSize (viewWidth, 50);
        strip.docInfoUpdated (DocInfoFlag::all);

        measure (state, strip, [&] (juce::Graphics& g) { strip.paintEntireComponent (g, false); });
    }
}
BENCHMARK (BM_PatternStripPaint)->Unit (benchmark::kMillisecond);
