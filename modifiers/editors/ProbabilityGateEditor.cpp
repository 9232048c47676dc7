#include "modifiers/editors/ProbabilityGateEditor.h"

ModulatorComponent* ProbabilityGate::createEditor()
{
    return new ProbabilityGateEditor (this);
}

ProbabilityGate::ProbabilityGateEditor::ProbabilityGateEditor (ProbabilityGate* m)
    : ModulatorComponent (m, "Intensity")
{
    refreshControls();

    seedBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<ProbabilityGate> (v, &ProbabilityGate::getSeed, &ProbabilityGate::setSeed);
    };
    noteIndependentToggle.onClick = [this]
    {
        setInOneStep<ProbabilityGate> (noteIndependentToggle.getToggleState(), &ProbabilityGate::isNoteIndependent,
                                       &ProbabilityGate::setNoteIndependent);
    };
    keepZeroToggle.onClick = [this]
    {
        setInOneStep<ProbabilityGate> (keepZeroToggle.getToggleState(), &ProbabilityGate::getKeepZeroVelocity,
                                       &ProbabilityGate::setKeepZeroVelocity);
    };

    addAndMakeVisible (seedLabel);
    addAndMakeVisible (seedBox);
    addAndMakeVisible (noteIndependentToggle);
    addAndMakeVisible (keepZeroToggle);
    setSize (editorWidth, designedHeight);
}

void ProbabilityGate::ProbabilityGateEditor::refreshControls()
{
    if (auto* gate = static_cast<ProbabilityGate*> (getModulator()))
    {
        seedBox.editor.setValue (gate->getSeed(), false);
        noteIndependentToggle.setToggleState (gate->isNoteIndependent(), juce::dontSendNotification);
        keepZeroToggle.setToggleState (gate->getKeepZeroVelocity(), juce::dontSendNotification);
    }
}

void ProbabilityGate::ProbabilityGateEditor::resized()
{
    auto area = getContentArea();

    seedLabel.setBounds (takeRow (area, labelHeight));
    seedBox.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    takeRow (area, toggleGap);
    noteIndependentToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    keepZeroToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}
