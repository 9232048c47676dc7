#pragma once

#include "core/model/TrackActions.h"
#include "core/TrackTestSupport.h"
#include "core/files/XmlText.h"
#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "ui/widgets/GestureTimers.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"
#include "modifiers/editors/controls/ModulatorComponent.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EditorTest
{
using namespace TrackTest;

// The keyboard modifiers the mouse events carry (the X11 peer keeps them in the global state).
struct HeldKeys
{
    explicit HeldKeys (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys; }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
};

// One wheel turn through the window's peer.
inline void wheel (TestWindow& window, juce::Point<float> position, float deltaY)
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, time += 100, details);
}

// The centre of a component in the coordinates of an ancestor (a window's content).
inline juce::Point<float> centreIn (juce::Component& ancestor, juce::Component& component)
{
    return ancestor.getLocalArea (&component, component.getLocalBounds()).toFloat().getCentre();
}

inline juce::Rectangle<int> boundsIn (juce::Component& ancestor, juce::Component& component)
{
    return ancestor.getLocalArea (&component, component.getLocalBounds());
}

// Records the phases a modifier's listeners are told, in order.
struct PhaseRecorder : public ModulatorChangeStateListener
{
    explicit PhaseRecorder (Modulator& m) : modulator (m) { modulator.addListener (this); }
    ~PhaseRecorder() override { modulator.removeListener (this); }

    void modulatorStateChanged (Modulator*, int, int phase) override { phases.push_back (phase); }
    void modulatorDeleted (Modulator*) override {}

    Modulator& modulator;
    std::vector<int> phases;
};

// What the undo history, the modified flag and one modifier hold at a moment.
struct ModifierState
{
    juce::String xml;
    int records = 0;
    bool modified = false;
};

// A document with a track holding a few notes (so rebuilds have work), not modified, without undo
// steps, and helpers to reach its modifiers and their editors.
class EditorFixture : public TrackFixture
{
public:
    void SetUp() override
    {
        TrackFixture::SetUp();

        for (int step = 0; step < track->getNumSteps(); step += 2)
            for (int note : { 48, 52, 55 })
                track->setNote (step, note, noteData (0.6f, 240), false);
    }

    Modulator& modulatorAt (int index) { return *track->getModulators()[index]; }

    template <typename Type>
    Type& modifier (int index) { return dynamic_cast<Type&> (modulatorAt (index)); }

    template <typename Editor = ModulatorComponent>
    std::unique_ptr<Editor> makeEditor (int index)
    {
        auto* editor = modulatorAt (index).createEditor();
        EXPECT_NE (dynamic_cast<Editor*> (editor), nullptr);
        return std::unique_ptr<Editor> (dynamic_cast<Editor*> (editor));
    }

    juce::String xmlOf (int index) { return XmlText::toText (*modulatorAt (index).createXml()); }
    int records() { return document.getActionManager().getNumActions(); }

    ModifierState stateOf (int index) { return { xmlOf (index), records(), document.isModified() }; }

    // Until the gesture timers have ended every gesture they hold open, however long their quiet
    // period and ticks take on a busy machine, and a tick more: a wait on the outcome, not a time.
    static void waitForGestureTimer()
    {
        TestWindow::pump (ManipulationTimeouter::periodMs);
        EXPECT_TRUE (TestWindow::pumpUntil ([] { return ModifierGesture::countOpenGestures() == 0; }))
            << "a gesture stays open";
        TestWindow::pump (ManipulationTimeouter::periodMs);
    }
};
}
