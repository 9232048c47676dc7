#include "RollTestSupport.h"

#include "chords/Scale.h"
#include "editors/CommonRulerView.h"
#include "editors/LevelView.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/RollColours.h"
#include "editors/pianoroll/ToolCursors.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "support/FirstRefresh.h"

using namespace RollTest;

namespace
{
// Colours match within a step of rounding per channel.
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) p.x, (int) p.y);
}


// A roll whose chain changes nothing: what is drawn is what was entered, unless a test writes
// the chain's results into a cell itself.
struct PaintHarness : RollHarness
{
    PaintHarness()
    {
        document.bypassAllMod.store (true);
        showRow (60);
    }

    juce::Image snapshot() { return TestWindow::snapshot (*roll); }

    // Writes the note and then what the chain is to have made of it.
    NoteEvent& put (int step, int noteNo, const NoteData& data)
    {
        track->setNote (step, noteNo, data, false);
        return *track->findNoteEvent (step, noteNo);
    }
};
}

TEST (PianoRollPaint, VelocityGradient)
{
    EXPECT_EQ (RollColours::velocityColour (0.5f).getARGB(), 0xff50d24cu);
    EXPECT_EQ (RollColours::velocityColour (0.0f).getARGB(), 0xff7274dcu);
    EXPECT_EQ (RollColours::velocityColour (0.75f).getARGB(), 0xffd19a48u);
    EXPECT_EQ (RollColours::velocityColour (1.0f).getARGB(), 0xffd86664u);
    EXPECT_EQ (RollColours::velocityColour (2.0f).getARGB(), 0xffd86664u);
    EXPECT_EQ (RollColours::velocityColour (std::nanf ("")).getARGB(), 0xff7274dcu);
    EXPECT_TRUE (near (RollColours::velocityColour (0.625f), juce::Colour (0x50, 0xd2, 0x4c).interpolatedWith (juce::Colour (0xd1, 0x9a, 0x48), 0.5f), 1));
}

TEST (PianoRollPaint, NotesInStepView)
{
    PaintHarness h;
    auto muted = note (0.5f);
    muted.muted = true;
    auto divided = note (0.5f, 120, true);
    divided.substepDiv = 4;
    h.put (4, 60, note (0.5f));
    h.put (5, 60, muted);
    h.put (6, 60, note (0.5f));
    h.put (2, 62, note (0.5f, 120, true));
    h.put (8, 60, divided);
    h.track->findNoteEvent (6, 60)->gated = true;   // as if the chain had silenced it

    const auto image = h.snapshot();
    savePicture (*h.roll, "roll-step-view");

    EXPECT_EQ (pixel (image, h.cell (4, 60)).getARGB(), 0xff50d24cu);
    EXPECT_EQ (pixel (image, h.cell (5, 60)).getARGB(), 0xff808080u);
    // Step 6 lies in a lighter beat column.
    EXPECT_TRUE (near (pixel (image, h.cell (6, 60)), RollColours::lightBeat.overlaidWith (juce::Colour (0x4050d24c))));

    // The selected note has a 3 px white frame inside its block.
    const auto selected = h.cell (2, 62);
    const StepGeometry geometry (h.document, 4, 32);
    const int left = (int) std::ceil (geometry.stepToX (2) + 1.0f);
    EXPECT_EQ (argbAt (image, left + 1, (int) selected.y), 0xffffffffu);
    EXPECT_EQ (pixel (image, selected).getARGB(), 0xff50d24cu);

    // Four sub-steps, each framed: white at the left edge of every quarter.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (argbAt (image, (int) std::ceil (geometry.stepToX (8 + j / 4.0)) + 1, (int) h.cell (8, 60).y), 0xffffffffu) << j;

    // Reading every cell in sight to paint it stores none.
    EXPECT_EQ (h.track->getNumStoredCells(), 5u);
}

TEST (PianoRollPaint, ShortenedAndLengthenedBarsInPianoRollView)
{
    PaintHarness h;
    h.track->stepView = false;

    h.put (1, 60, note (0.5f, 960));
    h.put (1, 64, note (0.5f, 480));
    // As if the chain had halved the one and doubled the other.
    h.track->findNoteEvent (1, 60)->modulatedDuration = 480;
    h.track->findNoteEvent (1, 64)->modulatedDuration = 960;

    const auto image = h.snapshot();
    savePicture (*h.roll, "roll-piano-roll-view");

    const StepGeometry geometry (h.document, 4, 32);
    const float x = geometry.stepToX (1) + 1.0f;     // the bar's left edge
    const int y = (int) h.cell (1, 60).y;
    const auto green = juce::Colour (0xff50d24c);

    // 78 px long: the entered 80 px less the two insets; the right 40 px lighter.
    EXPECT_EQ (argbAt (image, (int) x + 10, y), green.getARGB());
    EXPECT_EQ (argbAt (image, (int) x + 45, y), green.brighter (0.3f).getARGB());
    EXPECT_EQ (argbAt (image, (int) x + 76, y), green.brighter (0.3f).getARGB());
    EXPECT_NE (argbAt (image, (int) x + 80, y), green.brighter (0.3f).getARGB());

    const int y64 = (int) h.cell (1, 64).y;
    EXPECT_EQ (argbAt (image, (int) x + 20, y64), green.getARGB());
    EXPECT_EQ (argbAt (image, (int) x + 60, y64), green.darker (0.3f).getARGB());
}

TEST (PianoRollPaint, GridKeysAndScaleShading)
{
    PaintHarness h;
    const auto* scale = ScaleMananger::getInstance().findScale (ScaleMananger::getInstance().scales.front().name);
    h.track->lockScale (0, *scale, false);
    ASSERT_FALSE (h.track->isInLockedScale (61));
    ASSERT_TRUE (h.track->isInLockedScale (60));

    const auto image = h.snapshot();
    savePicture (*h.roll, "roll-grid");

    const StepGeometry geometry (h.document, 4, 32);
    EXPECT_EQ (pixel (image, h.cell (1, 60)).getARGB(), 0xff1f1f1fu);
    EXPECT_EQ (pixel (image, h.cell (4, 60)).getARGB(), 0xff292929u);
    EXPECT_EQ (pixel (image, h.cell (4, 61)).getARGB(), 0xff050505u);
    EXPECT_EQ (argbAt (image, geometry.gridLineX (1), (int) h.cell (1, 60).y), 0xff3d3d3du);

    // Keys: C4 white, C#4 black, outside the labels.
    EXPECT_EQ (argbAt (image, 1, (int) h.cell (0, 60).y - 8), 0xffdfdfdfu);
    EXPECT_EQ (argbAt (image, 1, (int) h.cell (0, 61).y - 8), 0xffa4a4a4u);

    h.move (h.cell (3, 60));
    const auto hovered = h.snapshot();
    EXPECT_EQ (argbAt (hovered, 1, (int) h.cell (0, 60).y - 8), 0xff9f9f9fu);
    h.window->leave();
}

TEST (PianoRollPaint, CompactRowsLabelEveryOctave)
{
    PaintHarness h;
    h.track->verticalZoom = 0.25;
    h.roll->centreVertically();
    h.showRow (48);

    const auto image = h.snapshot();
    savePicture (*h.roll, "roll-compact");

    const auto darkPixelsInRow = [&image, &h] (int noteNo)
    {
        const int top = (int) std::ceil (h.roll->getRowTop (h.roll->noteNumberToRow (noteNo)));
        int dark = 0;
        for (int y = top; y < top + 5; ++y)
            for (int x = 0; x < 20; ++x)
                dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        return dark;
    };

    // C2 carries a label (which reaches up into the rows above it); rows well away from it
    // carry none.
    EXPECT_GT (darkPixelsInRow (48), 0);
    EXPECT_EQ (darkPixelsInRow (46), 0);
    EXPECT_EQ (darkPixelsInRow (53), 0);
    EXPECT_EQ (darkPixelsInRow (55), 0);
}

TEST (PianoRollPaint, RulerTickRollGridLineAndLaneStripeShareAColumn)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.setSize (1200, 500);
    TestWindow window (main);

    waitForRows (main);
    auto* panel = main.getPatternView().getTrackPanel (0);
    ASSERT_NE (panel, nullptr);
    auto& roll = panel->getPianoRoll();
    roll.setBounds (roll.getX(), 5, roll.getWidth(), 40);

    LevelView lane (document, document.getCurrentPattern(), panel->getTrack(), roll, LevelView::noteVelocity);
    panel->addAndMakeVisible (lane);
    lane.setBounds (roll.getX(), 50, roll.getWidth(), 51);

    document.horizontalScroll = 7.25f;
    main.repaint();
    const auto image = TestWindow::snapshot (main);
    savePicture (main, "main-ruler-roll-lane");

    const auto& ruler = main.getRulerView();
    const StepGeometry geometry (document, 4, panel->getTrack()->getNumSteps());
    const int rollX = main.getLocalPoint (&roll, juce::Point<int>()).x;
    const int laneX = main.getLocalPoint (&lane, juce::Point<int>()).x;
    const int rulerX = main.getLocalPoint (&ruler, juce::Point<int>()).x;
    EXPECT_EQ (ruler.getRollOffset(), rollX - rulerX);

    for (int step : { 4, 5, 8 })
    {
        SCOPED_TRACE (step);
        const int x = rollX + geometry.gridLineX (step);
        const int rollY = main.getLocalPoint (&roll, juce::Point<int> (0, 20)).y;
        const int laneY = main.getLocalPoint (&lane, juce::Point<int> (0, 25)).y;
        const int rulerY = main.getLocalPoint (&ruler, juce::Point<int> (0, ruler.getHeight() - 1)).y;

        EXPECT_EQ (argbAt (image, x, rollY), 0xff3d3d3du);
        EXPECT_EQ (argbAt (image, laneX - rollX + x, laneY), 0xff3d3d3du);
        EXPECT_EQ (argbAt (image, x, rulerY), 0xffffffffu);
        EXPECT_NE (argbAt (image, x + 1, rulerY), 0xffffffffu);
    }

    panel->removeChildComponent (&lane);
}

TEST (PianoRollPaint, CornerControlsFollowTheHeight)
{
    PaintHarness h;
    const std::pair<int, std::array<bool, 2>> cases[] { { 98, { true, true } }, { 70, { true, false } }, { 50, { false, false } } };

    for (const auto& [height, shown] : cases)
    {
        SCOPED_TRACE (height);
        h.roll->setSize (420, height);
        EXPECT_EQ (h.roll->getLanesButton().getBounds(), juce::Rectangle<int> (400, height - 20, 20, 20));
        EXPECT_EQ (! h.roll->getViewSelector().getBounds().isEmpty(), shown[0]);
        EXPECT_EQ (! h.roll->getFoldToggle().getBounds().isEmpty(), shown[1]);
    }

    h.roll->setSize (420, 98);
    EXPECT_EQ (h.roll->getViewSelector().getBounds(), juce::Rectangle<int> (400, 0, 20, 40));
    EXPECT_EQ (h.roll->getFoldToggle().getBounds(), juce::Rectangle<int> (400, 42, 20, 20));
    EXPECT_EQ (h.roll->getFoldToggle().getTooltip(), "Fold MIDI notes");
}

TEST (PianoRollPaint, ViewSelectorChoosesTheViewWithoutAnUndoStep)
{
    PaintHarness h;
    h.roll->setSize (420, 98);
    h.document.getActionManager().clear();

    h.click ({ 410.0f, 30.0f });
    EXPECT_FALSE (h.track->stepView);
    EXPECT_TRUE (h.document.isModified());

    h.click ({ 410.0f, 30.0f });   // the lit cell again: still lit, still piano-roll view
    EXPECT_FALSE (h.track->stepView);
    EXPECT_EQ (h.roll->getViewSelector().getSelectedIndex(), 1);

    h.click ({ 410.0f, 10.0f });
    EXPECT_TRUE (h.track->stepView);
    EXPECT_EQ (h.undoCount(), 0);
}

TEST (PianoRollPaint, SubStepsInPianoRollViewDrawAnOutlineAndTheirParts)
{
    PaintHarness h;
    h.track->stepView = false;
    auto divided = note (0.5f, 960);
    divided.substepDiv = 3;
    h.put (1, 60, divided);                                   // parts divide the step
    divided.ssDivMethod = true;
    h.put (1, 64, divided);                                   // parts divide the note
    h.track->findNoteEvent (1, 64)->modulatedDuration = 480;    // the chain halved it

    const auto image = h.snapshot();
    savePicture (*h.roll, "roll-sub-steps");

    const StepGeometry geometry (h.document, 4, 32);
    const int x = (int) std::ceil (geometry.stepToX (1) + 1.0f);   // the bar's first whole pixel
    const auto green = juce::Colour (0xff50d24c);
    const auto row = [&h] (int noteNo) { return (int) h.cell (1, noteNo).y; };

    // Divided step: three parts in the first step, then only the outline to the note's end.
    EXPECT_EQ (argbAt (image, x + 1, row (60)), green.getARGB());
    EXPECT_NE (argbAt (image, x + 40, row (60)), green.getARGB());
    // The 1 px outline straddles two pixel rows at the bar's top edge.
    const int top = (int) (h.roll->getRowTop (h.roll->noteNumberToRow (60)) - 0.5f + 1.0f);
    EXPECT_GT (image.getPixelAt (x + 40, top).getGreen(), 0x60);

    // Divided note: parts across its (halved) length, the cut-off part dashed.
    EXPECT_EQ (argbAt (image, x + 1, row (64)), green.getARGB());
    EXPECT_EQ (argbAt (image, x + 14, row (64)), green.getARGB());   // second of three parts of 40 px
    EXPECT_NE (argbAt (image, x + 60, row (64)), green.getARGB());
}

TEST (PianoRollPaint, FoldShowsOnlyTheNotesInUseCentred)
{
    PaintHarness h;
    h.roll->setSize (420, 98);
    for (int n : { 36, 38, 42 })
        h.put (n % 5, n, note());
    h.document.getActionManager().clear();

    h.click ({ 410.0f, 50.0f });
    EXPECT_TRUE (h.track->foldMidiNote);
    EXPECT_TRUE (h.roll->getFoldToggle().getToggleState());
    EXPECT_TRUE (h.document.isModified());
    EXPECT_EQ (h.undoCount(), 0);
    ASSERT_EQ (h.roll->getNumRows(), 3);
    EXPECT_EQ (h.roll->rowToNoteNumber (0), 36);
    EXPECT_EQ (h.roll->rowToNoteNumber (1), 38);
    EXPECT_EQ (h.roll->rowToNoteNumber (2), 42);
    // Three rows of 20 px fit: no scrolling, the middle row in the middle.
    EXPECT_FLOAT_EQ (h.roll->getVerticalScroll(), 0.0f);
    savePicture (*h.roll, "roll-folded");

    h.click ({ 410.0f, 50.0f });
    EXPECT_FALSE (h.track->foldMidiNote);
    EXPECT_EQ (h.roll->getNumRows(), 128);
}

TEST (PianoRollPaint, AnEmptyTrackCentresOnTheCentreNote)
{
    PaintHarness h;
    h.track->setNoteRange (48, 72);
    h.document.centreNoteNo = 60;

    // A roll opened on the track centres when it first gets its size, on a row edge.
    PianoRoll opened (h.document, h.pattern, h.track);
    opened.setSize (420, 98);

    const float rowTop = opened.getRowTop (opened.noteNumberToRow (60));
    EXPECT_NEAR (rowTop + opened.getRowHeight() / 2.0f, 49.0f, opened.getRowHeight() / 2.0f);
    EXPECT_FLOAT_EQ (std::fmod (rowTop, opened.getRowHeight()), 0.0f);
}

TEST (PianoRollPaint, LanesButtonPointsDownOrUp)
{
    PaintHarness h;
    h.roll->setSize (420, 98);
    auto& button = h.roll->getLanesButton();

    const auto tipPixels = [&button]
    {
        const auto image = TestWindow::snapshot (button);
        // A triangle of radius 4.8 around the middle of the 20 px cell is wide at its base: near
        // the top when it points down, near the bottom when it points up.
        return std::pair { image.getPixelAt (7, 11).getBrightness(), image.getPixelAt (7, 8).getBrightness() };
    };

    auto [low, high] = tipPixels();
    EXPECT_LT (low, 0.3f);      // pointing down while the lanes are hidden
    EXPECT_GT (high, 0.5f);

    button.setCellState (0, 0, 1, false);
    std::tie (low, high) = tipPixels();
    EXPECT_GT (low, 0.4f);
    EXPECT_LT (high, 0.3f);
}

TEST (PianoRollPaint, ToolCursors)
{
    const auto pencil = ToolCursors::makePencilImage();
    const auto eraser = ToolCursors::makeEraserImage();
    EXPECT_EQ (pencil.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (eraser.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_GT (pencil.getPixelAt (1, 22).getAlpha(), 0);      // the tip, at the hot spot
    EXPECT_GT (pencil.getPixelAt (21, 2).getAlpha(), 0);      // the other end, top right
    EXPECT_EQ (pencil.getPixelAt (22, 22).getAlpha(), 0);
    EXPECT_GT (eraser.getPixelAt (12, 22).getAlpha(), 0);     // the middle of the base
    EXPECT_EQ (eraser.getPixelAt (1, 1).getAlpha(), 0);

    const auto copy = ToolCursors::makeCopyImage();
    EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_GT (copy.getPixelAt (1, 1).getAlpha(), 0);         // the arrow's tip, at the hot spot
    EXPECT_GT (copy.getPixelAt (18, 18).getAlpha(), 0);       // the plus

    PaintHarness h;
    h.document.editTool = PianoRoll::editTool;
    h.move (h.cell (5, 60));
    ASSERT_NE (editToolCursor, nullptr);
    EXPECT_TRUE (h.roll->getMouseCursor() == *editToolCursor);

    h.document.editTool = PianoRoll::eraseTool;
    h.move (h.cell (6, 60));
    EXPECT_TRUE (h.roll->getMouseCursor() == *eraseToolCursor);

    h.track->stepView = false;
    h.track->setNote (2, 60, note (0.5f, 240), false);
    h.document.editTool = PianoRoll::selectTool;
    h.move (h.at (2.97, 60));
    EXPECT_TRUE (h.roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}
