#pragma once

#include "modifiers/editors/controls/ModulatorComponent.h"
#include "ui/widgets/NumberFields.h"

#include <functional>
#include <utility>
#include <vector>

// Seeds of the humanize and gate tables as the editors offer them.
namespace SeedRange
{
    constexpr int minimum = 0;
    constexpr int maximum = 100000000;
}

// What the editors of the seeded modifiers (both humanize modifiers, the gate) share: "Seed:" and
// its box at the top, toggles bound to the modifier's switches, the intensity knob below.
template <typename Modifier>
class SeedEditor : public ModulatorComponent
{
public:
    TextEditorWithMinMaxIntWithUpDownButton& getSeedBox() noexcept { return seedBox; }

    void refreshControls() override
    {
        if (auto* m = getSeeded())
        {
            seedBox.editor.setValue (m->getSeed(), false);

            for (auto& [toggle, get] : toggles)
                toggle->setToggleState (get (*m), juce::dontSendNotification);
        }
    }

protected:
    explicit SeedEditor (Modifier* modulator)
        : ModulatorComponent (modulator, "Intensity")
    {
        seedBox.editor.onValueChange = [this] (int v)
        {
            this->template setInOneStep<Modifier> (v, &Modifier::getSeed, &Modifier::setSeed);
        };

        addAndMakeVisible (seedLabel);
        addAndMakeVisible (seedBox);
    }

    Modifier* getSeeded() const noexcept { return static_cast<Modifier*> (getModulator()); }

    // A toggle for one switch of the modifier: each click is one undo step.
    template <typename Getter, typename Setter>
    void bindToggle (juce::ToggleButton& toggle, Getter get, Setter set)
    {
        toggle.onClick = [this, &toggle, get, set]
        {
            this->template setInOneStep<Modifier> (toggle.getToggleState(), get, set);
        };
        toggles.emplace_back (&toggle, [get] (Modifier& m) { return std::invoke (get, m); });
        addAndMakeVisible (toggle);
    }

    // Lays out "Seed:" and its box with the gap after them; returns the area below.
    juce::Rectangle<int> layOutSeedRows()
    {
        auto area = getContentArea();
        seedLabel.setBounds (takeRow (area, labelHeight));
        seedBox.setBounds (takeRow (area, rowHeight));
        takeRow (area, rowGap);
        return area;
    }

private:
    juce::Label seedLabel { {}, "Seed:" };
    TextEditorWithMinMaxIntWithUpDownButton seedBox { SeedRange::minimum, SeedRange::maximum, 0, {}, {} };
    std::vector<std::pair<juce::ToggleButton*, std::function<bool (Modifier&)>>> toggles;
};
