#pragma once

#include "support/TestWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

// What opens in windows of its own, beyond what TestWindow finds and clicks: dialogs by title,
// right clicks, popup menus chosen with the keys, questions answered, messages read.
namespace DesktopHelpers
{
    // The dialog window with that title, waiting for it.
    inline juce::DialogWindow* findDialog (const juce::String& title, int timeoutMs = 3000)
    {
        juce::DialogWindow* found = nullptr;
        TestWindow::pumpUntil ([&]
                               {
                                   auto& desktop = juce::Desktop::getInstance();
                                   for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                                       if (auto* d = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                                           if (d->getName() == title)
                                               found = d;
                                   return found != nullptr;
                               },
                               timeoutMs);
        return found;
    }

    // Mouse events through the peer of the component's window, with the message loop between.
    inline void sendMouse (juce::Component& target, juce::Point<int> local, juce::ModifierKeys mods, int pauseMs,
                           int gapMs = 200)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += gapMs - 200;
        auto* top = target.getTopLevelComponent();
        juce::ModifierKeys::currentModifiers = mods;
        top->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                          top->getLocalPoint (&target, local).toFloat(), mods,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time += 200);
        TestWindow::pump (pauseMs);
    }

    // Gives the keyboard focus to the window of a button about to be clicked, and waits for the
    // X server to say so. A button looks at the live pointer when its window gains the focus, and
    // the X pointer is not where the clicks through the peer go: a focus arriving between press
    // and release (the press itself asks for it) would make the button forget it was pressed.
    inline void focusWindowOf (juce::Component& target)
    {
        const juce::Component::SafePointer<juce::Component> top (target.getTopLevelComponent());
        auto focused = [top] { return top == nullptr || top->getPeer() == nullptr || top->getPeer()->isFocused(); };

        if (! focused())
        {
            top->toFront (true);
            TestWindow::pumpUntil (focused);
        }

        TestWindow::pump (30);
    }

    // Clicks a button of a dialog until it took effect: the dialog's window first in front, as a
    // hand would bring it; another test program's window on the same X server can take the
    // front between two events, and the framework then finds the click outside.
    inline bool clickUntil (juce::Component& target, const std::function<bool()>& done, int attempts = 6)
    {
        const juce::Component::SafePointer<juce::Component> component (&target);

        for (int i = 0; i < attempts && ! done(); ++i)
        {
            if (component == nullptr)
                break;

            focusWindowOf (*component);
            TestWindow::clickComponent (*component);
            TestWindow::pumpUntil (done, 1000);
        }

        if (! done() && component != nullptr)
        {
            // For the log: the windows in their order, front last, and the target.
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                std::fprintf (stderr, "window %d \"%s\" %s visible %d\n", i, desktop.getComponent (i)->getName().toRawUTF8(),
                              desktop.getComponent (i)->getScreenBounds().toString().toRawUTF8(),
                              (int) desktop.getComponent (i)->isVisible());
            std::fprintf (stderr, "clicked %s showing %d blocked %d\n", component->getScreenBounds().toString().toRawUTF8(),
                          (int) component->isShowing(), (int) component->isCurrentlyBlockedByAnotherModalComponent());
        }

        return done();
    }

    // Clicks a button until it reports the click (once), whatever the click then does.
    inline bool clickButton (juce::Button& button)
    {
        struct Counter : juce::Button::Listener
        {
            void buttonClicked (juce::Button*) override { clicked = true; }
            bool clicked = false;
        } counter;

        const juce::Component::SafePointer<juce::Button> safe (&button);
        button.addListener (&counter);
        const bool done = clickUntil (button, [&counter] { return counter.clicked; });

        if (safe != nullptr)
            safe->removeListener (&counter);

        return done;
    }

    // Whether the dialog with that title has left its modal state (a click on its button took),
    // or is gone already.
    inline std::function<bool()> dialogLeftModalState (const juce::String& title)
    {
        const juce::Component::SafePointer<juce::DialogWindow> dialog (findDialog (title, 0));
        return [dialog] { return dialog == nullptr || ! dialog->isCurrentlyModal(); };
    }

    // A right click, press and release, as a hand makes it.
    inline void rightClick (juce::Component& target, juce::Point<int> local)
    {
        sendMouse (target, local, {}, 50);
        sendMouse (target, local, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 120);
        sendMouse (target, local, {}, 60);
    }

    // The open popup menu's window, waiting for one to appear.
    inline juce::Component* findMenu (int timeoutMs = 2000)
    {
        juce::Component* menu = nullptr;
        TestWindow::pumpUntil ([&menu]
                               {
                                   auto& desktop = juce::Desktop::getInstance();
                                   for (int i = 0; i < desktop.getNumComponents(); ++i)
                                       if (desktop.getComponent (i)->getName() == "menu" && desktop.getComponent (i)->isVisible())
                                           menu = desktop.getComponent (i);
                                   return menu != nullptr;
                               },
                               timeoutMs);
        return menu;
    }

    // The entry of an open menu with that text, to be clicked where it shows; null when it has none.
    inline juce::Component* menuEntryTitled (juce::Component& menu, const juce::String& text)
    {
        for (auto* child : menu.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return child;
            if (auto* inside = menuEntryTitled (*child, text))
                return inside;
        }
        return nullptr;
    }

    // Picks the n-th entry (from 1) of the open menu with the keys.
    inline bool chooseFromMenu (int entry)
    {
        auto* menu = findMenu();
        if (menu == nullptr || menu->getPeer() == nullptr)
            return false;

        for (int i = 0; i < entry; ++i)
            menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        TestWindow::pump (50);
        return true;
    }

    // A right click that opens a menu, then the n-th entry (from 1) of it. Another program
    // taking the keyboard focus closes a popup menu at once: the click is made again then.
    inline bool rightClickAndChoose (juce::Component& target, juce::Point<int> local, int entry, int attempts = 3)
    {
        for (int i = 0; i < attempts; ++i)
        {
            rightClick (target, local);

            if (findMenu (1500) != nullptr && chooseFromMenu (entry))
                return true;
        }

        return false;
    }

    // Answers the question on screen: the text into its field, when it has one, then the button.
    inline bool answer (const juce::String& title, const juce::String& text, const juce::String& button)
    {
        auto* alert = TestWindow::findOnDesktop<juce::AlertWindow>();
        if (alert == nullptr || alert->getName() != title)
            return false;

        for (auto* child : alert->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                editor->setText (text);

        const juce::Component::SafePointer<juce::AlertWindow> safe (alert);

        for (auto* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == button)
                return clickUntil (*b, [safe] { return safe == nullptr || ! safe->isCurrentlyModal(); });

        return false;
    }

    // The question on screen with that title, its window in front with the keyboard focus as a
    // window manager hands it over; null when there is none.
    inline juce::AlertWindow* focusedQuestion (const juce::String& title)
    {
        auto* alert = TestWindow::findOnDesktop<juce::AlertWindow>();
        if (alert == nullptr || alert->getName() != title)
            return nullptr;

        focusWindowOf (*alert);
        return alert;
    }

    // Keys typed on the question's window, through its peer, to whatever has the focus there,
    // then Return; true when the question closed.
    inline bool typeAndReturn (juce::AlertWindow& alert, const juce::String& text)
    {
        const juce::Component::SafePointer<juce::AlertWindow> safe (&alert);

        for (auto c : text)
            if (safe != nullptr)
                safe->getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));

        if (safe != nullptr)
            safe->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

        return TestWindow::pumpUntil ([safe] { return safe == nullptr || ! safe->isCurrentlyModal(); });
    }

    // The message on screen as "title: text", dismissed; empty when there is none.
    inline juce::String takeMessage (int timeoutMs = 1000)
    {
        auto* alert = TestWindow::findOnDesktop<juce::AlertWindow> (timeoutMs);
        if (alert == nullptr)
            return {};

        const auto text = alert->getName() + ": " + alert->getDescription();
        const juce::Component::SafePointer<juce::AlertWindow> safe (alert);
        alert->exitModalState (0);
        // Gone from the desktop before anything else is clicked where it stood.
        TestWindow::pumpUntil ([safe] { return safe == nullptr; });
        return text;
    }

    // Closes every alert and menu left open.
    inline void closeAll()
    {
        while (auto* alert = TestWindow::findOnDesktop<juce::AlertWindow> (0))
        {
            const juce::Component::SafePointer<juce::AlertWindow> safe (alert);
            alert->exitModalState (0);
            TestWindow::pumpUntil ([safe] { return safe == nullptr; });
        }
        juce::PopupMenu::dismissAllActiveMenus();
        TestWindow::pump (20);
    }
}
