#pragma once

#include "modifiers/Modulator.h"
#include "modifiers/editors/button/ButtonWithIntensityMarkerLookAndFeel.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/widgets/GestureTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A modifier in its track row: the short name, a power LED in the left square that switches the
// modifier's bypass, and one bar per modifier value. A click on the rest of the button is handed
// to onBodyClick (the track panel opens the modifier's window); Ctrl + mouse wheel changes the
// intensity; hovering makes the track flash the lanes the modifier affects.
//
// A bypass click is one undo step; a run of Ctrl + wheel turns is one undo step ending 500 ms
// after the last turn. The modifier is not owned: once it is deleted the button keeps its last
// look and ignores the LED and the wheel. Message thread only.
class PluginButton : public juce::TextButton,
                     public ModulatorChangeStateListener
{
public:
    // A wheel turn's delta y is scaled by this to an intensity change.
    static constexpr double wheelScale = 0.5;
    // A press and release further apart than this (pixels) is a drag, not a click.
    static constexpr int movementTolerance = 4;

    // The clock times the wheel gesture's quiet period (tests pass their own).
    PluginButton (const juce::String& shortName, GenericModulator* modulator,
                  MillisecondClock clock = monotonicMilliseconds);
    // Ends an open wheel gesture first, so the turns made so far keep their undo step.
    ~PluginButton() override;

    // A click outside the LED square, with the mouse not moved between press and release.
    std::function<void (const juce::MouseEvent&)> onBodyClick;

    GenericModulator* getModulator() const noexcept { return modulator; }
    const ButtonWithIntensityMarkerLookAndFeel& getMarkerLookAndFeel() const noexcept { return markerLookAndFeel; }

    // The LED square: the left height x height pixels.
    bool isOnLed (juce::Point<float> position) const noexcept { return position.x < (float) getHeight(); }

    void modulatorStateChanged (Modulator* modulator, int flags, int phase) override;
    void modulatorDeleted (Modulator* modulator) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void updateFromModulator();
    void toggleBypass();

    ButtonWithIntensityMarkerLookAndFeel markerLookAndFeel;
    GenericModulator* modulator = nullptr;
    ManipulationTimeouter timeouter;
    ModifierGesture wheelGesture;
    bool pressedOnLed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginButton)
};
