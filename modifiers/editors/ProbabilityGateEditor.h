#pragma once

#include "modifiers/ProbabilityGate.h"
#include "modifiers/editors/SeedEditor.h"

// The gate's editor: the seed, "Note independent", "Keep 0 velocity note" and the intensity knob
// (the drop probability).
class ProbabilityGate::ProbabilityGateEditor final : public SeedEditor<ProbabilityGate>
{
public:
    // The seed rows, the toggle gap, two toggle rows with their gaps, the knob; with margins.
    static constexpr int designedHeight = 272;

    explicit ProbabilityGateEditor (ProbabilityGate* modulator);

    void resized() override;

    juce::ToggleButton& getNoteIndependentToggle() noexcept { return noteIndependentToggle; }
    juce::ToggleButton& getKeepZeroToggle() noexcept        { return keepZeroToggle; }

private:
    juce::ToggleButton noteIndependentToggle { "Note independent" };
    juce::ToggleButton keepZeroToggle { "Keep 0 velocity note" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbabilityGateEditor)
};
