#pragma once

#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

// The gain's editor: the intensity knob over the whole editor.
class GainVelocity::GainVelocityEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 150;

    explicit GainVelocityEditor (GainVelocity* modulator);

    void refreshControls() override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainVelocityEditor)
};

// The accent's editor: the period and phase of patterns A and B, the A:B mix knob (its value is
// B's share in percent, shown as "A:B") and the intensity knob.
class AccentModulator::AccentVelocityEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 513;

    explicit AccentVelocityEditor (AccentModulator* modulator);

    void refreshControls() override;
    void resized() override;

    TextEditorWithMinMaxIntWithUpDownButton& getIntervalBox (int pattern) noexcept { return pattern == 0 ? intervalA : intervalB; }
    TextEditorWithMinMaxIntWithUpDownButton& getOffsetBox (int pattern) noexcept { return pattern == 0 ? offsetA : offsetB; }
    RotarySliderTypeA& getMixKnob() noexcept { return mixKnob; }

private:
    juce::Label intervalALabel { {}, "Interval(A)" };
    TextEditorWithMinMaxIntWithUpDownButton intervalA { 2, 256, AccentModulator::defaultInterval, {}, " steps interval" };
    juce::Label offsetALabel { {}, "Offset(A)" };
    TextEditorWithMinMaxIntWithUpDownButton offsetA { 0, 255, AccentModulator::defaultOffset, {}, " steps offset" };
    juce::Label intervalBLabel { {}, "Interval(B)" };
    TextEditorWithMinMaxIntWithUpDownButton intervalB { 2, 256, AccentModulator::defaultInterval2, {}, " steps interval" };
    juce::Label offsetBLabel { {}, "Offset(B)" };
    TextEditorWithMinMaxIntWithUpDownButton offsetB { 0, 255, AccentModulator::defaultOffset2, {}, " steps offset" };
    RotarySliderTypeA mixKnob { "A:B Mix" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccentVelocityEditor)
};
