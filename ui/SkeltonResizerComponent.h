#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The grip at the right edge of a track row's header that switches the compact modifier
// controls.
class SkeltonResizerComponent : public juce::Component
{
public:
    explicit SkeltonResizerComponent (TrevantDocument* document);
    ~SkeltonResizerComponent() override;

private:
    TrevantDocument* document = nullptr;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkeltonResizerComponent)
};
