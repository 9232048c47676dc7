#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Owns the windows opened on an object's behalf (a track's modifier editors), so they go
// with it.
class WindowListOwner
{
public:
    WindowListOwner() = default;
    ~WindowListOwner() = default;

    juce::OwnedArray<juce::Component> ownedWindows;

    JUCE_DECLARE_NON_COPYABLE (WindowListOwner)
};
