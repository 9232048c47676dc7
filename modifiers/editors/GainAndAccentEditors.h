#pragma once

#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"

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
