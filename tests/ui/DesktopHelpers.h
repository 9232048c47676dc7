#pragma once

#include "support/TestWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Finding and clicking what opens in windows of its own: alert windows, dialogs, popup menus.
namespace DesktopHelpers
{
    template <typename T>
    T* findIn (juce::Component& parent)
    {
        if (auto* match = dynamic_cast<T*> (&parent))
            return match;
        for (auto* child : parent.getChildren())
            if (auto* match = findIn<T> (*child))
                return match;
        return nullptr;
    }

    // The first component of type T in the windows on the desktop, waiting for one to appear.
    template <typename T>
    T* find (int timeoutMs = 3000)
    {
        T* found = nullptr;
        TestWindow::pumpUntil ([&found]
                               {
                                   auto& desktop = juce::Desktop::getInstance();
                                   for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                                       found = findIn<T> (*desktop.getComponent (i));
                                   return found != nullptr;
                               },
                               timeoutMs);
        return found;
    }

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

    // A left click on a component in any window (a dialog's button, an alert's button).
    inline bool click (juce::Component& target, juce::Point<int> local = { -1, -1 })
    {
        const juce::Component::SafePointer<juce::Component> component (&target);
        if (local.x < 0)
            local = target.getLocalBounds().getCentre();

        const std::pair<juce::ModifierKeys, int> steps[] = {
            { {}, 50 }, { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 50 }, { {}, 50 }
        };

        for (auto [mods, pauseMs] : steps)
        {
            if (component == nullptr || component->getPeer() == nullptr)
                return false;
            sendMouse (*component, local, mods, pauseMs);
        }
        return true;
    }

    // Two quick clicks.
    inline void doubleClick (juce::Component& target, juce::Point<int> local)
    {
        const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        sendMouse (target, local, {}, 20, 1000);
        sendMouse (target, local, down, 20, 40);
        sendMouse (target, local, {}, 20, 40);
        sendMouse (target, local, down, 20, 40);
        sendMouse (target, local, {}, 20, 40);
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

    // Answers the question on screen: the text into its field, when it has one, then the button.
    inline bool answer (const juce::String& title, const juce::String& text, const juce::String& button)
    {
        auto* alert = find<juce::AlertWindow>();
        if (alert == nullptr || alert->getName() != title)
            return false;

        for (auto* child : alert->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                editor->setText (text);

        for (auto* child : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == button)
                return click (*b);

        return false;
    }

    // The message on screen as "title: text", dismissed; empty when there is none.
    inline juce::String takeMessage (int timeoutMs = 1000)
    {
        auto* alert = find<juce::AlertWindow> (timeoutMs);
        if (alert == nullptr)
            return {};

        const auto text = alert->getName() + ": " + alert->getDescription();
        alert->exitModalState (0);
        TestWindow::pump (30);
        return text;
    }

    // Closes every alert and menu left open.
    inline void closeAll()
    {
        while (auto* alert = find<juce::AlertWindow> (0))
        {
            alert->exitModalState (0);
            TestWindow::pump (20);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        TestWindow::pump (20);
    }
}
