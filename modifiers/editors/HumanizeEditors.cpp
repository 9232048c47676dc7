/*
 * Builds the two humanize editors on SeedEditor. The timing editor adds a bound "Note independent"
 * toggle. The velocity editor adds a "Next" button that advances the seed through the seed box.
 */
#include "modifiers/editors/HumanizeEditors.h"

#include "core/Globals.h"

ModulatorComponent* HumanizeTiming::createEditor()
{
    return new HumanizeTimingEditor (this);
}

HumanizeTiming::HumanizeTimingEditor::HumanizeTimingEditor (HumanizeTiming* m)
    : SeedEditor (m)
{
    // The toggle is bound before refreshControls, because that call only updates toggles already
    // in the bound list.
    bindToggle (noteIndependentToggle, &HumanizeTiming::isNoteIndependent, &HumanizeTiming::setNoteIndependent);
    refreshControls();
    setSize (editorWidth, designedHeight);
}

void HumanizeTiming::HumanizeTimingEditor::resized()
{
    // The toggle sits below the seed rows after an extra toggle gap, and the knob takes what is
    // left.
    auto area = layOutSeedRows();
    takeRow (area, toggleGap);
    noteIndependentToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}

//==============================================================================
ModulatorComponent* HumanizeVelocity::createEditor()
{
    return new HumanizeVelocityEditor (this);
}

HumanizeVelocity::HumanizeVelocityEditor::HumanizeVelocityEditor (HumanizeVelocity* m)
    : SeedEditor (m)
{
    nextButton.setColour (juce::TextButton::buttonColourId, controlColour);

    // The following seed, through the box, which then makes it one undo step.
    nextButton.onClick = [this]
    {
        // The seed wraps at SeedRange::maximum, so a seed of 99999999 steps to 0.
        getSeedBox().editor.setValue ((getSeedBox().getValue() + 1) % SeedRange::maximum, true);
    };

    addAndMakeVisible (nextButton);
    refreshControls();
    setSize (editorWidth, designedHeight);
}

void HumanizeVelocity::HumanizeVelocityEditor::resized()
{
    auto area = layOutSeedRows();
    nextButton.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}
