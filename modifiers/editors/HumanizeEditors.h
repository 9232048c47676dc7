#pragma once

#include "modifiers/HumanizeModulators.h"
#include "modifiers/editors/SeedEditor.h"

// The timing humanize's editor: the seed, "Note independent" and the intensity knob.
class HumanizeTiming::HumanizeTimingEditor final : public SeedEditor<HumanizeTiming>
{
public:
    static constexpr int designedHeight = 247;

    explicit HumanizeTimingEditor (HumanizeTiming* modulator);

    void resized() override;

    juce::ToggleButton& getNoteIndependentToggle() noexcept { return noteIndependentToggle; }

private:
    juce::ToggleButton noteIndependentToggle { "Note independent" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeTimingEditor)
};

// The velocity humanize's editor: the seed with "Next", which steps to the following seed, and
// the intensity knob.
class HumanizeVelocity::HumanizeVelocityEditor final : public SeedEditor<HumanizeVelocity>
{
public:
    // The seed rows, the "Next" row and its gap, the knob; with the margins.
    static constexpr int designedHeight = 242;

    explicit HumanizeVelocityEditor (HumanizeVelocity* modulator);

    void resized() override;

    juce::TextButton& getNextButton() noexcept { return nextButton; }

private:
    juce::TextButton nextButton { "Next" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeVelocityEditor)
};
