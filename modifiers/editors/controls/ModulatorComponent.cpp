/*
 * Builds the shared part of every modifier editor and passes each control change through a
 * gesture, so that undo records it as one step. A continuous control uses either the mouse
 * gesture, which the release watcher ends, or the timed gesture, which the timeouter's callbacks
 * begin and end. A one-step control opens and closes a local gesture for each change. Modifier
 * notifications refresh the knob and the subclass's controls, and a deleted modifier clears the
 * pointer that every path checks.
 */
#include "modifiers/editors/controls/ModulatorComponent.h"

#include "core/Globals.h"

#include <cmath>

ModulatorComponent::ModulatorComponent (GenericModulator* m, const juce::String& knobTitle)
    : modulator (m),
      intensityKnob (std::make_unique<RotarySliderTypeA> (knobTitle))
{
    setOpaque (true);

    if (modulator != nullptr)
        modulator->addListener (this);

    auto& knob = intensityKnob->getSlider();
    knob.setTextValueSuffix (" %");
    // The knob shows whole percents and puts a plus sign before positive values: an intensity of
    // 0.25 shows as +25 %, and zero shows as 0 %.
    knob.textFromValueFunction = [] (double value)
    {
        const auto text = juce::String ((juce::int64) std::nearbyint (value));
        return value > 0.0 ? "+" + text : text;
    };

    if (modulator != nullptr)
    {
        // The modifier gives its range, step and default as fractions; the knob works in percent,
        // so each is multiplied by 100.
        knob.setRange (modulator->getIntensityMin() * 100.0, modulator->getIntensityMax() * 100.0,
                       modulator->getIntensityStep() * 100.0);
        knob.setDoubleClickReturnValue (true, modulator->getIntensityDefault() * 100.0, juce::ModifierKeys::altModifier);
        knob.setValue (modulator->getIntensity() * 100.0, juce::dontSendNotification);
    }

    timeouter.onManipulationStart = [this]
    {
        if (modulator != nullptr)
            timedGesture.begin (*modulator);
    };
    timeouter.onManipulationEnd = [this] { timedGesture.end(); };
    // When another control takes over this modifier, the gesture is ended through the timeouter,
    // which keeps the timer's state in step with the gesture.
    timedGesture.onEndRequested = [this] { timeouter.endManipulationNow(); };

    // The knob's percent is turned back into a fraction: 25 becomes 0.25.
    makeContinuous (knob, [] (GenericModulator& mod, double value) { mod.setIntensity (value * 0.01); });

    addAndMakeVisible (*intensityKnob);
}

ModulatorComponent::~ModulatorComponent()
{
    // Off the list first: the gesture end below must not call back into a half-destroyed editor.
    if (modulator != nullptr)
        modulator->removeListener (this);

    // A drag in progress and any gathered wheel or key edits are ended here, so their undo steps
    // are recorded before the editor goes.
    mouseGesture.end();
    timeouter.endManipulationNow();
}

void ModulatorComponent::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
}

void ModulatorComponent::modulatorStateChanged (Modulator* m, int, int phase)
{
    // A gesture begin changes no value, so it does not refresh the controls; notifications from
    // other modifiers are ignored.
    if (phase == ModulatorChangePhase::GestureBegin || m != modulator || modulator == nullptr)
        return;

    intensityKnob->getSlider().setValue (modulator->getIntensity() * 100.0, juce::dontSendNotification);
    refreshControls();
}

void ModulatorComponent::modulatorDeleted (Modulator* m)
{
    if (m == modulator)
        modulator = nullptr;
}

void ModulatorComponent::makeContinuous (juce::Slider& slider, std::function<void (GenericModulator&, double)> write)
{
    // The watcher also hears events on the slider's child components, so a drag that starts on the
    // value box ends at the release as well.
    slider.addMouseListener (&releaseWatcher, true);
    slider.onValueChange = [this, &slider, write = std::move (write)] { continuousValueChanged (slider, write); };
}

void ModulatorComponent::continuousValueChanged (juce::Slider& slider,
                                                 const std::function<void (GenericModulator&, double)>& write)
{
    if (modulator == nullptr)
        return;

    // A change while the mouse holds the control belongs to the drag, which ends at the release;
    // any other change (wheel, keys, typed text) to the timer's gesture.
    if (slider.isMouseButtonDown (true) || releaseWatcher.releasingDoubleClick)
        mouseGesture.begin (*modulator);
    else
        timeouter.touch();

    // Beginning a gesture can end another control's gesture and run that owner's code, which may
    // delete the modifier, so the pointer is checked again.
    if (modulator == nullptr)
        return;

    write (*modulator, slider.getValue());
    modulator->notifyValueChanging();
}

void ModulatorComponent::changeInOneStep (const std::function<void (GenericModulator&)>& write)
{
    if (modulator == nullptr)
        return;

    // The gesture is local and ends within this call, so each change of a one-step control is its
    // own undo step.
    ModifierGesture gesture;
    gesture.begin (*modulator);

    // The pointer is checked again for the same reason as in continuous changes: beginning the
    // gesture can run other owners' code.
    if (modulator != nullptr)
        write (*modulator);

    gesture.end();
}

void ModulatorComponent::initPercentSlider (juce::Slider& slider, double minimum, double maximum, double resetValue)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, rowHeight);
    // The step of 1 keeps the slider in whole percents.
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextValueSuffix (" %");
    slider.setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
    slider.setLookAndFeel (&sliderLookAndFeel);
}

juce::Rectangle<int> ModulatorComponent::getContentArea() const
{
    return { margin, margin, juce::jmax (0, getWidth() - 2 * margin), juce::jmax (0, getHeight() - 2 * margin) };
}

juce::Rectangle<int> ModulatorComponent::takeRow (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
