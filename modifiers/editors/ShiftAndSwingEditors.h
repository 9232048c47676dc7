#pragma once

#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"

// The shift's editor: the intensity knob over the whole editor.
class ShiftModulator::ShiftModulatorEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 150;

    explicit ShiftModulatorEditor (ShiftModulator* modulator);

    void refreshControls() override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShiftModulatorEditor)
};
