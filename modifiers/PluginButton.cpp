#include "modifiers/PluginButton.h"

PluginButton::PluginButton (const juce::String& shortName, GenericModulator* m, MillisecondClock clock)
    : juce::TextButton (shortName), modulator (m), timeouter (std::move (clock))
{
    if (modulator != nullptr)
        modulator->addListener (this);

    setLookAndFeel (&markerLookAndFeel);
    updateFromModulator();
    // In the row's header: a click on the light leaves the keys with the roll; one on the body
    // opens the modifier's window, which takes them.
    setMouseClickGrabsKeyboardFocus (false);

    timeouter.onManipulationStart = [this]
    {
        if (modulator != nullptr)
            wheelGesture.begin (*modulator);
    };
    timeouter.onManipulationEnd = [this] { wheelGesture.end(); };
    wheelGesture.onEndRequested = [this] { timeouter.endManipulationNow(); };
}

PluginButton::~PluginButton()
{
    if (modulator != nullptr)
        modulator->removeListener (this);

    timeouter.endManipulationNow();
    setLookAndFeel (nullptr);
}

void PluginButton::updateFromModulator()
{
    if (modulator == nullptr)
        return;

    const auto values = modulator->getValues();
    const double maximum = modulator->getIntensityMax();
    const double minimum = modulator->getIntensityMin();

    markerLookAndFeel.markers.clear();

    for (int i = 0; i < modulator->getValueCount(); ++i)
    {
        const double v = values[(size_t) i];
        const double scale = v >= 0.0 ? maximum : -minimum;
        markerLookAndFeel.markers.push_back (scale > 0.0 ? v / scale : 0.0);
    }

    markerLookAndFeel.bypassed = modulator->isBypassed();
}

void PluginButton::modulatorStateChanged (Modulator* m, int, int)
{
    if (m != modulator)
        return;

    updateFromModulator();
    repaint();
}

void PluginButton::modulatorDeleted (Modulator* m)
{
    if (m != modulator)
        return;

    modulator->removeListener (this);
    modulator = nullptr;
}

void PluginButton::toggleBypass()
{
    if (modulator == nullptr)
        return;

    ModifierGesture gesture;
    gesture.begin (*modulator);

    if (modulator != nullptr)
        modulator->setBypassed (! modulator->isBypassed());

    gesture.end();
}

void PluginButton::mouseDown (const juce::MouseEvent& e)
{
    // The LED is a switch of its own: the button shows no press for it.
    pressedOnLed = isOnLed (e.position);

    if (! pressedOnLed)
        juce::TextButton::mouseDown (e);
}

void PluginButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressedOnLed)
        juce::TextButton::mouseDrag (e);
}

void PluginButton::mouseUp (const juce::MouseEvent& e)
{
    // Moved, not held: a slow click on the LED still switches it.
    const bool moved = e.getDistanceFromDragStart() > movementTolerance;

    if (pressedOnLed)
    {
        pressedOnLed = false;

        if (isOnLed (e.position) && ! moved)
            toggleBypass();

        return;
    }

    const juce::Component::SafePointer<PluginButton> safeThis (this);
    juce::TextButton::mouseUp (e);

    if (safeThis != nullptr && ! moved && ! isOnLed (e.position) && onBodyClick)
        onBodyClick (e);
}

void PluginButton::mouseEnter (const juce::MouseEvent& e)
{
    if (modulator != nullptr && ! modulator->isIntensityFixed())
    {
        // Hovering only shows which lanes the modifier affects: no rebuild, no modified mark.
        modulator->notifyTouched();
        return;
    }

    juce::TextButton::mouseEnter (e);
}

void PluginButton::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCtrlDown() || modulator == nullptr || modulator->isIntensityFixed())
    {
        juce::TextButton::mouseWheelMove (e, wheel);   // the parent scrolls
        return;
    }

    const double current = modulator->getIntensity();
    const double next = juce::jlimit (modulator->getIntensityMin(), modulator->getIntensityMax(),
                                      current + (double) wheel.deltaY * wheelScale);

    // A turn against a bound changes nothing: no gesture, no rebuild, no modified mark.
    if (next == current)
        return;

    timeouter.touch();

    if (modulator == nullptr)
        return;

    modulator->setIntensity (next);
    modulator->notifyValueChanging();
}
