#pragma once

#include "modifiers/StrummingTiming.h"
#include "modifiers/editors/controls/ModulatorComponent.h"

// The strum's editor: direction, the two slopes in percent and "Preserve note end". The strum
// has no intensity of its own, so the knob is not shown.
class StrummingTiming::StrummingEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 191;

    explicit StrummingEditor (StrummingTiming* modulator);

    void refreshControls() override;
    void resized() override;

    juce::ComboBox& getDirectionBox() noexcept           { return directionBox; }
    juce::Slider& getTimingSlider() noexcept             { return timingSlider; }
    juce::Slider& getVelocitySlider() noexcept           { return velocitySlider; }
    juce::ToggleButton& getPreserveEndToggle() noexcept  { return preserveEndToggle; }

private:
    StrummingTiming* getStrum() const noexcept { return static_cast<StrummingTiming*> (getModulator()); }

    juce::Label directionLabel { {}, "Direction" };
    juce::ComboBox directionBox;
    juce::Label timingLabel { {}, "Timing Slope" };
    juce::Slider timingSlider;
    juce::Label velocityLabel { {}, "Velocity Slope" };
    juce::Slider velocitySlider;
    juce::ToggleButton preserveEndToggle { "Preserve note end" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrummingEditor)
};
