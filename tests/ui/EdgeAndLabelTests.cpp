/*
 * Drives ResizableEdgeComponentFlex and LabelWithFlexEvent with mouse events through a TestWindow
 * and checks what the widgets report back. Each edge test builds an EdgeScene, presses in the
 * middle of the 6-pixel edge at y 103, drags in one or two steps, then reads the target's bounds
 * and the scene's two counters. The label test runs once per editing mode.
 */
#include "support/TestWindow.h"
#include "ui/widgets/LabelWithFlexEvent.h"
#include "ui/widgets/ResizableEdgeComponentFlex.h"

#include <gtest/gtest.h>

namespace
{
// A target row above the edge that drags its bottom, as in a track row.
struct EdgeScene : juce::Component
{
    // The constrainer, when given, goes to the edge. The edge stands well away from the target's
    // bottom, and the tests below expect only the drag distance to change the height.
    EdgeScene (juce::ComponentBoundsConstrainer* constrainer = nullptr)
    {
        target = std::make_unique<juce::Component>();
        target->setBounds (0, 0, 100, 40);
        edge = std::make_unique<ResizableEdgeComponentFlex> (target.get(), constrainer);
        edge->setBounds (0, 100, 100, 6);
        addAndMakeVisible (*target);
        addAndMakeVisible (*edge);
        setSize (100, 110);
        // Each callback only bumps its counter. The drag case expects one step for each drag event
        // that moved the edge.
        edge->onEdgeDragged = [this] { ++steps; };
        edge->onDoubleClick = [this] { ++doubleClicks; };
    }

    std::unique_ptr<juce::Component> target;
    std::unique_ptr<ResizableEdgeComponentFlex> edge;
    int steps = 0, doubleClicks = 0;
};
}

TEST (ResizableEdge, DragMovesTheTargetsBottom)
{
    struct Case
    {
        float dy;
        int height;
    };

    // The height should be 40 plus dy, held at 0 from below: -30 gives 10, -60 gives 0 rather than
    // -20, and 25 gives 65. A zero drag should call onEdgeDragged on neither drag event.
    for (auto test : { Case { -30.0f, 10 }, Case { -60.0f, 0 }, Case { 25.0f, 65 }, Case { 0.0f, 40 } })
    {
        // A fresh scene and window for each case, so both counters start at zero.
        EdgeScene scene;
        TestWindow window (scene);
        window.press (50, 103);
        window.drag ({ 50.0f, 103.0f + test.dy / 2.0f });
        window.drag ({ 50.0f, 103.0f + test.dy });
        window.release ({ 50.0f, 103.0f + test.dy });

        EXPECT_EQ (scene.target->getHeight(), test.height) << test.dy;
        EXPECT_EQ (scene.target->getY(), 0) << test.dy;
        EXPECT_EQ (scene.target->getWidth(), 100) << test.dy;
        EXPECT_EQ (scene.steps, test.dy == 0.0f ? 0 : 2) << test.dy;
    }
}

TEST (ResizableEdge, ConstrainerLimitsAndIsToldOfTheResize)
{
    struct Counting : juce::ComponentBoundsConstrainer
    {
        void resizeStart() override { ++starts; }
        void resizeEnd() override { ++ends; }
        int starts = 0, ends = 0;
    } constrainer;
    constrainer.setMinimumHeight (28);

    // Dragging from 103 to 60 asks for 40 - 43 = -3 pixels. The minimum height holds it at 28, and
    // each of the start and end hooks runs once for the press-drag-release.
    EdgeScene scene (&constrainer);
    TestWindow window (scene);
    window.press (50, 103);
    window.drag ({ 50.0f, 60.0f });
    window.release ({ 50.0f, 60.0f });
    EXPECT_EQ (scene.target->getHeight(), 28);
    EXPECT_EQ (constrainer.starts, 1);
    EXPECT_EQ (constrainer.ends, 1);
}

TEST (ResizableEdge, DoubleClickAndADeletedTarget)
{
    EdgeScene scene;
    TestWindow window (scene);
    window.doubleClick ({ 50.0f, 103.0f });
    EXPECT_EQ (scene.doubleClicks, 1);
    EXPECT_EQ (scene.edge->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    // With its target deleted, the edge must take a whole drag without calling back.
    scene.target.reset();
    window.press (50, 103);
    window.drag ({ 50.0f, 80.0f });
    window.release ({ 50.0f, 80.0f });
    EXPECT_EQ (scene.steps, 0);
}

TEST (LabelWithFlexEvent, ReportsBothEventsAndEditsAsConfigured)
{
    for (bool singleClick : { false, true })
    {
        LabelWithFlexEvent label ("namelabel", "Track1");
        EXPECT_EQ (label.getName(), "namelabel");
        EXPECT_EQ (label.getText(), "Track1");
        // The two flags are edit on single click and edit on double click, so each pass enables
        // exactly one. Both callbacks report the local x either way, and a single click opens the
        // editor only in the single-click mode.
        label.setEditable (singleClick, ! singleClick);
        label.setSize (100, 20);
        std::vector<juce::String> events;
        label.onMouseDown = [&] (const juce::MouseEvent& e) { events.push_back ("down " + juce::String (e.x)); };
        label.onMouseUp = [&] (const juce::MouseEvent& e) { events.push_back ("up " + juce::String (e.x)); };
        TestWindow window (label);

        window.click (30, 10);
        EXPECT_EQ (events, (std::vector<juce::String> { "down 30", "up 30" })) << singleClick;
        EXPECT_EQ (label.isBeingEdited(), singleClick);
        // Discards and closes any open editor before the label and its window go out of scope.
        label.hideEditor (true);
    }
}
