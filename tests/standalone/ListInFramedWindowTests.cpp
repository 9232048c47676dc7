// A list opened in the program's window under a window manager stays open while the window
// manager raises the window, and closes when the window moves, as a person dragging the window
// by its title bar expects. Every press in the window asks the window manager to make the window
// the active one; on a busy machine its answer, raising the window's frame, comes after the list
// opened. The mouse goes through the X server (XTEST), as a person's does.

#include "editors/PatternUpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

namespace
{
bool isOpen (const juce::Component::SafePointer<juce::Component>& list)
{
    return list != nullptr && list->isShowing();
}
}

TEST (ListInFramedWindow, StaysOpenWhileTheWindowManagerRaisesTheWindowAndClosesWhenTheWindowMoves)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    FramingWindowManagerProcess windowManager;
    ASSERT_TRUE (windowManager.isManaging());

    userDataFolder().createDirectory();
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.isShowing() && window.getPeer()->isFocused(); }));
    TestWindow::pump (300);

    auto* frame = person.topLevelOf (window.getPeer()->getNativeHandle());
    ASSERT_NE (frame, nullptr);
    ASSERT_NE (frame, window.getPeer()->getNativeHandle()) << "the window manager framed the window";
    person.watchTopLevelWindows();

    auto& box = session.mainComponent().getPatternUpperBar().getLengthCombo();
    const auto area = box.getScreenBounds();
    const juce::Point<int> arrow { area.getRight() - area.getHeight() / 2, area.getCentreY() };

    // The window manager answers the press that opens the list only once the list is open.
    windowManager.pause();
    person.click (arrow);
    const juce::Component::SafePointer<juce::Component> list (DesktopHelpers::findMenu (TestWindow::patientMs));
    windowManager.resume();
    ASSERT_TRUE (isOpen (list));

    ASSERT_TRUE (person.waitForConfigureOf (frame, TestWindow::patientMs)) << "the window manager raised the frame";
    TestWindow::pump (500);
    EXPECT_TRUE (isOpen (list)) << "the list closed when the window manager raised the window";
    if (isOpen (list))
        EXPECT_TRUE (person.isAbove (list->getPeer()->getNativeHandle(), frame)) << "the list is behind the window";

    // Dragged by its title bar, the window moves: the list closes.
    if (isOpen (list))
    {
        const auto place = person.placeOf (frame);
        person.moveTopLevel (frame, place.getPosition() + juce::Point<int> (30, 20));
        EXPECT_TRUE (TestWindow::pumpUntil ([&list] { return ! isOpen (list); })) << "the list stayed open when the window moved";
        person.moveTopLevel (frame, place.getPosition());
    }

    EXPECT_EQ (session.document().getCurrentPattern()->getNumBeats(), 8);
    session.end();
    userDataFolder().deleteRecursively();
}
