#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A label that reports mouse-down and mouse-up (e.g. to select its row or start a drag); a
// single click still opens its editor when it edits on a single click.
class LabelWithFlexEvent : public juce::Label
{
public:
    LabelWithFlexEvent (const juce::String& componentName = {}, const juce::String& labelText = {});

    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::function<void (const juce::MouseEvent&)> onMouseUp;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
