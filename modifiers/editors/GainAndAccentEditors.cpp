/*
 * Builds the gain and accent velocity editors. The gain editor is only the intensity knob filling
 * its bounds. The accent editor binds the period and phase boxes of patterns A and B and the A:B
 * mix knob to the modulator: box edits go through setInOneStep and knob drags through
 * makeContinuous. refreshControls copies the modulator's values back into the controls without
 * firing their callbacks.
 */
#include "modifiers/editors/GainAndAccentEditors.h"

#include <cmath>

ModulatorComponent* GainVelocity::createEditor()
{
    return new GainVelocityEditor (this);
}

GainVelocity::GainVelocityEditor::GainVelocityEditor (GainVelocity* m)
    : ModulatorComponent (m, "Intensity")
{
    setSize (editorWidth, designedHeight);
}

void GainVelocity::GainVelocityEditor::resized()
{
    // The gain has no other control, so the knob takes the whole local bounds instead of the
    // content area the other editors use.
    getIntensityKnob().setBounds (getLocalBounds());
}

//==============================================================================
ModulatorComponent* AccentModulator::createEditor()
{
    return new AccentVelocityEditor (this);
}

AccentModulator::AccentVelocityEditor::AccentVelocityEditor (AccentModulator* m)
    : ModulatorComponent (m, "Intensity")
{
    auto& mix = mixKnob.getSlider();
    mix.setRange (0.0, 100.0, 1.0);
    mix.valueFormatter = [] (double v)
    {
        // The slider value is B's percent, rounded so both halves sum to 100: 30.4 shows as
        // "70:30".
        const auto b = (int) std::nearbyint (v);
        return juce::String (100 - b) + ":" + juce::String (b);
    };
    // Typed text is A's share, up to a ":" when there is one: "70" and "70:30" both give B 30.
    mix.valueParser = [] (const juce::String& text)
    {
        return 100.0 - text.upToFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    };

    mix.updateText();   // the value box was filled before the formatter was there
    // This runs before the callbacks below are attached, so loading the modulator's values writes
    // nothing back.
    refreshControls();

    intervalA.editor.onValueChange = [this] (int v)
    {
        setInOneStep<AccentModulator> (v, &AccentModulator::getInterval, &AccentModulator::setInterval);
    };
    offsetA.editor.onValueChange = [this] (int v)
    {
        setInOneStep<AccentModulator> (v, &AccentModulator::getOffset, &AccentModulator::setOffset);
    };
    intervalB.editor.onValueChange = [this] (int v)
    {
        setInOneStep<AccentModulator> (v, &AccentModulator::getInterval2, &AccentModulator::setInterval2);
    };
    offsetB.editor.onValueChange = [this] (int v)
    {
        setInOneStep<AccentModulator> (v, &AccentModulator::getOffset2, &AccentModulator::setOffset2);
    };
    makeContinuous (mix, [] (GenericModulator& mod, double value)
    {
        // The slider holds B's share and the modulator stores A's share: a slider value of 30
        // stores an A:B mix of 0.7.
        static_cast<AccentModulator&> (mod).setAbMix (1.0 - value / 100.0);
    });

    for (auto* c : std::initializer_list<juce::Component*> { &intervalALabel, &intervalA, &offsetALabel, &offsetA,
                                                            &intervalBLabel, &intervalB, &offsetBLabel, &offsetB, &mixKnob })
        addAndMakeVisible (c);

    setSize (editorWidth, designedHeight);
}

void AccentModulator::AccentVelocityEditor::refreshControls()
{
    auto* accent = static_cast<AccentModulator*> (getModulator());

    if (accent == nullptr)
        return;

    intervalA.editor.setValue (accent->getInterval(), false);
    offsetA.editor.setValue (accent->getOffset(), false);
    intervalB.editor.setValue (accent->getInterval2(), false);
    offsetB.editor.setValue (accent->getOffset2(), false);
    // This is the inverse of the mix setter: a stored mix of 0.7 gives a slider value of 30, which
    // the formatter shows as "70:30".
    mixKnob.getSlider().setValue ((1.0 - accent->getAbMix()) * 100.0, juce::dontSendNotification);
}

void AccentModulator::AccentVelocityEditor::resized()
{
    auto area = getContentArea();

    const std::pair<juce::Component*, juce::Component*> rows[] = {
        { &intervalALabel, &intervalA }, { &offsetALabel, &offsetA },
        { &intervalBLabel, &intervalB }, { &offsetBLabel, &offsetB },
    };

    for (auto& [label, box] : rows)
    {
        // Each pattern row is a caption, its box and a gap. After the mix knob, all remaining
        // height goes to the intensity knob.
        label->setBounds (takeRow (area, labelHeight));
        box->setBounds (takeRow (area, rowHeight));
        takeRow (area, rowGap);
    }

    mixKnob.setBounds (takeRow (area, knobHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}
