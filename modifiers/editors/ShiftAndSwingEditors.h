/*
 * Declares the shift and swing editors as nested ModulatorComponent classes. Each one exposes its
 * controls through getters and is sized to a fixed designedHeight.
 */
#pragma once

#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

// The shift's editor: the intensity knob over the whole editor.
class ShiftModulator::ShiftModulatorEditor final : public ModulatorComponent
{
public:
    // This is only the knob's height, the same as the gain editor's.
    static constexpr int designedHeight = 150;

    explicit ShiftModulatorEditor (ShiftModulator* modulator);

    // The shift editor has no controls of its own to refresh.
    void refreshControls() override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShiftModulatorEditor)
};

// The swing's editor: the swing period, "Apply to lower interval" and the intensity knob.
class SwingModulator::SwingModulatorEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 247;

    explicit SwingModulatorEditor (SwingModulator* modulator);

    void refreshControls() override;
    void resized() override;

    // These getters return the live widgets themselves, so callers act on the controls shown in
    // the editor.
    TextEditorWithMinMaxIntWithUpDownButton& getIntervalBox() noexcept { return intervalBox; }
    juce::ToggleButton& getLowerIntervalsToggle() noexcept          { return lowerIntervalsToggle; }

private:
    juce::Label intervalLabel { {}, "Interval" };
    // The swing period is limited to 1..8 steps and starts at 1.
    TextEditorWithMinMaxIntWithUpDownButton intervalBox { 1, 8, 1, {}, " steps interval" };
    juce::ToggleButton lowerIntervalsToggle { "Apply to lower interval" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwingModulatorEditor)
};
