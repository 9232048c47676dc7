#include "modifiers/editors/ShiftAndSwingEditors.h"

ModulatorComponent* ShiftModulator::createEditor()
{
    return new ShiftModulatorEditor (this);
}

ShiftModulator::ShiftModulatorEditor::ShiftModulatorEditor (ShiftModulator* m)
    : ModulatorComponent (m, "Intensity")
{
    setSize (editorWidth, designedHeight);
}

void ShiftModulator::ShiftModulatorEditor::resized()
{
    getIntensityKnob().setBounds (getLocalBounds());
}
