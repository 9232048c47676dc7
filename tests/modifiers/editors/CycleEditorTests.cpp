/*
 * Tests the cycle editor of ArbitralDrawModulator. It covers the three section headers and
 * canvases and how one expands, the canvas Geometry that maps pixels to steps and values, and the
 * mouse gestures on a canvas: clicks and strokes that set values, shift-drags that nudge one
 * value, and drags of the loop-end marker in the top strip. Each gesture goes through a TestWindow
 * in editor coordinates. Results are checked against the modifier's curve, the count of undo
 * records, undo and redo of the modifier's XML, and the track's cycle markers and lane flash.
 * Painting is checked by sampling colours from canvas snapshots.
 */
#include "EditorTestSupport.h"

#include "modifiers/editors/cycle/CycleEditor.h"
#include "modifiers/editors/cycle/PencilCursor.h"

using namespace EditorTest;

namespace
{
using CycleEditor = ArbitralDrawModulator::ArbitralDrawModulatorEditor;
using Canvas = ArbitralDrawModulator::ModComp;
using CurveType = ArbitralDrawModulator::CurveType;

class CycleEditing : public EditorFixture
{
protected:
    // Each test gets a new editor for the fixture's cycle modifier and a window showing it.
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = makeEditor<CycleEditor> (cycle);
        window = std::make_unique<TestWindow> (*editor);
    }

    void TearDown() override
    {
        // The window refers to the editor, so it is destroyed first.
        window.reset();
        editor.reset();
    }

    ArbitralDrawModulator& cycleModifier() { return modifier<ArbitralDrawModulator> (cycle); }
    // Returns the curve by value, so callers read it again after each gesture.
    ArbitralDrawModulator::Curve curve (CurveType type = CurveType::velocity) { return cycleModifier().getCurve (type); }

    Canvas& canvas (int section = 0) { return editor->getCanvas (section); }

    // A point of the canvas in window coordinates.
    juce::Point<float> at (float x, float y, int section = 0)
    {
        // Converts from the canvas's coordinates into the editor's, the space the window's mouse
        // calls use.
        return editor->getLocalPoint (&canvas (section), juce::Point<float> (x, y));
    }

    // The centre of a step of the canvas at a value.
    juce::Point<float> stepAt (int step, double value, int section = 0)
    {
        const auto g = canvas (section).getGeometry();
        // With the 16-step, 80 px geometry, step 3 at value 0.5 is x = 3.5 x 23.75 = 83.125 and y
        // = 46 - 0.5 x 34 = 29 in canvas coordinates.
        return at (((float) step + 0.5f) * g.stepWidth, g.yOf (value), section);
    }

    void setVelocityValues (std::initializer_list<std::pair<int, double>> values)
    {
        auto c = curve();
        for (auto& [step, value] : values)
            c.values[(size_t) step] = value;
        // Entries go into the copy, the whole curve is set back, and updateValues brings the
        // modifier's derived values up to date as a drawn edit would.
        cycleModifier().setCurve (CurveType::velocity, c);
        cycleModifier().updateValues();
    }

    // Held by the fixture so every test reaches the same editor and window.
    std::unique_ptr<CycleEditor> editor;
    std::unique_ptr<TestWindow> window;
};

// Whether a white text pixel lies inside the rectangle.
bool hasWhiteIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Both loops clip the rectangle to the image, so a text area partly off the canvas reads no
    // pixel outside it.
    for (int y = juce::jmax (0, area.getY()); y < juce::jmin (image.getHeight(), area.getBottom()); ++y)
        for (int x = juce::jmax (0, area.getX()); x < juce::jmin (image.getWidth(), area.getRight()); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                return true;
    return false;
}

TEST_F (CycleEditing, ThreeEqualSectionsOrOneExpanded)
{
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 341);
    EXPECT_FALSE (editor->getIntensityKnob().isVisible());

    auto expectSection = [this] (int section, int top, int sectionHeight, int canvasHeight)
    {
        EXPECT_EQ (editor->getHeader (section).getBounds(), juce::Rectangle<int> (10, top, 380, 22)) << section;
        EXPECT_EQ (canvas (section).getBounds(), juce::Rectangle<int> (10, top + 22, 380, canvasHeight)) << section;
        juce::ignoreUnused (sectionHeight);
    };

    // Collapsed sections start 107 px apart: a 22 px header, an 80 px canvas and a 5 px gap.
    expectSection (0, 10, 107, 80);
    expectSection (1, 117, 107, 80);
    expectSection (2, 224, 107, 80);
    EXPECT_EQ (editor->getHeader (1).getButtonText(), "Timing");
    EXPECT_EQ (editor->getHeader (2).getTooltip(), "Click to switch expand/shrink");

    window->click (centreIn (*editor, editor->getHeader (1)));
    EXPECT_EQ (editor->getExpandedSection(), 1);
    EXPECT_EQ (editor->getHeader (0).getBounds(), juce::Rectangle<int> (10, 10, 380, 22));
    EXPECT_EQ (canvas (0).getHeight(), 0);
    // Expanding section 1 gives its canvas 250 px and shrinks the other canvases to 0. Section 2's
    // header follows at 32 + 22 + 250 + 5 = 309, and 309 + 22 = 331 leaves a 10 px margin at the
    // bottom.
    expectSection (1, 32, 277, 250);
    EXPECT_EQ (editor->getHeader (2).getY(), 309);
    EXPECT_EQ (canvas (2).getHeight(), 0);

    window->click (centreIn (*editor, editor->getHeader (2)));
    EXPECT_EQ (editor->getExpandedSection(), 2);
    // A click on the expanded header collapses it again; -1 means no section is expanded.
    window->click (centreIn (*editor, editor->getHeader (2)));
    EXPECT_EQ (editor->getExpandedSection(), -1);
    expectSection (2, 224, 107, 80);

    // Expanding and shrinking are views: no undo step, no modified mark.
    EXPECT_EQ (records(), 0);
    EXPECT_FALSE (document.isModified());

    // Tiny sizes leave empty canvases, never negative ones.
    editor->setSize (30, 40);
    for (int s = 0; s < 3; ++s)
        EXPECT_GE (canvas (s).getHeight(), 0);
}

TEST_F (CycleEditing, CanvasGeometryMatchesItsHeight)
{
    const Canvas::Geometry g (380, 80, 16);
    // The top 12 px are the marker strip. The drawing area is 80 - 12 = 68 px, with its centre
    // line at 12 + 34 = 46 and a half-height of 34. Each step is 380 / 16 = 23.75 px wide.
    EXPECT_EQ (g.strip, 12);
    EXPECT_EQ (g.centre, 46);
    EXPECT_FLOAT_EQ (g.half, 34.0f);
    EXPECT_FLOAT_EQ (g.stepWidth, 23.75f);
    // valueFromY measures from the centre: (46 - 29) / 34 = 0.5. y = 200 would give about -4.5 and
    // is clamped to -1.
    EXPECT_DOUBLE_EQ (g.valueFromY (29.0f), 0.5);
    EXPECT_DOUBLE_EQ (g.valueFromY (46.0f), 0.0);
    EXPECT_DOUBLE_EQ (g.valueFromY (200.0f), -1.0);
    EXPECT_EQ (g.stepAt (23.7f), 0);
    EXPECT_EQ (g.stepAt (23.75f), 1);
    EXPECT_EQ (g.stepAt (-0.5f), 0);    // the step is the quotient truncated toward zero
    EXPECT_EQ (g.stepAt (-30.0f), -1);
    // x = 380 is 16 x 23.75, one past the last step, so it maps to no step.
    EXPECT_EQ (g.stepAt (380.0f), -1);

    // A canvas of 12 px or less has no drawing area; one of no width has no steps.
    const Canvas::Geometry flat (380, 12, 16);
    EXPECT_FALSE (flat.canEditValues());
    // With no drawing area, valueFromY returns 0 instead of dividing by a zero half-height.
    EXPECT_DOUBLE_EQ (flat.valueFromY (5.0f), 0.0);
    const Canvas::Geometry narrow (0, 80, 16);
    EXPECT_FALSE (narrow.canEditValues());
    EXPECT_EQ (narrow.stepAt (0.0f), -1);
}

TEST_F (CycleEditing, AClickSetsTheValueUnderTheMouseAsOneUndoStep)
{
    const auto before = xmlOf (cycle);
    RecordingTrackListener listener;
    track->addInfoListener (&listener);

    // x = 76.25 falls inside step 3 (71.25 to 95), and y = 29 is value 0.5 by the geometry above.
    window->click (at (3.0f * 23.75f + 5.0f, 29.0f));
    EXPECT_DOUBLE_EQ (curve().values[3], 0.5);
    EXPECT_EQ (records(), 1);
    EXPECT_TRUE (document.isModified());
    EXPECT_DOUBLE_EQ (cycleModifier().getValues()[0], 0.5 / 16.0);   // the means follow at the release

    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (cycle), before);
    document.getActionManager().redo();
    EXPECT_DOUBLE_EQ (curve().values[3], 0.5);

    // Below the canvas the value stops at -1; in the strip away from the marker nothing happens.
    window->press (at (5.0f, 40.0f));
    // y = 40 is inside the drawing area at step 0; dragging to y = 300, far below, clamps the
    // value to -1.
    window->drag (at (5.0f, 300.0f));
    window->release (at (5.0f, 300.0f));
    EXPECT_DOUBLE_EQ (curve().values[0], -1.0);
    EXPECT_EQ (records(), 2);

    const auto inStrip = xmlOf (cycle);
    // x = 100 in the strip is well away from the loop-end marker at 8 x 23.75 = 190 px.
    window->click (at (100.0f, 5.0f));
    EXPECT_EQ (xmlOf (cycle), inStrip);
    EXPECT_EQ (records(), 2);

    // Clicking a value where it already is changes nothing and records nothing.
    window->click (at (3.0f * 23.75f + 5.0f, 29.0f));
    EXPECT_EQ (records(), 2);
    track->removeInfoListener (&listener);
}

TEST_F (CycleEditing, AStrokeSetsEveryStepItCrossesAsOneUndoStep)
{
    const auto before = xmlOf (cycle);
    const auto g = canvas().getGeometry();

    // The stroke starts at step 1 with 0.25, then visits steps 2 to 6 with 0.25 x (step mod 3):
    // 0.5, 0, 0.25, 0.5 and 0.
    window->press (stepAt (1, 0.25));
    for (int step = 2; step <= 6; ++step)
    {
        window->drag (stepAt (step, 0.25 * (step % 3)));
        if (step == 4)
            TestWindow::pump (700);   // a pause does not split the stroke
    }
    window->drag (at (g.stepWidth * 16.0f + 30.0f, 20.0f));   // beyond the right end: ignored
    window->release (stepAt (6, 0.0));

    // All the moves, the pause and the ignored point together make one undo record.
    EXPECT_EQ (records(), 1);

    // The drawing flashed the velocity lane and showed where the step recurs.
    EXPECT_TRUE (track->isLaneFlashActive());
    EXPECT_EQ (track->getFlashedLane(), 0);
    EXPECT_TRUE (track->areCycleMarkersActive());

    const auto values = curve().values;
    // The 0.02 tolerance covers rounding of the drag positions to pixels, about 0.02 x 34 = 0.7
    // px.
    EXPECT_NEAR (values[1], 0.25, 0.02);
    for (int step = 2; step <= 6; ++step)
        EXPECT_NEAR (values[(size_t) step], 0.25 * (step % 3), 0.02) << step;
    // Step 7 was never crossed, because the drag past the right end is ignored.
    EXPECT_EQ (values[7], 0.0);
    const auto after = xmlOf (cycle);

    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (cycle), before);
    document.getActionManager().redo();
    EXPECT_EQ (xmlOf (cycle), after);
}

TEST_F (CycleEditing, AShiftDragNudgesOneValueFinely)
{
    setVelocityValues ({ { 2, 0.5 } });
    const auto before = xmlOf (cycle);
    const auto g = canvas().getGeometry();
    // The press is well below the bar's 0.5, showing that a nudge measures from the press
    // position, not from the bar.
    const auto start = stepAt (2, -0.3);

    {
        HeldKeys shift (juce::ModifierKeys::shiftModifier);
        window->press (start, juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (canvas().getDragMode(), Canvas::DragMode::Nudge);
        EXPECT_DOUBLE_EQ (curve().values[2], 0.5);   // the press itself changes nothing

        window->drag (start.translated (40.0f, -g.half), juce::ModifierKeys::shiftModifier);   // sideways too: same step
        // Moving up one half-height adds 0.2, a fifth of what a plain drag would change, so 0.5
        // becomes 0.7. The value stays on step 2 even though the pointer moved 40 px sideways.
        EXPECT_NEAR (curve().values[2], 0.7, 1e-9);
        window->drag (start.translated (0.0f, -10.0f * g.half), juce::ModifierKeys::shiftModifier);
        // Ten half-heights would add 2.0, so the value clamps at 1.0.
        EXPECT_DOUBLE_EQ (curve().values[2], 1.0);
        window->drag (start.translated (0.0f, 2.0f * g.half), juce::ModifierKeys::shiftModifier);
        // Offsets count from the press, not the previous drag: two half-heights down give 0.5 -
        // 0.4 = 0.1, whatever clamp was reached before.
        EXPECT_NEAR (curve().values[2], 0.1, 1e-9);
        window->release (start.translated (0.0f, 2.0f * g.half), juce::ModifierKeys::shiftModifier);
    }

    EXPECT_EQ (records(), 1);
    // Step 3 is untouched despite the sideways move.
    EXPECT_EQ (curve().values[3], 0.0);
    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (cycle), before);
}

TEST_F (CycleEditing, TheLoopEndMarkerStopsAtTheStartAndAtTheCurveEnd)
{
    const auto g = canvas().getGeometry();
    // The loop end is 8 at the start, so its marker sits at the right edge of step 7, 190 px in.
    const float markerX = g.stepWidth * 8.0f;

    // The press lands in the 12 px strip just left of the marker, which starts a marker drag
    // instead of a value edit.
    window->press (at (markerX - 3.0f, 4.0f));
    EXPECT_EQ (canvas().getDragMode(), Canvas::DragMode::Marker);
    window->drag (at (markerX - 3.0f - 2.0f * g.stepWidth, 4.0f));
    // Two step widths to the left gives an end of 6.
    EXPECT_EQ (curve().end, 6);
    window->drag (at (-500.0f, 4.0f));
    // Dragging far left stops at 1, so the loop keeps at least one step.
    EXPECT_EQ (curve().end, 1);
    window->release (at (-500.0f, 4.0f));
    EXPECT_EQ (records(), 1);
    // After the drag the track's marker interval follows the new end.
    EXPECT_EQ (track->getCycleMarkerInterval(), 1);

    // With an end of 1 the marker is at the right edge of step 0, so the press goes just left of
    // 23.75 px.
    window->press (at (g.stepWidth - 2.0f, 4.0f));
    window->drag (at (2000.0f, 4.0f));
    window->release (at (2000.0f, 4.0f));
    // Dragging far right stops at the curve's 16 steps.
    EXPECT_EQ (curve().end, 16);
    EXPECT_EQ (records(), 2);

    // A press on the marker that does not move it records nothing.
    window->click (at (g.stepWidth * 16.0f - 2.0f, 4.0f));
    EXPECT_EQ (records(), 2);

    document.getActionManager().undo();
    // Each drag is its own undo step, so two undos go from 16 to 1 and then from 1 to 8.
    EXPECT_EQ (curve().end, 1);
    document.getActionManager().undo();
    EXPECT_EQ (curve().end, 8);
}

TEST_F (CycleEditing, HoveringShowsTheValueAndTheMarkersOnly)
{
    setVelocityValues ({ { 4, -0.35 }, { 9, 0.5 } });
    document.getActionManager().clear();
    RecordingTrackListener listener;
    track->addInfoListener (&listener);
    const auto before = xmlOf (cycle);
    const auto g = canvas().getGeometry();

    for (int i = 0; i < 200; ++i)
        window->move (at ((float) (i % 100) * 3.7f + 1.0f, 20.0f + (float) (i % 50)));

    // The 200 moves cross much of the canvas at varied heights. Hovering changes nothing in the
    // document and calls none of the track's info listeners.
    EXPECT_EQ (records(), 0);
    EXPECT_FALSE (document.isModified());
    EXPECT_TRUE (listener.calls.empty());   // no rebuild, no refresh of the track's views
    EXPECT_EQ (xmlOf (cycle), before);
    EXPECT_TRUE (track->areCycleMarkersActive());

    // The value of the hovered step, on the other side of the centre line from its bar.
    window->move (stepAt (4, 0.5));
    EXPECT_EQ (canvas().getHoveredStep(), 4);
    // Hovering step 4 shows cycle markers from offset 4, repeating every 8 steps, the loop length.
    EXPECT_EQ (track->getCycleMarkerOffset(), 4);
    EXPECT_EQ (track->getCycleMarkerInterval(), 8);
    auto image = TestWindow::snapshot (canvas());
    // The value text is 40 px wide and centred on the step. -0.35 draws its bar below the centre
    // line, so its text appears above.
    const int textLeft = (int) (4.5f * g.stepWidth) - 20;
    EXPECT_TRUE (hasWhiteIn (image, { textLeft, g.centre - 17, 40, 14 }));   // "-35%" above the line

    window->move (stepAt (9, -0.5));
    EXPECT_EQ (track->getCycleMarkerInterval(), -1);   // past the loop end: no markers
    image = TestWindow::snapshot (canvas());
    const int secondLeft = (int) (9.5f * g.stepWidth) - 20;
    EXPECT_TRUE (hasWhiteIn (image, { secondLeft, g.centre + 3, 40, 14 }));   // "50%" below the line

    window->leave();
    EXPECT_EQ (canvas().getHoveredStep(), -1);
    // After leaving, a narrower band inside the earlier text area holds no white pixel.
    EXPECT_FALSE (hasWhiteIn (TestWindow::snapshot (canvas()), { secondLeft + 10, g.centre + 3, 20, 14 }));
    track->removeInfoListener (&listener);
}

TEST_F (CycleEditing, CanvasColoursMarkTheLoop)
{
    setVelocityValues ({ { 1, 0.5 }, { 10, 0.5 } });
    const auto image = TestWindow::snapshot (canvas());
    const auto g = canvas().getGeometry();
    const int c = g.centre;

    EXPECT_EQ (argbAt (image, 5, 5), 0xff404040u);                  // the marker strip
    EXPECT_EQ (argbAt (image, 5, c - 10), 0xff2a2a2au);             // the drawing area, looped
    // c - 8 lies inside a 0.5 bar, which reaches 0.5 x 34 = 17 px above the centre.
    EXPECT_EQ (argbAt (image, (int) (1.5f * g.stepWidth), c - 8), 0xffffffffu);     // a looped bar
    // Steps 10 and 12 lie past the loop end at 8, so their bar and background are drawn dimmed.
    EXPECT_EQ (argbAt (image, (int) (10.5f * g.stepWidth), c - 8), 0xff333333u);    // 0xff666666 dimmed
    EXPECT_EQ (argbAt (image, (int) (12.5f * g.stepWidth), c - 8), 0xff151515u);    // the area dimmed
    EXPECT_EQ (argbAt (image, (int) (8.0f * g.stepWidth) - 2, 1), 0xffffffffu);     // the marker triangle
    EXPECT_EQ (argbAt (image, 5, c), 0xffffffffu);                  // the centre line
    // 30 px below the centre, where no negative bar reaches, the plain drawing area shows.
    EXPECT_EQ (argbAt (image, 5, c + 30), 0xff2a2a2au);
}

TEST_F (CycleEditing, TheCanvasShowsItsOwnPencil)
{
    const auto pencil = getPencilCursorImage();
    EXPECT_EQ (pencil.getWidth(), 24);
    EXPECT_EQ (pencil.getHeight(), 24);
    EXPECT_GT (pencil.getPixelAt (0, 23).getAlpha(), 200);      // the tip, the hot spot
    EXPECT_EQ (pencil.getPixelAt (0, 0).getAlpha(), 0);         // transparent away from the pencil
    EXPECT_EQ (pencil.getPixelAt (23, 23).getAlpha(), 0);
    EXPECT_GT (pencil.getPixelAt (12, 11).getAlpha(), 200);     // the body on the diagonal

    // y = 40 lies in the drawing area and y = 5 in the marker strip.
    window->move (at (50.0f, 40.0f));
    // Over the drawing area the canvas uses its own pencil cursor; over the strip it shows the
    // normal arrow.
    EXPECT_NE (canvas().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    window->move (at (50.0f, 5.0f));
    EXPECT_EQ (canvas().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (CycleEditing, TooSmallCanvasesIgnoreTheMouse)
{
    editor->setSize (400, 60);   // canvases of a few pixels
    for (int s = 0; s < 3; ++s)
        ASSERT_LE (canvas (s).getHeight(), 12);

    const auto before = xmlOf (cycle);
    // The gestures hit values, the strip and a shift nudge. With 12 px or less of height, none of
    // them may change the curve or record anything.
    window->press (at (20.0f, (float) canvas().getHeight() - 1.0f));
    window->drag (at (60.0f, 0.0f));
    window->release (at (60.0f, 0.0f));
    {
        HeldKeys shift (juce::ModifierKeys::shiftModifier);
        window->press (at (20.0f, 1.0f), juce::ModifierKeys::shiftModifier);
        window->drag (at (20.0f, -40.0f), juce::ModifierKeys::shiftModifier);
        window->release (at (20.0f, -40.0f), juce::ModifierKeys::shiftModifier);
    }
    EXPECT_EQ (xmlOf (cycle), before);
    EXPECT_EQ (records(), 0);

    // Every value must stay finite after these gestures on a canvas with no drawing area.
    for (auto v : curve().values)
        EXPECT_TRUE (std::isfinite (v));
}

TEST_F (CycleEditing, ALongCurveDrawsItsStepsAsOneGrid)
{
    auto c = curve();
    c.values.assign (4096, 0.5);
    c.end = 2048;
    // setCurve reports whether it took the curve; the test stops if 4096 steps are refused.
    ASSERT_TRUE (cycleModifier().setCurve (CurveType::velocity, c));
    // The editor is refreshed so the canvas draws the new curve.
    editor->refreshControls();

    const auto image = TestWindow::snapshot (canvas());
    const auto g = canvas().getGeometry();
    // 380 px over 4096 steps gives about 0.09 px per step.
    EXPECT_LT (g.stepWidth, 1.0f);

    // Bars narrower than the gaps between them are not drawn; every column shows the grid.
    for (int x : { 3, 50, 150 })
        EXPECT_EQ (argbAt (image, x, g.centre - 10), 0xff404040u) << x;
    // The loop end at step 2048 lies at 2048 x 380 / 4096 = 190 px, so column 300 is past it.
    EXPECT_EQ (argbAt (image, 300, g.centre - 10), 0xff202020u);   // the grid dimmed past the loop end
    EXPECT_EQ (argbAt (image, 300, 5), 0xff404040u);                // the strip is not dimmed
}
}
