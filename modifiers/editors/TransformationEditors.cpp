/*
 * Builds the editors of the two wave-based transformation modifiers. PeriodicWaveEditor holds the
 * controls both share (function type, period, phase, duty ratio and constraint) and binds them to
 * a PeriodicWaveModulator. The timing editor adds a snap box through the layOutExtraRows hook and
 * extends refreshControls. Discrete choices go through setInOneStep and the duty ratio through
 * makeContinuous.
 */
#include "modifiers/editors/TransformationEditors.h"

PeriodicWaveEditor::PeriodicWaveEditor (PeriodicWaveModulator* m)
    : ModulatorComponent (m, "Intensity")
{
    // The ids are the WaveFunctionType values, so the list order, which differs from the enum's
    // order, does not change what is stored.
    typeBox.addItem ("SINUSOID", WaveFunctionType::Sinusoid);
    typeBox.addItem ("SAWTOOTH", WaveFunctionType::Sawtooth);
    typeBox.addItem ("SAWTOOTH(One sided 1)", WaveFunctionType::SawtoothOneSided1);
    typeBox.addItem ("SAWTOOTH(One sided 2)", WaveFunctionType::SawtoothOneSided2);
    typeBox.addItem ("TRIANGLE", WaveFunctionType::Triangle);
    typeBox.addItem ("SQUARE", WaveFunctionType::Square);
    typeBox.setJustificationType (juce::Justification::centred);
    typeBox.setTooltip ("Function Type");

    constraintBox.addItem ("None", WaveConstraint::None);
    constraintBox.addItem ("Take absolute value", WaveConstraint::AbsoluteValue);
    constraintBox.addItem ("Use postive value only", WaveConstraint::PositiveOnly);
    constraintBox.addItem ("Use negative value only", WaveConstraint::NegativeOnly);
    constraintBox.setJustificationType (juce::Justification::centred);
    constraintBox.setTooltip ("Addiotional constrains for the selected function");

    // The duty ratio is shown in percent: 50 matches the modulator's 0.5 default, and a slider at
    // 25 stores 0.25.
    initPercentSlider (dutyRatioSlider, 0.0, 100.0, 50.0);

    // The call is qualified because it runs during construction, where only this class's version
    // is reachable. The timing editor refreshes again once its snap box is filled.
    PeriodicWaveEditor::refreshControls();

    typeBox.onChange = [this]
    {
        if (const int id = typeBox.getSelectedId(); id != 0)
            setInOneStep<PeriodicWaveModulator> (id, &PeriodicWaveModulator::getFunctionType,
                                                 &PeriodicWaveModulator::setFunctionType);
        // This runs after the type is stored, so the duty-ratio slider is enabled from the new
        // type: it is enabled only while the type is SQUARE.
        updateDutyRatioEnablement();
    };
    intervalBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<PeriodicWaveModulator> (v, &PeriodicWaveModulator::getInterval, &PeriodicWaveModulator::setInterval);
    };
    offsetBox.editor.onValueChange = [this] (int v)
    {
        setInOneStep<PeriodicWaveModulator> (v, &PeriodicWaveModulator::getOffset, &PeriodicWaveModulator::setOffset);
    };
    makeContinuous (dutyRatioSlider, [] (GenericModulator& mod, double value)
    {
        // The setter refuses a ratio that is not finite.
        static_cast<PeriodicWaveModulator&> (mod).setDutyRatio ((float) (value / 100.0));
    });
    constraintBox.onChange = [this]
    {
        if (const int id = constraintBox.getSelectedId(); id != 0)
            setInOneStep<PeriodicWaveModulator> (id, &PeriodicWaveModulator::getConstraint,
                                                 &PeriodicWaveModulator::setConstraint);
    };

    for (auto* c : std::initializer_list<juce::Component*> { &typeLabel, &typeBox, &intervalLabel, &intervalBox,
                                                            &offsetLabel, &offsetBox, &dutyRatioLabel, &dutyRatioSlider,
                                                            &constraintLabel, &constraintBox })
        addAndMakeVisible (c);
}

void PeriodicWaveEditor::updateDutyRatioEnablement()
{
    auto* wave = getWave();
    dutyRatioSlider.setEnabled (wave != nullptr && wave->getFunctionType() == WaveFunctionType::Square);
}

void PeriodicWaveEditor::refreshControls()
{
    auto* wave = getWave();

    if (wave == nullptr)
        return;

    typeBox.setSelectedId (wave->getFunctionType(), juce::dontSendNotification);
    intervalBox.editor.setValue (wave->getInterval(), false);
    offsetBox.editor.setValue (wave->getOffset(), false);
    dutyRatioSlider.setValue ((double) wave->getDutyRatio() * 100.0, juce::dontSendNotification);
    constraintBox.setSelectedId (wave->getConstraint(), juce::dontSendNotification);
    // This is also called here, so a type set from outside the box updates the slider's enabled
    // state too.
    updateDutyRatioEnablement();
}

void PeriodicWaveEditor::addCaptionedRow (juce::Rectangle<int>& area, juce::Component& caption, juce::Component& control)
{
    caption.setBounds (takeRow (area, labelHeight));
    control.setBounds (takeRow (area, rowHeight));
    takeRow (area, rowGap);
}

void PeriodicWaveEditor::resized()
{
    auto area = getContentArea();

    addCaptionedRow (area, typeLabel, typeBox);
    addCaptionedRow (area, intervalLabel, intervalBox);
    addCaptionedRow (area, offsetLabel, offsetBox);
    addCaptionedRow (area, dutyRatioLabel, dutyRatioSlider);
    addCaptionedRow (area, constraintLabel, constraintBox);
    // Extra rows from subclasses go after the constraint row, and the knob takes the height left
    // below them.
    layOutExtraRows (area);

    getIntensityKnob().setBounds (area);
}

//==============================================================================
ModulatorComponent* LargeFluctuationVelocity::createEditor()
{
    return new LargeFluctuationVelocityEditor (this);
}

LargeFluctuationVelocity::LargeFluctuationVelocityEditor::LargeFluctuationVelocityEditor (LargeFluctuationVelocity* m)
    : PeriodicWaveEditor (m)
{
    // The shared base constructor does not size the editor, so each subclass sets its own height.
    setSize (editorWidth, designedHeight);
}

//==============================================================================
ModulatorComponent* LargeFluctuationTiming::createEditor()
{
    return new LargeFluctuationEditor (this);
}

LargeFluctuationTiming::LargeFluctuationEditor::LargeFluctuationEditor (LargeFluctuationTiming* m)
    : PeriodicWaveEditor (m)
{
    // The ids are the snap divisions themselves, with noSnap (-1) for none, so the selected id is
    // stored as is: "1/3 Step" sets a snap of 3.
    snapBox.addItem ("No Snap", LargeFluctuationTiming::noSnap);
    snapBox.addItem ("1 Step", 1);
    snapBox.addItem ("1/2 Step", 2);
    snapBox.addItem ("1/3 Step", 3);
    snapBox.addItem ("1/4 Step", 4);
    snapBox.setJustificationType (juce::Justification::centred);
    snapBox.setTooltip ("Snapping");

    // This is repeated here because the base constructor's refresh could not reach the snap box,
    // whose items now exist.
    refreshControls();

    snapBox.onChange = [this]
    {
        // Id 0 means no selection and is skipped, while -1 is a real choice.
        if (const int id = snapBox.getSelectedId(); id != 0)
            setInOneStep<LargeFluctuationTiming> (id, &LargeFluctuationTiming::getSnap, &LargeFluctuationTiming::setSnap);
    };

    addAndMakeVisible (snapLabel);
    addAndMakeVisible (snapBox);
    setSize (editorWidth, designedHeight);
}

void LargeFluctuationTiming::LargeFluctuationEditor::refreshControls()
{
    PeriodicWaveEditor::refreshControls();

    // The cast yields null for any other modulator, and then the snap box is left as it is.
    if (auto* timing = dynamic_cast<LargeFluctuationTiming*> (getModulator()))
        snapBox.setSelectedId (timing->getSnap(), juce::dontSendNotification);
}

void LargeFluctuationTiming::LargeFluctuationEditor::layOutExtraRows (juce::Rectangle<int>& area)
{
    // The snap row goes after the constraint row, above the intensity knob.
    addCaptionedRow (area, snapLabel, snapBox);
}
