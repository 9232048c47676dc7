#pragma once

#include "modifiers/TransformationModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

// What the two transformation editors share: the wave's type, period, phase, duty ratio (only for
// "SQUARE") and constraint, one captioned row each, above the intensity knob.
class PeriodicWaveEditor : public ModulatorComponent
{
public:
    void refreshControls() override;
    void resized() override;

    juce::ComboBox& getTypeBox() noexcept                               { return typeBox; }
    TextEditorWithMinMaxIntWithUpDownButton& getIntervalBox() noexcept  { return intervalBox; }
    TextEditorWithMinMaxIntWithUpDownButton& getOffsetBox() noexcept    { return offsetBox; }
    juce::Slider& getDutyRatioSlider() noexcept                         { return dutyRatioSlider; }
    juce::ComboBox& getConstraintBox() noexcept                         { return constraintBox; }

protected:
    explicit PeriodicWaveEditor (PeriodicWaveModulator* modulator);

    PeriodicWaveModulator* getWave() const noexcept { return dynamic_cast<PeriodicWaveModulator*> (getModulator()); }

    // Rows below the shared ones (the timing editor's snap); they end above the knob.
    virtual void layOutExtraRows (juce::Rectangle<int>&) {}

    static void addCaptionedRow (juce::Rectangle<int>& area, juce::Component& caption, juce::Component& control);

private:
    void updateDutyRatioEnablement();

    juce::Label typeLabel { {}, "Type" };
    juce::ComboBox typeBox;
    juce::Label intervalLabel { {}, "Interval" };
    TextEditorWithMinMaxIntWithUpDownButton intervalBox { 2, 256, PeriodicWaveModulator::defaultInterval, {}, " steps interval" };
    juce::Label offsetLabel { {}, "Offset" };
    TextEditorWithMinMaxIntWithUpDownButton offsetBox { 0, 255, PeriodicWaveModulator::defaultOffset, {}, " steps offset" };
    juce::Label dutyRatioLabel { {}, "Duty Ratio" };
    juce::Slider dutyRatioSlider;
    juce::Label constraintLabel { {}, "Constraints" };
    juce::ComboBox constraintBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeriodicWaveEditor)
};

// The velocity transformation's editor.
class LargeFluctuationVelocity::LargeFluctuationVelocityEditor final : public PeriodicWaveEditor
{
public:
    static constexpr int designedHeight = 405;

    explicit LargeFluctuationVelocityEditor (LargeFluctuationVelocity* modulator);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeFluctuationVelocityEditor)
};

// The timing transformation's editor: the shared rows and the "Snap" row.
class LargeFluctuationTiming::LargeFluctuationEditor final : public PeriodicWaveEditor
{
public:
    static constexpr int designedHeight = 452;

    explicit LargeFluctuationEditor (LargeFluctuationTiming* modulator);

    void refreshControls() override;

    juce::ComboBox& getSnapBox() noexcept { return snapBox; }

private:
    void layOutExtraRows (juce::Rectangle<int>& area) override;

    juce::Label snapLabel { {}, "Snap" };
    juce::ComboBox snapBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LargeFluctuationEditor)
};
