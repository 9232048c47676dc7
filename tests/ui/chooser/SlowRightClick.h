#pragma once

#include "../DesktopHelpers.h"

#include "plugin/ScreenUser.h"

// A right click made slowly at the X server: the button held long past the 250 ms after which a
// menu takes a release as a pick. The pointer goes back where it was afterwards: other tests'
// menus open where it is.
class SlowRightClick
{
public:
    explicit SlowRightClick (ScreenUser& hand) : person (hand) {}
    ~SlowRightClick()
    {
        if (down)
            person.rightButton (false);
        person.moveTo (place);
        TestWindow::pump (50);
    }

    // Moves to the point and presses; the menu that opened, or null. A menu just opened at times
    // closes at once on a loaded machine, picking nothing (cause not found): the press is made
    // again then.
    juce::Component* press (juce::Point<int> screenPoint)
    {
        juce::Component::SafePointer<juce::Component> menu;
        for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt)
        {
            if (attempt > 0)
            {
                person.rightButton (false);
                TestWindow::pump (300);
            }
            person.moveTo (screenPoint);
            TestWindow::pump (100);
            person.rightButton (true);
            down = true;
            menu = DesktopHelpers::findMenu (5000);
        }
        return menu;
    }

    // Lets go long after the press.
    void release()
    {
        TestWindow::pump (400);
        person.rightButton (false);
        down = false;
        TestWindow::pump (300);
    }

private:
    ScreenUser& person;
    juce::Point<int> place = juce::Desktop::getMousePosition();
    bool down = false;
};
