/*
 * Checks how the main component is built and what it does: its size and children, the hidden chord
 * and arpeggiator windows it owns, the window title it sets, the layout after view-mode and
 * compact changes, the horizontal scroll range, and what it releases when destroyed. Most tests
 * build the component on a fresh document without a window. Tests that need messages pump them,
 * because document listeners hear of changes through messages. TitledWindow holds the component
 * without owning it, so each title test clears the content before the window is destroyed.
 */
#include "chords/ChordInputWindow.h"
#include "chords/GeneratorWindow.h"
#include "core/Globals.h"
#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/CommonRulerView.h"
#include "editors/PianoRoll.h"
#include "editors/SongView.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/ToolCursors.h"
#include "support/FirstRefresh.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
// A document window holding the main component, as the program's main window does.
struct TitledWindow : juce::DocumentWindow
{
    // No title-bar buttons, and the window is not put on the desktop.
    explicit TitledWindow (TrevantMainComponent* content)
        : juce::DocumentWindow ("Tolvane", juce::Colours::black, 0, false)
    {
        // Non-owned, so the test's own main component outlives the window; true sizes the window
        // to fit the content.
        setContentNonOwned (content, true);
    }
};
}

TEST (MainComponent, BuildsItsPartsAndWindows)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);

    EXPECT_EQ (main.getName(), "TrevantMainComponent");
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, 880, 600));
    EXPECT_TRUE (main.getWantsKeyboardFocus());
    // The component uses the document's look and feel, which the chord window below also shares.
    EXPECT_EQ (&main.getLookAndFeel(), &document.getLookAndFeel());
    EXPECT_EQ (main.getViewport().getName(), "");
    EXPECT_TRUE (main.getScrollBar().autoHides());
    EXPECT_FALSE (main.getScrollBar().isVertical());

    // Children in front-to-back order of their making; the windows are hidden children.
    const auto& children = main.getChildren();
    const auto indexOf = [&] (juce::Component& c) { return children.indexOf (&c); };
    // A lower index lies further back in JUCE's z-order, so the scroll bar is drawn over the
    // viewport and the song view over both.
    EXPECT_LT (indexOf (main.getViewport()), indexOf (main.getScrollBar()));
    EXPECT_LT (indexOf (main.getScrollBar()), indexOf (main.getSongView()));

    auto& chord = main.getChordWindow();
    EXPECT_EQ (chord.getParentComponent(), &main);
    EXPECT_FALSE (chord.isVisible());
    EXPECT_FALSE (chord.isOnDesktop());
    EXPECT_EQ (chord.getName(), "Chord");
    EXPECT_EQ (&chord.getLookAndFeel(), &document.getLookAndFeel());

    auto& generator = main.getGeneratorWindow();
    EXPECT_EQ (generator.getParentComponent(), &main);
    EXPECT_FALSE (generator.isVisible());
    EXPECT_FALSE (generator.isOnDesktop());
    EXPECT_TRUE (generator.isAlwaysOnTop());
    EXPECT_EQ (generator.getName(), "Arpeggiator");
    // The window edits the document's arpeggiator generator itself.
    EXPECT_EQ (generator.generator, document.arpeggiatorGenerator.get());
    ASSERT_NE (generator.getContentComponent(), nullptr);
    EXPECT_EQ (generator.getContentComponent()->getWidth(), 220);
    EXPECT_EQ (generator.getContentComponent()->getHeight(), 420);

    EXPECT_EQ (main.getColourPicker().getWidth(), 300);
    EXPECT_EQ (main.getColourPicker().getHeight(), 300);
}

TEST (MainComponent, TakesItsSizeFromTheSong)
{
    TrevantDocument document;
    // Read at construction: the component takes the song's stored window size instead of the
    // default 880 x 600.
    document.mainWindowWidth = 1000;
    document.mainWindowHeight = 700;
    TrevantMainComponent main (&document);
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
}

TEST (MainComponent, FindsComponentsByNameDepthFirstBelowTheRoot)
{
    // Tree: root holds a, which holds aInner, and root also holds b; root, aInner and b are all
    // named "target".
    juce::Component root ("target"), a ("a"), aInner ("target"), b ("target");
    root.addChildComponent (a);
    a.addChildComponent (aInner);
    root.addChildComponent (b);

    EXPECT_EQ (TrevantMainComponent::findComponentByName (&root, "target"), &aInner);   // a's subtree first
    EXPECT_EQ (TrevantMainComponent::findComponentByName (&root, "a"), &a);
    EXPECT_EQ (TrevantMainComponent::findComponentByName (&root, "Target"), nullptr);   // exact names
    EXPECT_EQ (TrevantMainComponent::findComponentByName (&a, "a"), nullptr);           // not the root itself
    EXPECT_EQ (TrevantMainComponent::findComponentByName (nullptr, "a"), nullptr);
}

TEST (MainComponent, TitleOnlyInADocumentWindowAndNeverWhenHosted)
{
    {
        TrevantDocument document;
        TrevantMainComponent main (&document);
        TitledWindow window (&main);
        document.markChanged();   // the listeners hear of it in a message
        // The title gains the song's name and a modified mark.
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return window.getName() == "Tolvane - [Unnamed]*"; })) << window.getName();
        // Detaches the component before the window is destroyed, as the window does not own it.
        window.clearContentComponent();
    }
    {
        // A hosted document leaves the title as the window was given it.
        TrevantDocument hosted (true);
        TrevantMainComponent main (&hosted);
        TitledWindow window (&main);
        hosted.markChanged();
        TestWindow::pump (50);
        EXPECT_EQ (window.getName(), "Tolvane");
        window.clearContentComponent();
    }
    {
        // Inside another component (the plug-in editor's place): nothing to title.
        TrevantDocument document;
        TrevantMainComponent main (&document);
        juce::Component holder ("holder");
        holder.addAndMakeVisible (main);
        document.markChanged();
        TestWindow::pump (50);
        EXPECT_EQ (holder.getName(), "holder");
    }
}

TEST (MainComponent, ViewModeAndCompactControlsLayItOutAgain)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow::pump (50);

    document.patternMode.store (false);
    // With false, the checks below run right after the call without pumping, so the change is laid
    // out before it returns.
    document.notifyListeners (DocInfoFlag::viewMode, false);
    EXPECT_TRUE (main.getSongView().isVisible());
    EXPECT_EQ (main.getSongView().getBounds(), juce::Rectangle<int> (0, 500, 880, 100));

    document.shrinkModCtrl = true;
    document.notifyListeners (DocInfoFlag::compactModifierControls, false);
    EXPECT_EQ (main.getRulerView().getX(), 134);
    EXPECT_EQ (main.getScrollBar().getX(), 134);
    // The first piano roll starts one pixel right of the 134 px compact header column.
    EXPECT_EQ (main.getPatternView().getTrackPanel (0)->getPianoRoll().getX(), 135);
}

TEST (MainComponent, ScrollRangeFollowsTheFirstRowAndMovesEveryRoll)
{
    TrevantDocument document;
    document.getCurrentPattern()->setNumBeats (16);   // 64 steps at 4 per beat
    TrevantMainComponent main (&document);
    TestWindow::pump (50);
    // Waits for the track rows to exist, so the first row's piano roll has its width.
    waitForRows (main);

    auto& bar = main.getScrollBar();
    auto& roll = main.getPatternView().getTrackPanel (0)->getPianoRoll();
    // zoom 20 px per quarter beat: 20 px a step; 64 steps and 200 px to spare.
    EXPECT_EQ (bar.getRangeLimit(), juce::Range<double> (0.0, 1480.0));
    EXPECT_EQ (bar.getCurrentRange(), juce::Range<double> (0.0, (double) roll.getWidth() - 20.0));

    bar.setCurrentRangeStart (300.0, juce::sendNotificationSync);
    // Moving the bar writes the document's horizontal scroll at once.
    EXPECT_FLOAT_EQ (document.horizontalScroll, 300.0f);

    // Zoomed in: the range grows; the view keeps its place.
    document.zoom = 40.0f;
    // After the zoom is written directly, the range is rebuilt by this call: 64 × 40 + 200 = 2760.
    main.updateScrollRange();
    TestWindow::pump (20);
    EXPECT_EQ (bar.getRangeLimit(), juce::Range<double> (0.0, 2760.0));
    EXPECT_EQ (bar.getCurrentRangeStart(), 300.0);
    EXPECT_FLOAT_EQ (document.horizontalScroll, 300.0f);
}

TEST (MainComponent, ShowsTheChordWindowCentredAndInFront)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow window (main);

    main.showChordWindow();
    auto& chord = main.getChordWindow();
    EXPECT_TRUE (chord.isVisible());
    EXPECT_TRUE (chord.isAlwaysOnTop());
    // The centre of the default 880 x 600 component.
    EXPECT_EQ (chord.getBounds().getCentre(), juce::Point<int> (440, 300));
    // The last child is the one drawn in front.
    EXPECT_EQ (main.getChildren().getLast(), &chord);
}

// The tool cursors are shared with the rolls of other windows: they go with the GUI, not with
// one window.
TEST (MainComponent, DestructionReleasesTheListenerAndLeavesTheSharedToolCursors)
{
    TrevantDocument document;
    const int listeners = document.getNumDocInfoListeners();
    auto pencil = std::make_unique<juce::MouseCursor> (juce::MouseCursor::CrosshairCursor);
    const auto* shared = pencil.get();
    // The global cursor is swapped for one the test owns, so it can see whether the component
    // replaces or frees it.
    std::swap (editToolCursor, pencil);
    {
        TrevantMainComponent main (&document);
        EXPECT_GT (document.getNumDocInfoListeners(), listeners);
    }
    // The same cursor is still in place after the component is destroyed, and every listener it
    // added has been removed.
    EXPECT_EQ (editToolCursor.get(), shared);
    EXPECT_EQ (document.getNumDocInfoListeners(), listeners);
    // Swapping back restores the original global cursor, and the test's own cursor is freed when
    // pencil goes out of scope.
    std::swap (editToolCursor, pencil);
}
