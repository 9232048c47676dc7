#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A bar that moves the bottom edge of a target component by dragging (within the constrainer's
// limits when one is given) and reports every drag step and a double click. It keeps only a weak
// reference to the target: a deleted target makes it inert.
class ResizableEdgeComponentFlex : public juce::Component
{
public:
    ResizableEdgeComponentFlex (juce::Component* target, juce::ComponentBoundsConstrainer* constrainer);

    // After every drag step.
    std::function<void()> onEdgeDragged;
    std::function<void()> onDoubleClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::ComponentBoundsConstrainer* constrainer;   // not owned, may be null
    juce::Rectangle<int> boundsAtDragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableEdgeComponentFlex)
};
