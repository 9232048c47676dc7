#pragma once

#include "modifiers/HumanizeModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

// Seeds of the humanize and gate tables as the editors offer them.
namespace SeedRange
{
    constexpr int minimum = 0;
    constexpr int maximum = 100000000;
}

// The timing humanize's editor: the seed, "Note independent" and the intensity knob.
class HumanizeTiming::HumanizeTimingEditor final : public ModulatorComponent
{
public:
    static constexpr int designedHeight = 247;

    explicit HumanizeTimingEditor (HumanizeTiming* modulator);

    void refreshControls() override;
    void resized() override;

    TextEditorWithMinMaxIntWithUpDownButton& getSeedBox() noexcept { return seedBox; }
    juce::ToggleButton& getNoteIndependentToggle() noexcept    { return noteIndependentToggle; }

private:
    juce::Label seedLabel { {}, "Seed:" };
    TextEditorWithMinMaxIntWithUpDownButton seedBox { SeedRange::minimum, SeedRange::maximum, 0, {}, {} };
    juce::ToggleButton noteIndependentToggle { "Note independent" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeTimingEditor)
};

// The velocity humanize's editor: the seed with "Next", which steps to the following seed, and
// the intensity knob.
class HumanizeVelocity::HumanizeVelocityEditor final : public ModulatorComponent
{
public:
    // Label, seed box and gap, the "Next" row and gap, the knob; with the margins.
    static constexpr int designedHeight = 242;

    explicit HumanizeVelocityEditor (HumanizeVelocity* modulator);

    void refreshControls() override;
    void resized() override;

    TextEditorWithMinMaxIntWithUpDownButton& getSeedBox() noexcept { return seedBox; }
    juce::TextButton& getNextButton() noexcept                 { return nextButton; }

private:
    juce::Label seedLabel { {}, "Seed:" };
    TextEditorWithMinMaxIntWithUpDownButton seedBox { SeedRange::minimum, SeedRange::maximum, 0, {}, {} };
    juce::TextButton nextButton { "Next" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HumanizeVelocityEditor)
};
