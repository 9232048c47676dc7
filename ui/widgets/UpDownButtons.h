#pragma once

#include "ui/widgets/ContiguousButtons.h"

// Two stacked triangle cells, up and down, that step a number field once per press.
class UpDownButtons : public ConitguousButton
{
public:
    static constexpr juce::uint32 idleColour = 0xffd3d3d3;
    static constexpr juce::uint32 pressedColour = 0xff2db2d6;

    UpDownButtons();

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

    // Space between the triangle's square and the cell's shorter side.
    float margin = 2.0f;
    std::function<void()> onUp;
    std::function<void()> onDown;
};
