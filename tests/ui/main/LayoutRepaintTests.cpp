#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/CommonRulerView.h"
#include "editors/PatternUpperBar.h"
#include "editors/TrackPanel.h"
#include "plugin/ScreenUser.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/SkeltonResizerComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

// What the screen shows after a layout change: the parts the change uncovers are painted anew,
// not left as they were until something else repaints. Read from the X server, as a person
// sees the window.
namespace
{
struct ShownMainWindow
{
    ShownMainWindow()
    {
        main = std::make_unique<TrevantMainComponent> (&document);
        main->updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main->setSize (900, 600);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (300);
    }

    ~ShownMainWindow()
    {
        window.reset();
        main.reset();
    }

    // Whether the screen comes to show the colour at a point of the main component, given far
    // longer than a loaded machine takes to repaint.
    testing::AssertionResult shows (juce::Point<int> local, juce::uint32 awaited)
    {
        const auto onScreen = main->localPointToGlobal (local);
        juce::uint32 shown = 0;
        if (TestWindow::pumpUntil ([&]
            {
                shown = screen.grab ({ onScreen.x, onScreen.y, 1, 1 }).getPixelAt (0, 0).getARGB() | 0xff000000u;
                return shown == awaited;
            }))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "shows " << juce::String::toHexString ((int) shown)
                                           << " at " << local.toString() << ", not " << juce::String::toHexString ((int) awaited);
    }

    TrevantDocument document;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
    ScreenUser screen;
};
}

TEST (LayoutRepaint, SwitchingTheHeaderWidthRepaintsTheLeftColumn)
{
    ShownMainWindow w;
    ASSERT_TRUE (w.screen.ok());
    ASSERT_FALSE (w.document.shrinkModCtrl);

    // Below the one track row, between the narrow and the wide header's right edges.
    const juce::Point<int> belowTheRows { 250, 560 };
    ASSERT_LT (w.main->getPatternView().getHeight() + w.main->getViewport().getY(), belowTheRows.y);
    EXPECT_TRUE (w.shows (belowTheRows, 0xff212121u));   // the wide header's column

    for (const bool compact : { true, false })
    {
        SCOPED_TRACE (compact ? "to narrow" : "to wide");

        // A double click on a row's header grip switches the header of every row.
        auto& grip = w.main->getPatternView().getTrackPanel (0)->getHeaderGrip();
        w.window->doubleClick (w.main->getLocalPoint (&grip, grip.getLocalBounds().getCentre()).toFloat());
        ASSERT_EQ (w.document.shrinkModCtrl, compact);

        EXPECT_TRUE (w.shows (belowTheRows, compact ? 0xff1f1f1fu : 0xff212121u));
        // Beside the pattern bar: the ruler's second beat where the wide column was.
        EXPECT_TRUE (w.shows ({ 250, 144 }, compact ? 0xff292929u : 0xff212121u));
    }
}

TEST (LayoutRepaint, APatternWithoutTracksShowsTheRulerOfItsNewLength)
{
    ShownMainWindow w;
    ASSERT_TRUE (w.screen.ok());
    auto pattern = w.document.getCurrentPattern();
    for (const auto& track : pattern->getTracks())
        pattern->removeTrack (track->getUuid());
    TestWindow::pump (100);

    auto& ruler = w.main->getRulerView();
    // Zoom 20: 80 px per beat; beat 5 of 8 lies inside the ruler, past the end of 4 beats.
    const auto pointInBeat = [&] (double beat, int y)
    {
        return w.main->getLocalPoint (&ruler, juce::Point<int> ((int) (w.document.convertPosition ((float) beat, false)) + ruler.getRollOffset(), y));
    };

    // Beat 5 (index 5, an odd beat) is drawn in the lighter stripe, and a tick marks its start.
    EXPECT_TRUE (w.shows (pointInBeat (5.5, 5), 0xff292929u));

    auto& combo = w.main->getPatternUpperBar().getLengthCombo();
    for (int i = 0; i < combo.getNumItems(); ++i)
        if (combo.getItemText (i) == "4 beats")
            combo.setSelectedItemIndex (i, juce::sendNotificationSync);
    ASSERT_EQ (pattern->getNumBeats(), 4);

    EXPECT_TRUE (w.shows (pointInBeat (5.5, 5), 0xff1f1f1fu));
    EXPECT_TRUE (w.shows (pointInBeat (5.0, 18), 0xff1f1f1fu));
    EXPECT_TRUE (w.shows (pointInBeat (3.5, 5), 0xff292929u));
}
