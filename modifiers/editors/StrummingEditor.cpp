/*
 * Builds the strum's editor: a direction box, timing and velocity slope sliders and a "Preserve
 * note end" toggle, with the intensity knob hidden. Box and toggle changes go through
 * setInOneStep. Slider drags go through makeContinuous, and each one is followed by the strum's
 * publishValues. refreshControls copies the strum's values back without notifying.
 */
#include "modifiers/editors/StrummingEditor.h"

ModulatorComponent* StrummingTiming::createEditor()
{
    return new StrummingEditor (this);
}

StrummingTiming::StrummingEditor::StrummingEditor (StrummingTiming* m)
    : ModulatorComponent (m, "Intensity")
{
    getIntensityKnob().setVisible (false);

    // The item ids are the StrumDirection values, so the selected id is stored as the direction
    // unchanged.
    directionBox.addItem ("Up", StrumDirection::Up);
    directionBox.addItem ("Down", StrumDirection::Down);
    directionBox.addItem ("Alternate", StrumDirection::Alternate);
    directionBox.addItem ("1 Step Alternate", StrumDirection::OneStepAlternate);

    // Slopes are shown in percent from -100 to 100 and stored divided by 100: a slider at -50 sets
    // a slope of -0.5.
    initPercentSlider (timingSlider, -100.0, 100.0, 0.0);
    initPercentSlider (velocitySlider, -100.0, 100.0, 0.0);

    // This runs before any callback is attached, so filling the controls writes nothing back.
    refreshControls();

    directionBox.onChange = [this]
    {
        // Id 0 means nothing is selected, which is not a direction, so it is ignored.
        if (const int id = directionBox.getSelectedId(); id != 0)
            setInOneStep<StrummingTiming> (id, &StrummingTiming::getDirection, &StrummingTiming::setDirection);
    };

    makeContinuous (timingSlider, [] (GenericModulator& mod, double value)
    {
        auto& strum = static_cast<StrummingTiming&> (mod);
        strum.setTimingSlope (value / 100.0);
        strum.publishValues();
    });

    makeContinuous (velocitySlider, [] (GenericModulator& mod, double value)
    {
        auto& strum = static_cast<StrummingTiming&> (mod);
        strum.setVelocitySlope (value / 100.0);
        strum.publishValues();
    });

    preserveEndToggle.onClick = [this]
    {
        setInOneStep<StrummingTiming> (preserveEndToggle.getToggleState(), &StrummingTiming::getPreserveEnd,
                                       &StrummingTiming::setPreserveEnd);
    };

    for (auto* c : std::initializer_list<juce::Component*> { &directionLabel, &directionBox, &timingLabel, &timingSlider,
                                                            &velocityLabel, &velocitySlider, &preserveEndToggle })
        addAndMakeVisible (c);

    setSize (editorWidth, designedHeight);
}

void StrummingTiming::StrummingEditor::refreshControls()
{
    auto* strum = getStrum();

    if (strum == nullptr)
        return;

    // This is the inverse of the slider callbacks: a slope of 0.25 shows as 25.
    timingSlider.setValue (strum->getTimingSlope() * 100.0, juce::dontSendNotification);
    velocitySlider.setValue (strum->getVelocitySlope() * 100.0, juce::dontSendNotification);
    preserveEndToggle.setToggleState (strum->getPreserveEnd(), juce::dontSendNotification);
    directionBox.setSelectedId (strum->getDirection(), juce::dontSendNotification);
}

void StrummingTiming::StrummingEditor::resized()
{
    auto area = getContentArea();

    directionLabel.setBounds (takeRow (area, labelHeight));
    directionBox.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    timingLabel.setBounds (takeRow (area, labelHeight));
    timingSlider.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    velocityLabel.setBounds (takeRow (area, labelHeight));
    velocitySlider.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
    takeRow (area, toggleGap);
    // No row follows the toggle, since the knob is hidden.
    preserveEndToggle.setBounds (takeRow (area, rowHeight));
}
