#pragma once

#include "ui/widgets/ContiguousButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The small controls in a piano roll's right column.

// Chooses step view (top cell) or piano-roll view (bottom cell); one cell is lit.
class ViewSelectorButton : public ContiguousRadioButton
{
public:
    ViewSelectorButton();

    juce::Colour fillColour { 0xff1f1f1f };

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSelectorButton)
};

// Shows or hides the track's value lanes: a triangle pointing down while they are hidden, up
// while they are shown (lit).
class DetailEditButton : public ConitguousButton
{
public:
    DetailEditButton();

    juce::Colour fillColour { 0xff1f1f1f };

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailEditButton)
};

// The fold icon: an arrow down onto a bar from above and an arrow up onto it from below (rows
// folding together), in the framework's path stream format, 24 x 24 units.
const juce::MemoryBlock& getFoldIconPathData();
