#include "modifiers/editors/GainAndAccentEditors.h"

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
    getIntensityKnob().setBounds (getLocalBounds());
}
