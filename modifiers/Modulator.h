#pragma once

#include "modifiers/NoteNumberSet.h"
#include "modifiers/ValueSpinLock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

class Modulator;
class GenericModulator;
class ModulatorComponent;

// What a modifier works on; read as bits it also names the value lanes a change concerns
// (1 timing, 2 velocity, 4 duration), and it picks which of a track's three bypass switches
// skips the modifier.
namespace ModulatorKind
{
    enum : int
    {
        Timing = 1,
        Velocity = 2,
        Generic = 7
    };
}

// The phase argument of ModulatorChangeStateListener::modulatorStateChanged.
namespace ModulatorChangePhase
{
    enum : int
    {
        GestureBegin = 0,   // the listener keeps the state before the gesture
        GestureEnd = 2,     // one undo step, then a rebuild
        ValueChanging = 3   // a value changed (inside a gesture, or by undo and redo)
    };
}

// The per-step context a track fills before the notes of a step go through the chain.
struct ModulatorMetaInfo
{
    virtual ~ModulatorMetaInfo() = default;

    NoteNumberSet stepNoteSet;      // every note present at the step, muted ones included
    NoteNumberSet unmutedNotes;     // the notes present at the step and not muted by the user
    double averageLength = 0.0;     // mean length in beats (durationTick / 960), 0 for an empty step
};

// Told of a modifier's changes. Called on the message thread, in registration order.
class ModulatorChangeStateListener
{
public:
    virtual ~ModulatorChangeStateListener() = default;

    // phase is a ModulatorChangePhase; flags are lane bits (the modifier's kind unless the
    // sender named others).
    virtual void modulatorStateChanged (Modulator* modulator, int flags, int phase) = 0;

    // From the modifier's destructor; the listener may remove itself during the call.
    virtual void modulatorDeleted (Modulator* modulator) = 0;

    // The user touched a control of the modifier without changing it.
    virtual void modulatorTouched (Modulator*) {}

    // The modifier's editor asks for markers on every step n with (n - offset) mod interval = 0.
    virtual void showCycleMarkers (int /*offset*/, int /*interval*/) {}
};

// The abstract note modifier: an intensity with its range, up to three values guarded by a spin
// lock, a bypass flag, a uuid and a listener list. Concrete modifiers derive from GenericModulator.
//
// A schedule pass may run on the engine thread while the message thread edits the modifier:
// the value triple is only touched under the spin lock, every other setting is a single atomic,
// and anything larger is swapped in whole.
class Modulator
{
public:
    virtual ~Modulator();

    // Clears what a modifier accumulates over one schedule pass.
    virtual void reset() noexcept {}

    // Ignored (returns false) unless x is finite and within [intensityMin, intensityMax];
    // otherwise the values become {x, 0, 0}. Sends no notification.
    bool setIntensity (double x) noexcept;

    // Ignored (returns false) unless all three are finite and within the intensity range.
    bool setValues (double v0, double v1, double v2) noexcept;

    double getIntensity() const noexcept;
    std::array<double, 3> getValues() const noexcept;

    double getIntensityMin() const noexcept      { return intensityMin; }
    double getIntensityMax() const noexcept      { return intensityMax; }
    double getIntensityStep() const noexcept     { return intensityStep; }
    double getIntensityDefault() const noexcept  { return intensityDefault; }
    bool isIntensityFixed() const noexcept       { return intensityFixed != 0; }
    int getValueCount() const noexcept           { return valueCount; }

    bool isBypassed() const noexcept             { return bypassed.load(); }
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed.store (shouldBeBypassed); }

    const juce::String& getUuid() const noexcept { return uuid; }

    // The editor for this modifier, owned by the caller; null where the user interface has none.
    virtual ModulatorComponent* createEditor();
    // Whether createEditor makes one, without making it: a track row shows a button for each
    // modifier with an editor and builds the editor only when the button first opens it.
    virtual bool hasEditor() const noexcept { return false; }

    virtual juce::String getTypeName() const = 0;       // persisted "name" and the factory key
    virtual juce::String getDisplayName() const = 0;    // window title
    virtual juce::String getShortName() const = 0;      // button text
    virtual int getKind() const noexcept = 0;           // a ModulatorKind

    // The "Modulator" element with the whole state, owned by the caller.
    virtual std::unique_ptr<juce::XmlElement> createXml() const;

    // Sets the whole state from such an element; tells no listener.
    virtual void restoreFromXml (const juce::XmlElement& state) = 0;

    // The per-note side of the modifier; null for a modifier without one.
    virtual GenericModulator* asGenericModulator() noexcept { return nullptr; }

    // Appends the listener, without a duplicate test.
    void addListener (ModulatorChangeStateListener* listener);
    // Removes every occurrence.
    void removeListener (ModulatorChangeStateListener* listener);
    const juce::Array<ModulatorChangeStateListener*>& getListeners() const noexcept { return listeners; }

    // modulatorStateChanged with phase 0, 2 or 3 on every listener; flags 0 means getKind().
    void notifyGestureBegin (int flags = 0);
    void notifyGestureEnd (int flags = 0);
    void notifyValueChanging (int flags = 0);
    void notifyTouched();
    void notifyCycleMarkers (int offset, int interval);

protected:
    Modulator (double intensityMin, double intensityMax, double intensityStep,
               double intensityDefault, int intensityFixed, int valueCount);

    // The element with the five common attributes; subclasses append their own.
    std::unique_ptr<juce::XmlElement> createCommonXml() const;

    // Reads uuid, intensity and bypass; subclasses read their own attributes after it.
    void restoreCommonState (const juce::XmlElement& state);

    // The lock of the value triple, also used by subclasses to swap their tables in.
    const ValueSpinLock& getValueLock() const noexcept { return valueLock; }

    // Attribute readers for state from outside. A missing attribute gives the default; so does
    // a double that is not finite.
    static int readInt (const juce::XmlElement& state, const char* name, int defaultValue);
    static double readFiniteDouble (const juce::XmlElement& state, const char* name, double defaultValue);
    static bool readBool (const juce::XmlElement& state, const char* name, bool defaultValue);

private:
    bool isAcceptedValue (double x) const noexcept;
    void notifyStateChanged (int flags, int phase);

    template <typename Callback>
    void callListeners (Callback&& callback);

    ValueSpinLock valueLock;
    double values[3];
    std::atomic<bool> bypassed { false };
    const double intensityMin, intensityMax, intensityStep, intensityDefault;
    juce::Array<ModulatorChangeStateListener*> listeners;
    juce::String uuid;
    const int intensityFixed;
    const int valueCount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Modulator)
};

// A modifier that works on one note at a time. The chain calls processNote for every note of a
// step, steps in ascending order, after Modulator::reset.
class GenericModulator : public Modulator
{
public:
    // position: the note's step plus the offsets of the modifiers before this one (steps).
    // step: the note's own step, from 0. velocity, durationTicks: the running values, also
    // behind velocityOut and durationOut, which the modifier may overwrite. timingOffset and
    // muted are this modifier's own results, preset to 0 and false by the caller.
    virtual void processNote (double position, int step, int stepsPerBeat, int stepCount,
                              int noteNumber, float velocity, int durationTicks,
                              double* timingOffset, float* velocityOut, int* durationOut,
                              bool* muted, ModulatorMetaInfo* meta) noexcept = 0;

    GenericModulator* asGenericModulator() noexcept override { return this; }

protected:
    using Modulator::Modulator;
};

// A fresh identifier: 32 lowercase hexadecimal digits of a random version-4 uuid.
juce::String createModulatorUuid();
