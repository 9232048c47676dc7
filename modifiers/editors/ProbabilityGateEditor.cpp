/*
 * Builds the gate's editor on SeedEditor with two bound toggles. They are stacked under the seed
 * rows, and the intensity knob takes the remaining area.
 */
#include "modifiers/editors/ProbabilityGateEditor.h"

ModulatorComponent* ProbabilityGate::createEditor()
{
    return new ProbabilityGateEditor (this);
}

ProbabilityGate::ProbabilityGateEditor::ProbabilityGateEditor (ProbabilityGate* m)
    : SeedEditor (m)
{
    bindToggle (noteIndependentToggle, &ProbabilityGate::isNoteIndependent, &ProbabilityGate::setNoteIndependent);
    bindToggle (keepZeroToggle, &ProbabilityGate::getKeepZeroVelocity, &ProbabilityGate::setKeepZeroVelocity);
    // Both toggles are bound before this call, so it sets their states from the gate.
    refreshControls();
    setSize (editorWidth, designedHeight);
}

void ProbabilityGate::ProbabilityGateEditor::resized()
{
    auto area = layOutSeedRows();
    takeRow (area, toggleGap);
    noteIndependentToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    keepZeroToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    getIntensityKnob().setBounds (area);
}
