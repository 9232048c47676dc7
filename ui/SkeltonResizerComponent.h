#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The grip at the right edge of a track row's header that switches the compact modifier
// controls: a double click switches, and so does a drag of more than 10 pixels, right to expand,
// left to compact.
class SkeltonResizerComponent : public juce::Component
{
public:
    static constexpr int switchDistance = 10;

    explicit SkeltonResizerComponent (TrevantDocument* document);
    ~SkeltonResizerComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isHovered() const noexcept { return hovered; }

private:
    void setCompact (bool compact);

    TrevantDocument* document = nullptr;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkeltonResizerComponent)
};
