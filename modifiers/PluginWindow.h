#pragma once

#include "modifiers/editors/window/PluginWindowLaF.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The small title-barred window inside the main window that holds a modifier's editor. It has
// only a close button and a "Pin" toggle: it hides when the keyboard focus moves to a component
// outside it, or a press lands outside it in its parent (the tool bars' buttons and lists take
// no keys), unless pinned; closing hides it and takes the pin off. It is never deleted on
// close; it joins the window list it is given, whose owner (the track panel) deletes it.
class PluginWindow : public juce::DocumentWindow,
                     private juce::FocusChangeListener
{
public:
    // The editor becomes the owned content and the window fits around it; title: the modifier's
    // display name. The window is created hidden and not on the desktop.
    PluginWindow (juce::Component* editor, juce::OwnedArray<juce::Component>& windowList, const juce::String& title);
    ~PluginWindow() override;

    // Shows the window inside a parent (the main component), its top left at the position, moved
    // up so it fits when it would reach below the parent's bottom, never above its top; always on
    // top, in front, with the keyboard focus.
    void showAt (juce::Component& parent, juce::Point<int> position);

    SVGButton& getPinButton() noexcept { return pinButton; }
    bool isPinned() const noexcept { return pinButton.getToggleState(); }

    // Told when the window becomes active (true) or inactive (false).
    std::function<void (bool active)> onActiveStateChanged;

    void closeButtonPressed() override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void activeWindowStatusChanged() override;

private:
    // Presses anywhere, told after the pressed component has had them.
    struct PressWatch : juce::MouseListener
    {
        explicit PressWatch (PluginWindow& w) : window (w) {}
        void mouseDown (const juce::MouseEvent& e) override { window.hideUnlessPressedInside (e.eventComponent); }
        PluginWindow& window;
    };

    void globalFocusChanged (juce::Component* focused) override;
    void hideUnlessFocusedInside (juce::Component* focused);
    void hideUnlessPressedInside (juce::Component* pressed);

    SVGButton pinButton;
    PressWatch pressWatch { *this };
    std::unique_ptr<PluginWindowLaF> windowLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
