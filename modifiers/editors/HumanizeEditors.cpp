#include "modifiers/editors/HumanizeEditors.h"

#include "core/Globals.h"

ModulatorComponent* HumanizeTiming::createEditor()
{
    return new HumanizeTimingEditor (this);
}

HumanizeTiming::HumanizeTimingEditor::HumanizeTimingEditor (HumanizeTiming* m)
    : ModulatorComponent (m, "Intensity")
{
    refreshControls();

    seedBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<HumanizeTiming> (v, &HumanizeTiming::getSeed, &HumanizeTiming::setSeed);
    };
    noteIndependentToggle.onClick = [this]
    {
        setInOneStep<HumanizeTiming> (noteIndependentToggle.getToggleState(), &HumanizeTiming::isNoteIndependent,
                                      &HumanizeTiming::setNoteIndependent);
    };

    addAndMakeVisible (seedLabel);
    addAndMakeVisible (seedBox);
    addAndMakeVisible (noteIndependentToggle);
    setSize (editorWidth, designedHeight);
}

void HumanizeTiming::HumanizeTimingEditor::refreshControls()
{
    if (auto* humanize = static_cast<HumanizeTiming*> (getModulator()))
    {
        seedBox.editor.setValue (humanize->getSeed(), false);
        noteIndependentToggle.setToggleState (humanize->isNoteIndependent(), juce::dontSendNotification);
    }
}

void HumanizeTiming::HumanizeTimingEditor::resized()
{
    auto area = getContentArea();

    seedLabel.setBounds (takeRow (area, labelHeight));
    seedBox.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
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
    : ModulatorComponent (m, "Intensity")
{
    refreshControls();

    seedBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<HumanizeVelocity> (v, &HumanizeVelocity::getSeed, &HumanizeVelocity::setSeed);
    };

    nextButton.setColour (juce::TextButton::buttonColourId, controlColour);

    // The following seed, through the box, which then makes it one undo step.
    nextButton.onClick = [this]
    {
        seedBox.editor.setValue ((seedBox.getValue() + 1) % SeedRange::maximum, true);
    };

    addAndMakeVisible (seedLabel);
    addAndMakeVisible (seedBox);
    addAndMakeVisible (nextButton);
    setSize (editorWidth, designedHeight);
}

void HumanizeVelocity::HumanizeVelocityEditor::refreshControls()
{
    if (auto* humanize = static_cast<HumanizeVelocity*> (getModulator()))
        seedBox.editor.setValue (humanize->getSeed(), false);
}

void HumanizeVelocity::HumanizeVelocityEditor::resized()
{
    auto area = getContentArea();

    seedLabel.setBounds (takeRow (area, labelHeight));
    seedBox.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    nextButton.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}
