// The program's window stays where it is on the screen unless something moves it: opening lists
// and switching between the pattern and the song page leave it in place, also once the window
// manager that framed it has ended. Where the window is, is read from the X server.

#include "editors/PatternUpperBar.h"
#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/SessionSteps.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

namespace
{
enum class Framing
{
    never,
    framed,
    frameGone
};

juce::String nameOf (Framing f)
{
    return f == Framing::never ? "no window manager" : f == Framing::framed ? "in a window manager's frame"
                                                                             : "after the window manager ended";
}

// Opens the pattern length list with the mouse and picks the length shown, or another.
void pickLength (ScreenUser& person, TrevantMainComponent& main, int beats)
{
    auto& box = main.getPatternUpperBar().getLengthCombo();
    const auto area = box.getScreenBounds();
    person.click ({ area.getRight() - area.getHeight() / 2, area.getCentreY() });

    auto* list = DesktopHelpers::findMenu (TestWindow::patientMs);
    ASSERT_NE (list, nullptr);
    TestWindow::pump (300);

    juce::Component* item = nullptr;
    for (auto* child : list->getChildren())
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == juce::String (beats) + " beats")
            item = child;
    ASSERT_NE (item, nullptr);

    const juce::Component::SafePointer<juce::Component> gone (list);
    person.click (item->getScreenBounds().getCentre());
    TestWindow::pumpUntil ([&gone] { return gone == nullptr || ! gone->isShowing(); });
    TestWindow::pump (200);
}

// A person looking at the window for a while: long enough for the window to let go of the
// picture it paints into (JUCE drops it after 3 s unused and makes it again, and the window's
// place with it, on the next repaint).
void lookAWhile()
{
    TestWindow::pump (3500);
}

// The Pattern or Song cell of the view switch, clicked with the mouse.
void switchView (ScreenUser& person, TrevantMainComponent& main, int column)
{
    auto& viewSwitch = main.getUpperBar().getViewSwitch();
    person.click (viewSwitch.localPointToGlobal (SessionSteps::cellOf (viewSwitch, column)));
    TestWindow::pump (300);
}
}

TEST (ProgramWindowPlace, ListsAndViewSwitchesLeaveTheWindowWhereItIs)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    for (const auto framing : { Framing::never, Framing::framed, Framing::frameGone })
    {
        SCOPED_TRACE (nameOf (framing));
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (framing != Framing::never)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess>();
            ASSERT_TRUE (windowManager->isManaging());
        }

        ProgramSession session (FakeMidiSystem::create());
        auto& main = session.mainComponent();
        auto* handle = session.window().getPeer()->getNativeHandle();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }));
        TestWindow::pump (300);

        if (framing == Framing::frameGone)
        {
            // The window manager gives the window back to the screen where its frame stood.
            windowManager->end();
            TestWindow::pump (800);
        }

        const auto place = person.placeOf (handle);
        ASSERT_FALSE (place.isEmpty());

        // Twice where the frame is gone, since each placement moved the window a frame further;
        // once where a window manager frames it or none ever did.
        const int rounds = framing == Framing::frameGone ? 2 : 1;

        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (round);
            lookAWhile();
            pickLength (person, main, round % 2 == 0 ? 16 : 8);
            EXPECT_EQ (person.placeOf (handle).toString(), place.toString()) << "after a list";

            lookAWhile();
            switchView (person, main, 1);
            EXPECT_FALSE (session.document().patternMode.load());
            EXPECT_EQ (person.placeOf (handle).toString(), place.toString()) << "after switching to the song page";

            lookAWhile();
            switchView (person, main, 0);
            EXPECT_TRUE (session.document().patternMode.load());
            EXPECT_EQ (person.placeOf (handle).toString(), place.toString()) << "after switching to the pattern page";
        }
    }
}
