/*
 * Builds the shift and swing editors. The shift editor shows only the intensity knob. The swing
 * editor binds its period box and its "Apply to lower interval" toggle to the modulator, each
 * change going through setInOneStep. refreshControls copies the swing's values back without
 * notifying.
 */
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
    // The shift has no other control, so the knob takes the full local bounds.
    getIntensityKnob().setBounds (getLocalBounds());
}

//==============================================================================
ModulatorComponent* SwingModulator::createEditor()
{
    return new SwingModulatorEditor (this);
}

SwingModulator::SwingModulatorEditor::SwingModulatorEditor (SwingModulator* m)
    : ModulatorComponent (m, "Intensity")
{
    // This runs before the callbacks are assigned, so the initial values are not written back to
    // the swing.
    refreshControls();

    intervalBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<SwingModulator> (v, &SwingModulator::getInterval, &SwingModulator::setInterval);
    };
    lowerIntervalsToggle.onClick = [this]
    {
        setInOneStep<SwingModulator> (lowerIntervalsToggle.getToggleState(), &SwingModulator::getApplyToLowerIntervals,
                                      &SwingModulator::setApplyToLowerIntervals);
    };

    addAndMakeVisible (intervalLabel);
    addAndMakeVisible (intervalBox);
    addAndMakeVisible (lowerIntervalsToggle);
    setSize (editorWidth, designedHeight);
}

void SwingModulator::SwingModulatorEditor::refreshControls()
{
    if (auto* swing = static_cast<SwingModulator*> (getModulator()))
    {
        lowerIntervalsToggle.setToggleState (swing->getApplyToLowerIntervals(), juce::dontSendNotification);
        intervalBox.editor.setValue (swing->getInterval(), false);
    }
}

void SwingModulator::SwingModulatorEditor::resized()
{
    auto area = getContentArea();

    intervalLabel.setBounds (takeRow (area, labelHeight));
    intervalBox.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    // Both gaps are taken in turn, so the toggle sits further below the period box than a plain
    // row gap would put it.
    takeRow (area, toggleGap);
    lowerIntervalsToggle.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    // The intensity knob gets all the height left below the toggle.
    getIntensityKnob().setBounds (area);
}
