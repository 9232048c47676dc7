/*
 * Tests the value lane under the piano roll, whose mode picks what it edits: note velocity, note
 * probability or a velocity offset per sub-step. LaneHarness puts the roll (100 px high) and the
 * lane below it into one window, starts from a track without notes and an empty undo history. Its
 * `at` turns a step position and a value into a window point through StepGeometry and the lane's
 * valueToY. Each test presses, drags and releases at such points, then reads the note event
 * through `current` and counts undo steps. The numbers come from the lane mapping: a 110 px lane
 * leaves a 100 px value range, so 10 px is 0.1.
 */
#include "RollTestSupport.h"

#include "editors/LevelView.h"
#include "editors/pianoroll/RollColours.h"

using namespace RollTest;

namespace
{
// A lane under a roll, both in one window: the roll on top, the lane 110 px high below it.
class LaneHarness
{
public:
    // The roll takes the top 100 px and the lane laneHeight px under it. The holder is sized to
    // fit both, and every y in the lane is offset by 100.
    explicit LaneHarness (int mode, int laneHeight = 110)
    {
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        // Leaves the track without notes; ClearAndClearAll's first clearAll depends on this to
        // record nothing.
        track->clearSteps (0, -1);

        roll = std::make_unique<PianoRoll> (document, pattern, track);
        lane = std::make_unique<LevelView> (document, pattern, track, *roll, mode);
        holder.addAndMakeVisible (*roll);
        holder.addAndMakeVisible (*lane);
        holder.setSize (420, 100 + laneHeight);
        roll->setBounds (0, 0, 420, 100);
        lane->setBounds (0, 100, 420, laneHeight);
        window = std::make_unique<TestWindow> (holder);
        // Building the views and clearing steps may leave actions behind; clearing the history
        // makes every undoCount in the tests start at 0.
        document.getActionManager().clear();
    }

    // Teardown goes window, lane, roll: the window is closed before the components it shows, and
    // the lane was built with a reference to the roll, so it goes before the roll.
    ~LaneHarness()
    {
        window.reset();
        lane.reset();
        roll.reset();
    }

    // A point over a step of the lane at a value, in the window.
    juce::Point<float> at (double stepPosition, float value) const
    {
        // x comes from the same step geometry the lane draws with. The +0.5 px keeps a
        // whole-number position off a step's left edge. y adds the roll's 100 px above the lane.
        const StepGeometry geometry (document, track->getSubdiv(), track->getNumSteps());
        return { geometry.stepToX (stepPosition) + 0.5f, 100.0f + lane->valueToY (value) };
    }

    void press (juce::Point<float> p) { window->press (p); }
    void drag (juce::Point<float> p) { window->drag (p); }
    void release (juce::Point<float> p) { window->release (p); }

    // Reads the pattern's first track again instead of the held pointer, which stays on the old
    // object if an action replaces the track.
    Track& current() const { return *pattern->getTracks().front(); }
    int undoCount() { return document.getActionManager().getNumActions(); }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    juce::Component holder;
    std::unique_ptr<PianoRoll> roll;
    std::unique_ptr<LevelView> lane;
    std::unique_ptr<TestWindow> window;
};
}

TEST (LevelView, ValueHeights)
{
    LaneHarness velocity (LevelView::noteVelocity, 51);
    EXPECT_FLOAT_EQ (velocity.lane->valueToY (1.0f), 5.0f);
    EXPECT_FLOAT_EQ (velocity.lane->valueToY (0.0f), 46.0f);
    EXPECT_FLOAT_EQ (velocity.lane->yToValue (25.5f), 0.5f);

    LaneHarness offset (LevelView::velocityOffset, 51);
    EXPECT_FLOAT_EQ (offset.lane->valueToY (0.0f), 25.5f);
    EXPECT_FLOAT_EQ (offset.lane->valueToY (-1.0f), 46.0f);
    EXPECT_FLOAT_EQ (offset.lane->yToValue (5.0f), 1.0f);
}

TEST (LevelView, EditToolDrawsAndClamps)
{
    struct Case
    {
        int mode;
        float y;                // lane y, outside the lane on purpose
        float expected;
    };

    // Dragging to 30 px above or 40 px below the 110 px lane must clamp: velocity and probability
    // to 0..1, the offset to -1..1.
    const Case cases[] {
        { LevelView::noteVelocity, -30.0f, 1.0f },
        { LevelView::noteVelocity, 140.0f, 0.0f },
        { LevelView::noteProbability, -30.0f, 1.0f },
        { LevelView::noteProbability, 140.0f, 0.0f },
        { LevelView::velocityOffset, -30.0f, 1.0f },
        { LevelView::velocityOffset, 140.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " at " + juce::String (c.y));
        LaneHarness h (c.mode);
        // Velocity and probability both start at 0.5, so the press at value 0.5 starts from the
        // note's own value in every mode.
        auto data = note (0.5f);
        data.probability = 0.5f;
        h.track->setNote (2, 60, data, false);
        h.document.editTool = PianoRoll::editTool;
        h.document.getActionManager().clear();

        // The press falls in step 2 at value 0.5; the whole drag must record exactly one undo
        // step.
        const auto p = h.at (2.2, 0.5f);
        const auto outside = p.withY (100.0f + c.y);
        h.press (p);
        h.drag (outside);
        h.release (outside);

        const auto& cell = h.current().getNoteEvent (2, 60);
        // The offset mode is checked on sub-step 0, the entry deltaVelRelAdditive[0].
        const float value = c.mode == LevelView::noteVelocity ? cell.velocity
                          : c.mode == LevelView::noteProbability ? cell.probability
                                                                 : cell.deltaVelRelAdditive[0];
        EXPECT_FLOAT_EQ (value, c.expected);
        EXPECT_EQ (h.undoCount(), 1);
    }
}

// Two unselected notes share step 2. A 10 px drag up in the 110 px lane adds 0.1, but only to note
// 60, the lower one: 0.5 becomes 0.6 and note 64 keeps 0.5.
TEST (LevelView, SelectDragRaisesTheLowestNoteOrEverySelectedOne)
{
    LaneHarness h (LevelView::noteVelocity);
    h.track->setNote (2, 60, note (0.5f), false);
    h.track->setNote (2, 64, note (0.5f), false);

    const auto p = h.at (2.5, 0.5f);
    h.press (p);
    h.drag (p + juce::Point<float> (0, -10));
    h.release (p + juce::Point<float> (0, -10));

    EXPECT_NEAR (h.current().getNoteEvent (2, 60).velocity, 0.6f, 1.0e-5);
    EXPECT_FLOAT_EQ (h.current().getNoteEvent (2, 64).velocity, 0.5f);
    EXPECT_EQ (h.undoCount(), 1);

    // Two selected notes on different steps move together, from either step.
    LaneHarness s (LevelView::noteProbability);
    // Both notes are selected (the third note() argument). Dragging step 5's bar up 20 px adds 0.2
    // to each: 0.25 gives 0.45, and step 1's 1.0 stays clamped at 1.0.
    s.track->setNote (1, 60, note (0.5f, 120, true), false);
    s.track->setNote (5, 62, note (0.5f, 120, true), false);
    s.track->setNoteProbability (5, 62, 0.25f);
    // setNoteProbability may record an action; clearing the history keeps the count at one for the
    // drag.
    s.document.getActionManager().clear();

    const auto q = s.at (5.5, 0.25f);
    s.press (q);
    s.drag (q + juce::Point<float> (0, -20));
    s.release (q + juce::Point<float> (0, -20));

    EXPECT_NEAR (s.current().getNoteEvent (1, 60).probability, 1.0f, 1.0e-5);   // 1.0 + 0.2, clamped
    EXPECT_NEAR (s.current().getNoteEvent (5, 62).probability, 0.45f, 1.0e-5);
    EXPECT_EQ (s.undoCount(), 1);
}

// In the velocity lane, erasing removes the note. In the offset lane it keeps the note and resets
// the offset under the press to 0.
TEST (LevelView, EraseRemovesOrResets)
{
    LaneHarness velocity (LevelView::noteVelocity);
    velocity.track->setNote (3, 60, note(), false);
    velocity.document.editTool = PianoRoll::eraseTool;
    velocity.press (velocity.at (3.5, 0.5f));
    velocity.release (velocity.at (3.5, 0.5f));
    EXPECT_FALSE (velocity.current().getNoteEvent (3, 60).present);
    EXPECT_EQ (velocity.undoCount(), 1);

    LaneHarness offset (LevelView::velocityOffset);
    auto data = note();
    data.deltaVelRelAdditive[0] = 0.5f;
    offset.track->setNote (3, 60, data, false);
    offset.document.editTool = PianoRoll::eraseTool;
    offset.press (offset.at (3.2, 0.5f));
    offset.release (offset.at (3.2, 0.5f));
    EXPECT_TRUE (offset.current().getNoteEvent (3, 60).present);
    EXPECT_FLOAT_EQ (offset.current().getNoteEvent (3, 60).deltaVelRelAdditive[0], 0.0f);
}

TEST (LevelView, PressesOutsideTheStepsOrOnNothingLeaveNoStep)
{
    LaneHarness h (LevelView::noteVelocity);
    h.track->setNote (0, 60, note(), false);
    h.document.editTool = PianoRoll::editTool;

    // x 12 lies in the labels' column, left of step 0; step 6 holds no note. Neither press may
    // change a value, record a step or leave autoScroll on.
    const float y = 100.0f + h.lane->valueToY (0.9f);
    h.press ({ 12.0f, y });     // under the labels: left of step 0
    h.release ({ 12.0f, y });
    h.press (h.at (6.5, 0.9f));  // a step without notes
    h.release (h.at (6.5, 0.9f));

    EXPECT_FLOAT_EQ (h.current().getNoteEvent (0, 60).velocity, 0.5f);
    EXPECT_EQ (h.undoCount(), 0);
    EXPECT_FALSE (h.document.autoScroll);
}

TEST (LevelView, ClearAndClearAll)
{
    LaneHarness h (LevelView::noteProbability);
    // The lane's menu has two items here.
    EXPECT_EQ (h.lane->createMenu (0.0).getNumItems(), 2);

    h.lane->clearAll();   // an empty track: nothing to record
    EXPECT_EQ (h.undoCount(), 0);

    h.track->setNote (1, 60, note(), false);
    h.track->setNote (4, 60, note(), false);
    h.track->setNoteProbability (1, 60, 0.2f);
    h.track->setNoteProbability (4, 60, 0.3f);
    h.document.getActionManager().clear();

    // clearStep (1.5) resets only step 1's probability to 1.0. The later clearAll resets the rest;
    // each call records one undo step.
    h.lane->clearStep (1.5);
    EXPECT_FLOAT_EQ (h.current().getNoteEvent (1, 60).probability, 1.0f);
    EXPECT_FLOAT_EQ (h.current().getNoteEvent (4, 60).probability, 0.3f);
    EXPECT_EQ (h.undoCount(), 1);

    h.lane->clearAll();
    EXPECT_FLOAT_EQ (h.current().getNoteEvent (4, 60).probability, 1.0f);
    EXPECT_EQ (h.undoCount(), 2);

    LaneHarness offsets (LevelView::velocityOffset);
    auto data = note();
    data.substepDiv = 4;
    data.deltaVelRelAdditive[2] = 0.5f;
    data.deltaVelRelAdditive[3] = -0.5f;
    offsets.track->setNote (2, 60, data, false);
    // With four sub-steps, 2.6 lies 0.6 into step 2, inside 0.5..0.75, which is sub-step index 2;
    // index 3 keeps its -0.5.
    offsets.lane->clearStep (2.6);     // the third quarter of the step
    EXPECT_FLOAT_EQ (offsets.current().getNoteEvent (2, 60).deltaVelRelAdditive[2], 0.0f);
    EXPECT_FLOAT_EQ (offsets.current().getNoteEvent (2, 60).deltaVelRelAdditive[3], -0.5f);
}

TEST (LevelView, RightClickInTheVelocityLaneShowsNoMenu)
{
    LaneHarness h (LevelView::noteVelocity);
    h.track->setNote (2, 60, note(), false);
    h.window->rightClick (h.at (2.5, 0.5f));
    TestWindow::pump (50);
    // dismissAllActiveMenus returns whether it closed any menu, so false means the right-click
    // opened none.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);
}

TEST (LevelView, PaintsBarsCapsAndOutlines)
{
    LaneHarness h (LevelView::velocityOffset, 110);
    // A selected note at step 3 with all four sub-step offsets at +0.5, and a muted note at step 1
    // with -0.5 at sub-step 0, so up and down bars and both colourings are drawn.
    auto data = note (0.5f, 120, true);
    data.substepDiv = 4;
    data.deltaVelRelAdditive[0] = 0.5f;
    data.deltaVelRelAdditive[1] = 0.5f;
    data.deltaVelRelAdditive[2] = 0.5f;
    data.deltaVelRelAdditive[3] = 0.5f;
    h.track->setNote (3, 60, data, false);
    auto muted = note (0.5f);
    muted.muted = true;
    muted.deltaVelRelAdditive[0] = -0.5f;
    h.track->setNote (1, 60, muted, false);
    h.document.zoom = 80.0f;   // quarters of a step wide enough to look inside

    const auto image = TestWindow::snapshot (*h.lane);
    savePicture (h.holder, "lane-velocity-offset");
    // Built with the subdivision and step count the test expects the track to have, to find the
    // same x positions the lane paints at.
    const StepGeometry geometry (h.document, 4, 32);

    // Four bars, each a quarter of the step less 2 px: bar colour in the middle of the third,
    // inside its white frame.
    const float third = geometry.stepToX (3.5) + 1.0f + 9.0f;
    EXPECT_EQ (image.getPixelAt ((int) geometry.stepToX (3.5) + 2, (int) h.lane->valueToY (0.25f)).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt ((int) third, (int) h.lane->valueToY (0.25f)).getARGB(), RollColours::laneBar.getARGB());
    // The 1 px gap between quarters shows no bar.
    EXPECT_NE (image.getPixelAt ((int) geometry.stepToX (3.75), (int) h.lane->valueToY (0.25f)).getARGB(),
               RollColours::laneBar.getARGB());

    // The muted note: grey bar going down, darker grey cap.
    const float mutedX = geometry.stepToX (1.5f);
    EXPECT_EQ (image.getPixelAt ((int) mutedX, (int) h.lane->valueToY (-0.25f)).getARGB(), 0xff808080u);
    EXPECT_EQ (image.getPixelAt ((int) mutedX, (int) h.lane->valueToY (-0.5f)).getARGB(), 0xff5b5b5bu);

    // The labels' column stays plain behind its texts.
    EXPECT_EQ (image.getPixelAt (1, h.lane->getHeight() - 2).getARGB(), 0xff1f1f1fu);
}

TEST (LevelView, WheelGoesToThePianoRoll)
{
    LaneHarness h (LevelView::noteVelocity);
    juce::ScrollBar bar (false);
    // The roll is given this bar, its view starting at 100, and the document's horizontal scroll
    // is set to match.
    bar.setRangeLimits (0.0, 10000.0);
    bar.setCurrentRange (100.0, 400.0);
    h.document.horizontalScroll = 100.0f;
    h.roll->setHorizontalScrollBar (&bar);

    const float before = h.roll->getVerticalScroll();
    h.window->move (h.at (9.0, 0.5f));    // the pointer comes over the lane first
    h.window->wheel (h.at (9.0, 0.5f), 0.2f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));

    EXPECT_FLOAT_EQ (h.roll->getVerticalScroll(), before);          // no vertical handling from a lane
    // A Shift wheel move of 0.2 over the lane scrolls the roll 0.2 × 100 = 20 px back, from 100 to
    // 80; the vertical scroll stays put.
    EXPECT_NEAR (bar.getCurrentRangeStart(), 80.0, 1.0e-3);       // Shift: 100 px per wheel unit
    EXPECT_FALSE (h.document.autoScroll);
    // The bar is destroyed before the harness, so the roll is detached from it while it still
    // exists.
    h.roll->setHorizontalScrollBar (nullptr);
}
