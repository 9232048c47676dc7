#pragma once

#include "modifiers/ProbabilityGate.h"
#include "modifiers/editors/HumanizeEditors.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

// The gate's editor: the seed, "Note independent", "Keep 0 velocity note" and the intensity knob
// (the drop probability).
class ProbabilityGate::ProbabilityGateEditor final : public ModulatorComponent
{
public:
    // Label, seed box, gap, toggle gap, two toggle rows with their gaps, the knob; with margins.
    static constexpr int designedHeight = 272;

    explicit ProbabilityGateEditor (ProbabilityGate* modulator);

    void refreshControls() override;
    void resized() override;

    TextEditorWithMinMaxIntWithUpDownButton& getSeedBox() noexcept { return seedBox; }
    juce::ToggleButton& getNoteIndependentToggle() noexcept    { return noteIndependentToggle; }
    juce::ToggleButton& getKeepZeroToggle() noexcept           { return keepZeroToggle; }

private:
    juce::Label seedLabel { {}, "Seed:" };
    TextEditorWithMinMaxIntWithUpDownButton seedBox { SeedRange::minimum, SeedRange::maximum, 0, {}, {} };
    juce::ToggleButton noteIndependentToggle { "Note independent" };
    juce::ToggleButton keepZeroToggle { "Keep 0 velocity note" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbabilityGateEditor)
};
