#pragma once

#include "ui/widgets/ContiguousButtons.h"

// The transport cells of the upper bar: Stop, Play and Rec, in toggle mode. The main
// component presses them for the play/stop key with triggerClick, as a click would.
class PlayControlButtons : public ConitguousButton
{
public:
    static constexpr int stopCell = 0;
    static constexpr int playCell = 1;
    static constexpr int recCell = 2;

    PlayControlButtons();
    ~PlayControlButtons() override;

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row,
                    juce::Graphics& g, juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

    // Space between the icon and the cell's shorter side.
    float iconMargin = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayControlButtons)
};
