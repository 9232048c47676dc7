#pragma once

#include "ui/widgets/ContiguousButtons.h"

// The three toggle cells of a track row: column 0 mute ("M"), 1 solo ("S"), 2 record ("R").
class MuteSoloRecButtons : public ConitguousButton
{
public:
    static constexpr juce::uint32 muteColour = 0xff93191e;
    static constexpr juce::uint32 soloColour = 0xffedbb3e;
    static constexpr juce::uint32 recordColour = 0xfffc424a;

    MuteSoloRecButtons();

    // "Mute", "Solo", "Rec".
    juce::String getCellText (int column, int row) override;

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;
};
