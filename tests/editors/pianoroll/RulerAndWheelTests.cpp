/*
 * Checks how wheel gestures, the shared ruler and the roll's timer change the document's zoom,
 * horizontal scroll, autoscroll flag and a track's vertical zoom, and how the ruler snaps, seeks
 * and paints. Most tests drive the whole main window through MainHarness, so events reach the roll
 * or the ruler as they do in the program. The ruler tests build a bare CommonRulerView on a
 * document instead. Results are read back from document fields and snapshot pixels. The timer
 * tests call timerCallback by hand rather than waiting for it to fire.
 */
#include "RollTestSupport.h"

#include "core/platform/Platform.h"
#include "editors/CommonRulerView.h"
#include "editors/TrackPanel.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "support/FirstRefresh.h"

using namespace RollTest;

namespace
{
const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
constexpr float notch = 50.0f / 256.0f;   // one wheel step as X11 reports it

// The whole main window, for the views that reach the shared scroll bar and the top row.
struct MainHarness
{
    MainHarness()
    {
        main = std::make_unique<TrevantMainComponent> (&document);
        main->setSize (1200, 600);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (100);
        waitForRows (*main);
        // Looked up only after the pump and waitForRows, so that the pattern view has its first
        // track panel by then.
        roll = &main->getPatternView().getTrackPanel (0)->getPianoRoll();
    }

    ~MainHarness()
    {
        // The window was built on *main, so it goes first.
        window.reset();
        main.reset();
    }

    // A point of a view in the window.
    juce::Point<float> in (juce::Component& view, juce::Point<float> local) const
    {
        return main->getLocalPoint (&view, local);
    }

    void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods)
    {
        // The pointer is moved to the point before the wheel, so the wheel event is delivered at
        // that place.
        window->move (p);
        window->wheel (p, deltaY, mods);
    }

    TrevantDocument document;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
    PianoRoll* roll = nullptr;
};
}

TEST (PianoRollWheel, CtrlShiftZoomKeepsTheBeatUnderTheMouse)
{
    MainHarness h;
    auto& ruler = h.main->getRulerView();

    const struct { const char* name; juce::Component* view; float x; } places[] {
        { "roll", h.roll, 220.0f },
        { "ruler", &ruler, 221.0f },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.name);
        // State is reset on each pass, so the ruler place starts from the same zoom and scroll as
        // the roll place.
        h.document.zoom = 20.0f;
        h.main->getScrollBar().setCurrentRangeStart (0.0, juce::sendNotificationSync);
        h.document.autoScroll = true;

        const float beatBefore = h.document.convertPosition (220.0f, true);
        h.wheel (h.in (*place.view, { place.x, 10.0f }), notch, ctrlShift);

        // In these tests x = 4·zoom·beat + 19.5 − horizontalScroll. At zoom 20 and scroll 0, x 220
        // is beat (220 − 19.5)/80 = 2.50625. At zoom 24 the same beat stays under x 220 when
        // scroll is 96·2.50625 + 19.5 − 220 = 40.1.
        EXPECT_FLOAT_EQ (h.document.zoom, 24.0f);
        EXPECT_NEAR (h.document.horizontalScroll, 40.1f, 1.0e-3f);
        EXPECT_NEAR (h.document.convertPosition (220.0f, true), beatBefore, 1.0e-4f);
        EXPECT_TRUE (h.document.autoScroll);
    }

    // These are more notches than needed to reach either limit, so the last ones show the zoom
    // held at 200, and below at 2.
    for (int i = 0; i < 40; ++i)
        h.wheel (h.in (*h.roll, { 220.0f, 10.0f }), notch, ctrlShift);
    EXPECT_FLOAT_EQ (h.document.zoom, 200.0f);

    for (int i = 0; i < 60; ++i)
        h.wheel (h.in (*h.roll, { 220.0f, 10.0f }), -notch, ctrlShift);
    EXPECT_FLOAT_EQ (h.document.zoom, 2.0f);
}

TEST (PianoRollWheel, CtrlAloneZoomsRowsOfTheRollOnly)
{
    MainHarness h;
    auto& track = h.roll->getTrack();
    const float y = 30.0f;
    // Fractional rows from the roll's top to the mouse; a row zoom keeps this row under the
    // pointer.
    const float rowBefore = (y + h.roll->getVerticalScroll()) / h.roll->getRowHeight();

    h.wheel (h.in (*h.roll, { 220.0f, y }), notch, ctrl);
    EXPECT_NEAR (track.verticalZoom, 1.2, 1.0e-6);
    EXPECT_FLOAT_EQ (h.document.zoom, 20.0f);
    EXPECT_NEAR ((y + h.roll->getVerticalScroll()) / h.roll->getRowHeight(), rowBefore, 1.0e-3f);

    // The ruler takes no part in Ctrl-alone zoom: neither the rows nor the horizontal zoom change.
    h.wheel (h.in (h.main->getRulerView(), { 220.0f, 10.0f }), notch, ctrl);
    EXPECT_NEAR (track.verticalZoom, 1.2, 1.0e-6);
    EXPECT_FLOAT_EQ (h.document.zoom, 20.0f);

    for (int i = 0; i < 20; ++i)
        h.wheel (h.in (*h.roll, { 220.0f, y }), -notch, ctrl);
    EXPECT_DOUBLE_EQ (track.verticalZoom, 0.25);
}

TEST (PianoRollWheel, PlainAndShiftWheelScroll)
{
    MainHarness h;
    h.document.autoScroll = true;

    const float rows = h.roll->getVerticalScroll();
    h.wheel (h.in (*h.roll, { 220.0f, 30.0f }), -notch, {});
    // A plain wheel scrolls the rows and leaves autoScroll on. A Shift wheel, below, scrolls time
    // by the same 19.53 px and turns autoScroll off.
    EXPECT_NEAR (h.roll->getVerticalScroll(), rows + 100.0f * notch, 1.0e-3f);
    EXPECT_FLOAT_EQ (h.document.horizontalScroll, 0.0f);
    EXPECT_TRUE (h.document.autoScroll);

    h.wheel (h.in (*h.roll, { 220.0f, 30.0f }), -notch, shift);
    EXPECT_NEAR (h.document.horizontalScroll, 100.0f * notch, 1.0e-3f);
    EXPECT_FALSE (h.document.autoScroll);
}

TEST (CommonRuler, SubdivisionsSnapAndSeek)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    CommonRulerView ruler (document);
    ruler.setSize (600, 20);

    for (auto& track : pattern->getTracks())
        track->setSelected (false);

    // With no track selected, the ruler still reports a single subdivision of 4.
    EXPECT_EQ (ruler.getSubdivisions(), std::vector<int> ({ 4 }));
    EXPECT_DOUBLE_EQ (ruler.snapToGrid (48.0f), 0.25);          // beat 0.34375

    pattern->addNewTrack ("Three");
    auto three = pattern->getTracks().back();
    three->setSubdivision (3);
    three->setSelected (true);
    pattern->getTracks().front()->setSelected (true);

    EXPECT_EQ (ruler.getSubdivisions(), std::vector<int> ({ 3, 4 }));
    // Beat 0.34375 lies 0.0104 from 1/3 but 0.094 from 0.25, so the thirds grid wins.
    EXPECT_DOUBLE_EQ (ruler.snapToGrid (48.0f), 1.0 / 3.0);

    // Equal errors: the smaller subdivision wins.
    three->setSubdivision (2);
    pattern->getTracks().front()->setSubdivision (6);
    EXPECT_EQ (ruler.getSubdivisions(), std::vector<int> ({ 2, 6 }));
    // Errors are compared in steps of each grid. At 2, beat 0.125 is 0.25 step from 0. At 6, it is
    // 0.75 step, 0.25 short of 1/6.
    EXPECT_DOUBLE_EQ (ruler.snapToGrid (30.5f), 0.0);             // beat 0.125: 0.25 step either way

    // Halves round away from zero.
    three->setSelected (false);
    pattern->getTracks().front()->setSubdivision (4);
    // At 4 the beat is exactly half a step, and it snaps up to one step, beat 0.25.
    EXPECT_DOUBLE_EQ (ruler.snapToGrid (30.5f), 0.25);            // beat 0.125 = half a step
}

TEST (CommonRuler, ClickSeeksInPatternAndSongMode)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    CommonRulerView ruler (document);
    ruler.setSize (600, 20);
    TestWindow window (ruler);

    document.resetRequested.store (false);
    // The click at x 48 snaps to beat 0.25, as in the snap test, and asks for a reset to start
    // there.
    window.click ({ 48.0f, 10.0f });
    EXPECT_TRUE (document.resetRequested.load());
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 0.25);

    // Song mode, the pattern not in the song: nothing.
    document.patternMode.store (false);
    // The flag is cleared again so that the song-mode click is judged on its own.
    document.resetRequested.store (false);
    window.click ({ 48.0f, 10.0f });
    EXPECT_FALSE (document.resetRequested.load());

    auto* first = document.addNewPattern();
    document.setCurrentPattern (pattern);
    document.getSong().insertInstance (0, document.findPatternSharedByUuid (first->getUuid()));
    document.getSong().insertInstance (1, pattern);

    window.click ({ 48.0f, 10.0f });
    EXPECT_TRUE (document.resetRequested.load());
    // The click's 0.25 is added to where the pattern's instance starts in the song, behind the
    // instance inserted at 0: 8 + 0.25.
    EXPECT_DOUBLE_EQ (document.startBeat.load(), 8.25);
}

TEST (CommonRuler, TicksAndBeatNumbers)
{
    TrevantDocument document;
    for (auto& track : document.getCurrentPattern()->getTracks())
        track->setSelected (false);

    CommonRulerView ruler (document);
    ruler.setSize (600, 20);
    TestWindow window (ruler);
    const auto image = TestWindow::snapshot (ruler);

    const StepGeometry steps (document, 4, 32);
    const int beat = steps.gridLineX (4) + 1;
    const int step = steps.gridLineX (5) + 1;

    // Beat ticks reach up to y 15; step ticks below start lower, so y 15 stays dark at a step
    // while y 18 is white.
    EXPECT_EQ (argbAt (image, beat, 15), 0xffffffffu);
    EXPECT_EQ (argbAt (image, beat, 19), 0xffffffffu);
    EXPECT_NE (argbAt (image, step, 15), 0xffffffffu);
    EXPECT_EQ (argbAt (image, step, 18), 0xffffffffu);
    // Background shading alternates per beat: steps 0–3 are beat 0 and steps 4–7 are beat 1.
    EXPECT_EQ (argbAt (image, (int) steps.stepToX (2) + 1, 5), 0xff1f1f1fu);   // beat 0: dark
    EXPECT_EQ (argbAt (image, (int) steps.stepToX (6) + 1, 5), 0xff292929u);   // beat 1: lighter

    // The beat number "2" is written around the tick of beat 1.
    int white = 0;
    for (int y = 2; y < 12; ++y)
        for (int x = beat - 5; x < beat + 5; ++x)
            white += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (white, 3);
}

TEST (PianoRollTimer, AutoScrollPutsTheCursorFiftyPixelsFromTheLeft)
{
    MainHarness h;
    h.document.zoom = 80.0f;
    h.main->updateScrollRange();
    h.document.autoScroll = true;
    h.document.playing.store (1);
    h.document.audiblePosition.store (5.0);

    h.roll->timerCallback();
    // 4 × 80 × 5 − 0.5 + 20 − 50 = 1569.5 puts beat 5 at x 50.
    EXPECT_NEAR (h.document.horizontalScroll, 4.0f * 80.0f * 5.0f - 0.5f + 20.0f - 50.0f, 1.0e-3f);
    EXPECT_NEAR (h.document.convertPosition (5.0f, false), 50.0f, 1.0e-3f);

    // Off, or stopped: the view stays.
    h.document.autoScroll = false;
    h.document.audiblePosition.store (1.0);
    h.roll->timerCallback();
    // With autoScroll off, the new position 1.0 is ignored and the scroll keeps 1569.5.
    EXPECT_NEAR (h.document.horizontalScroll, 1569.5f, 1.0e-3f);
    h.document.playing.store (0);
}

TEST (PianoRollTimer, EdgeScrollFollowsADragOutsideTheRoll)
{
    MainHarness h;
    h.document.zoom = 80.0f;
    h.main->updateScrollRange();
    h.document.editTool = PianoRoll::selectTool;

    const auto start = h.in (*h.roll, { 300.0f, 30.0f });
    const auto outside = h.in (*h.roll, { (float) h.roll->getWidth() + 30.0f, 30.0f });
    h.window->press (start);
    h.window->drag (outside);
    // The drag ends 30 px past the roll's right edge, with the rubber band still held.
    ASSERT_TRUE (h.roll->isRubberBandActive());

    const float before = h.document.horizontalScroll;
    for (int i = 0; i < 3; ++i)
        h.roll->timerCallback();
    // Each tick while the drag is outside moves the view 1 px, so three ticks move it 3 px.
    EXPECT_FLOAT_EQ (h.document.horizontalScroll, before + 3.0f);

    h.window->release (outside);
    EXPECT_FALSE (h.roll->isRubberBandActive());
    h.roll->timerCallback();
    EXPECT_FLOAT_EQ (h.document.horizontalScroll, before + 3.0f);
}

TEST (PianoRollTimer, FlashesEndOnTheRollsClock)
{
    RollHarness h;
    h.track->modulatorTouched (h.track->getModulators()[0]);   // stamped on the wall clock

    auto now = (juce::int64) Platform::currentTimeMillis();
    // The clock starts at the wall time, which matches the stamp set above. It reads now by
    // reference, so raising now moves the roll's clock.
    h.roll->clock = [&now] { return now; };
    h.roll->timerCallback();
    EXPECT_TRUE (h.track->isLaneFlashActive());

    // 2001 ms later the flash has ended.
    now += 2001;
    h.roll->timerCallback();
    EXPECT_FALSE (h.track->isLaneFlashActive());
}

// Every beat number is written whole, apart from its neighbours, at every zoom: the ink of each
// number is as wide as its digits and centred on its beat, the ellipsis of a cut number never
// shows, and no two numbers run into each other.
TEST (CommonRuler, BeatNumbersAreWholeAndApartAtEveryZoom)
{
    for (const float zoom : { 2.0f, 3.0f, 5.0f, 8.0f, 20.0f, 60.0f, 200.0f })
    {
        SCOPED_TRACE (zoom);
        // A fresh document for each zoom, so no scroll or zoom carries over.
        TrevantDocument document;
        document.getCurrentPattern()->setNumBeats (128);
        document.zoom = zoom;
        // Beats from 98 on at the left edge: numbers of three digits, and of two before them.
        document.horizontalScroll = 4.0f * zoom * 96.0f;

        CommonRulerView ruler (document);
        ruler.setSize (900, 20);
        TestWindow window (ruler);
        const auto image = TestWindow::snapshot (ruler);
        if (zoom == 2.0f || zoom == 20.0f)
            savePicture (ruler, "ruler-zoom-" + juce::String ((int) zoom));

        // Columns with ink above the ticks (which start 6 px above the bottom).
        std::vector<bool> ink ((size_t) image.getWidth(), false);
        // A column counts as ink if any pixel in rows 0–13 is brighter than 0.5.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < 14; ++y)
                ink[(size_t) x] = ink[(size_t) x] || image.getPixelAt (x, y).getBrightness() > 0.5f;

        // Runs of ink; a gap of 5 dark columns or more ends a number (digits sit closer).
        std::vector<juce::Range<int>> numbers;
        for (int x = 0, dark = 0; x < image.getWidth(); ++x)
        {
            if (! ink[(size_t) x])
            {
                ++dark;
                continue;
            }
            // A new run starts at the first ink column, or after 5 or more dark columns; a smaller
            // gap joins the run to the previous one.
            if (numbers.empty() || dark >= 5)
                numbers.push_back ({ x, x + 1 });
            else
                numbers.back().setEnd (x + 1);
            dark = 0;
        }

        ASSERT_GE (numbers.size(), 2u);
        // Text widths are measured with a default-constructed font. Each run may be 4 px narrower
        // or 2 px wider than that.
        const juce::Font font;
        int checked = 0;

        for (const auto& run : numbers)
        {
            // Numbers cut by the ruler's edges are not judged.
            if (run.getStart() <= 1 || run.getEnd() >= image.getWidth() - 1)
                continue;

            const float middle = (float) (run.getStart() + run.getEnd()) / 2.0f;
            // The run's middle, in roll coordinates, is turned into the nearest beat. The label is
            // beat + 1, as beat 1 carries "2" in the test above.
            const int beat = juce::roundToInt (document.convertPosition (middle - (float) ruler.getRollOffset(), true));
            const auto text = juce::String (beat + 1);
            // That beat is turned back into ruler pixels, so the run's middle can be held within
            // 2.5 px of it.
            const float beatX = document.convertPosition ((float) beat, false) + (float) ruler.getRollOffset();
            const float textWidth = font.getStringWidthFloat (text);

            EXPECT_NEAR (middle, beatX, 2.5f) << text;
            EXPECT_GE ((float) run.getLength(), textWidth - 4.0f) << text;
            EXPECT_LE ((float) run.getLength(), textWidth + 2.0f) << text;
            ++checked;
        }

        // At least one number per zoom lies clear of both edges and is judged, so the loop cannot
        // pass without checking anything.
        EXPECT_GE (checked, 1);
    }
}
