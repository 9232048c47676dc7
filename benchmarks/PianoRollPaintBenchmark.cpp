// Painting the pattern editor: 16 track rows of 1536 x 98 px piano rolls with 64 steps of
// four-note chords (sub-notes, selections, every modifier at work), their 48 value lanes and the
// ruler, into one image through juce::Graphics. Times are also given as the share of a 60 Hz
// frame (16.7 ms) in the counter "frame%".

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "editors/CommonRulerView.h"
#include "editors/LevelView.h"
#include "editors/PianoRoll.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr int numRolls = 16;
constexpr int rollWidth = 1536;
constexpr int rollHeight = 98;
constexpr int laneHeight = 51;
constexpr int rulerHeight = 20;
constexpr double frameSeconds = 1.0 / 60.0;

// Runs the benchmark's loop and reports the share of a frame one iteration takes, in percent.
template <typename Body>
void runAsShareOfFrame (benchmark::State& state, Body&& body)
{
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
        body();

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["frame%"] = 100.0 * elapsed.count() / (double) juce::jmax ((juce::int64) 1, (juce::int64) state.iterations()) / frameSeconds;
}

// Chords of four notes on every step: some split into sub-notes, some selected, some muted.
void fillWithChords (Track& track, int seed)
{
    for (int step = 0; step < track.getNumSteps(); ++step)
    {
        for (int i = 0; i < 4; ++i)
        {
            NoteData data;
            data.velocity = 0.3f + 0.15f * (float) i;
            data.durationTick = 120 + 60 * ((step + i + seed) % 6);
            data.substepDiv = (step + i) % 5 == 0 ? 3 : 1;
            data.ssDivMethod = (step + i) % 2 == 0;
            data.selected = (step + seed) % 4 == 0;
            data.muted = (step * 4 + i) % 17 == 0;
            data.deltaVelRelAdditive[1] = -0.2f;
            track.setNoteWithoutUpdate (step, 48 + seed % 5 + i * 4, data);
        }
    }
}

// The pattern editor without its window: the document, the rolls, lanes and ruler.
struct Editor
{
    Editor()
    {
        auto pattern = document.getCurrentPattern();
        pattern->setNumBeats (BusyTrack::numBeats);

        while ((int) pattern->getTracks().size() < numRolls)
            pattern->addNewTrack ({});

        int seed = 0;
        for (auto& track : pattern->getTracks())
        {
            track->clearSteps (0, -1);
            BusyTrack::activateEveryModifier (*track);
            fillWithChords (*track, seed++);
            track->updateSchedule (true);
            track->setSelected (seed % 3 == 0);

            auto roll = std::make_unique<PianoRoll> (document, pattern, track);
            roll->setSize (rollWidth, rollHeight);

            for (int mode : { LevelView::velocityOffset, LevelView::noteVelocity, LevelView::noteProbability })
            {
                lanes.push_back (std::make_unique<LevelView> (document, pattern, track, *roll, mode));
                lanes.back()->setSize (rollWidth, laneHeight);
            }

            rolls.push_back (std::move (roll));
        }

        ruler = std::make_unique<CommonRulerView> (document);
        ruler->setSize (rollWidth, rulerHeight);
    }

    void setView (float zoom, double verticalZoom, bool stepView)
    {
        document.zoom = zoom;
        document.horizontalScroll = 0.0f;

        for (auto& roll : rolls)
        {
            roll->getTrack().verticalZoom = verticalZoom;
            roll->getTrack().stepView = stepView;
            roll->centreVertically();
        }
    }

    // Every roll painted within the clip span [x, x + width), stacked as in the window.
    void paintRolls (juce::Graphics& g, juce::Rectangle<int> span)
    {
        for (size_t i = 0; i < rolls.size(); ++i)
            paintAt (g, *rolls[i], (int) i * rollHeight, span);
    }

    void paintLanesAndRuler (juce::Graphics& g, juce::Rectangle<int> span)
    {
        int y = 0;
        for (auto& lane : lanes)
        {
            paintAt (g, *lane, y, span);
            y += laneHeight;
        }

        paintAt (g, *ruler, 0, span);
    }

    static void paintAt (juce::Graphics& g, juce::Component& view, int y, juce::Rectangle<int> span)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin ({ 0, y });

        if (g.reduceClipRegion (span.withHeight (view.getHeight())))
            view.paintEntireComponent (g, false);
    }

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    std::vector<std::unique_ptr<PianoRoll>> rolls;
    std::vector<std::unique_ptr<LevelView>> lanes;
    std::unique_ptr<CommonRulerView> ruler;
};

Editor& editor()
{
    static Editor instance;
    return instance;
}
}

// Whole rolls: zoom (px per quarter beat), vertical zoom in percent, step view (1) or not (0).
static void BM_PianoRollsFullRepaint (benchmark::State& state)
{
    auto& e = editor();
    e.setView ((float) state.range (0), state.range (1) / 100.0, state.range (2) != 0);

    juce::Image image (juce::Image::ARGB, rollWidth, numRolls * rollHeight, true);
    juce::Graphics g (image);
    const juce::Rectangle<int> everything (0, 0, rollWidth, rollHeight);

    runAsShareOfFrame (state, [&] { e.paintRolls (g, everything); });
}

// The strip the play cursor crossed, 8 px wide, in every roll, lane and the ruler.
static void BM_CursorSpanRepaint (benchmark::State& state)
{
    auto& e = editor();
    e.setView ((float) state.range (0), state.range (1) / 100.0, state.range (2) != 0);

    juce::Image image (juce::Image::ARGB, rollWidth, 3 * numRolls * laneHeight, true);
    juce::Graphics g (image);
    const juce::Rectangle<int> span (700, 0, 8, 1000);

    runAsShareOfFrame (state, [&]
    {
        e.paintRolls (g, span);
        e.paintLanesAndRuler (g, span);
    });
}

static void viewCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "zoom", "vzoom%", "step" });

    for (int zoom : { 20, 80 })
        for (int verticalZoom : { 25, 100 })
            for (int stepView : { 1, 0 })
                b->Args ({ zoom, verticalZoom, stepView });
}

BENCHMARK (BM_PianoRollsFullRepaint)->Apply (viewCases)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CursorSpanRepaint)->Apply (viewCases)->Unit (benchmark::kMicrosecond);
