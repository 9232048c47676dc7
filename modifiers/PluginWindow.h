#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small window inside the main window that holds a modifier's editor. It joins the window
// list it is given, whose owner deletes it.
class PluginWindow : public juce::DocumentWindow
{
public:
    PluginWindow (juce::Component* editor, juce::OwnedArray<juce::Component>& windowList, const juce::String& title);
    ~PluginWindow() override;

    void closeButtonPressed() override;

    std::function<void (bool active)> onActiveStateChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
