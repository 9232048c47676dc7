#pragma once

#include "modifiers/Modulator.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "modifiers/editors/controls/RotarySliderTypeA.h"
#include "ui/widgets/GestureTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The base of every modifier editor: the intensity knob (in percent), the dark background, the
// registration with the modifier, the gestures that make each edit one undo step, and the
// refresh through which undo, redo, the modifier's button and other editors show at once.
//
// Gestures: a knob or slider dragged with the mouse is one gesture from press to release, however
// long it pauses; wheel turns, arrow keys and typed values are gathered by the gesture timer and
// end 500 ms after the last one; a combo box, number box or toggle is one gesture per change.
// A gesture begins only with its first real change, so a press that changes nothing sends nothing.
//
// The modifier is not owned and may be deleted first: the pointer is then cleared and the
// controls change nothing. An editor deleted mid-gesture ends the gesture first.
class ModulatorComponent : public juce::Component,
                           public ModulatorChangeStateListener
{
public:
    // Layout constants of every editor.
    static constexpr int labelHeight = 22;     // caption row
    static constexpr int rowHeight = 20;       // control row
    static constexpr int rowGap = 5;           // after a control row
    static constexpr int toggleGap = 5;        // extra gap before a toggle row
    static constexpr int knobHeight = 150;     // the intensity knob's area
    static constexpr int editorWidth = 200;
    static constexpr int margin = 10;          // around the rows

    ModulatorComponent (GenericModulator* modulator, const juce::String& knobTitle);
    ~ModulatorComponent() override;

    // Sets every control of the editor from the modifier without sending change callbacks.
    virtual void refreshControls() = 0;

    // The edited modifier; null once it has been deleted.
    GenericModulator* getModulator() const noexcept { return modulator; }

    RotarySliderTypeA& getIntensityKnob() noexcept { return *intensityKnob; }

    // Whether a gesture of this editor is open (tests and the window's owner).
    bool isGestureOpen() const noexcept { return mouseGesture.isOpen() || timedGesture.isOpen(); }

    void paint (juce::Graphics&) override;

    // ModulatorChangeStateListener: every phase but the gesture begin refreshes the controls.
    void modulatorStateChanged (Modulator*, int flags, int phase) override;
    void modulatorDeleted (Modulator*) override;

protected:
    // Wires a knob or slider whose changes are continuous. write gets the live modifier and the
    // slider's value; a value-changing notification follows.
    void makeContinuous (juce::Slider& slider, std::function<void (GenericModulator&, double)> write);

    // One change of a one-step control: gesture begin, write, gesture end. Nothing without a
    // modifier.
    void changeInOneStep (const std::function<void (GenericModulator&)>& write);

    // A one-step change of one setting of the modifier (of type Modifier), made only when the new
    // value differs from the setting: a number box also reports the value it already holds.
    template <typename Modifier, typename Value, typename Getter, typename Setter>
    void setInOneStep (Value value, Getter get, Setter set)
    {
        auto* m = dynamic_cast<Modifier*> (getModulator());

        if (m == nullptr || std::invoke (get, *m) == value)
            return;

        changeInOneStep ([value, set] (GenericModulator& mod) { std::invoke (set, static_cast<Modifier&> (mod), value); });
    }

    // A horizontal slider in whole percent with its editable value box (50 px) on its right; a
    // double-click, or a click with Alt held, returns it to resetValue.
    void initPercentSlider (juce::Slider& slider, double minimum, double maximum, double resetValue);

    // The area of the rows: the bounds less the margin on every side, never negative.
    juce::Rectangle<int> getContentArea() const;

    // Takes a row of the given height from the top of the area, clipped to what is left.
    static juce::Rectangle<int> takeRow (juce::Rectangle<int>& area, int height);

    ManipulationTimeouter timeouter;

private:
    // Ends the mouse gesture of a continuous control at the release. The framework runs a
    // double-click's change after the release, so a double-click ends its gesture after that.
    struct ReleaseWatcher : juce::MouseListener
    {
        explicit ReleaseWatcher (ModulatorComponent& o) : owner (o) {}

        void mouseDown (const juce::MouseEvent&) override { releasingDoubleClick = false; }

        void mouseUp (const juce::MouseEvent& e) override
        {
            releasingDoubleClick = e.getNumberOfClicks() >= 2;

            if (! releasingDoubleClick)
                owner.mouseGesture.end();
        }

        void mouseDoubleClick (const juce::MouseEvent&) override
        {
            releasingDoubleClick = false;
            owner.mouseGesture.end();
        }

        ModulatorComponent& owner;
        bool releasingDoubleClick = false;
    };

    void continuousValueChanged (juce::Slider&, const std::function<void (GenericModulator&, double)>& write);

    GenericModulator* modulator;
    ParamController sliderLookAndFeel;
    std::unique_ptr<RotarySliderTypeA> intensityKnob;
    ModifierGesture mouseGesture, timedGesture;
    ReleaseWatcher releaseWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorComponent)
};
