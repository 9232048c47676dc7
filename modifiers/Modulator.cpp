/*
 * The base of the note modifiers. It holds up to three values under a spin lock (the first is the
 * intensity), each checked against the range given at construction, along with a uuid, a bypass
 * flag and a listener list. Subclasses build their XML on createCommonXml and restore through
 * restoreCommonState, then add their own attributes with the read helpers, which fall back to
 * defaults. Every notification goes through callListeners.
 */
#include "modifiers/Modulator.h"

#include "core/model/Uuid.h"
#include "core/files/XmlText.h"

#include <cmath>

juce::String createModulatorUuid()
{
    return makeUuid();
}

// valueCount is limited to 1..3, so a request for 0 values becomes 1 and a request for 5 becomes
// 3.
Modulator::Modulator (double minValue, double maxValue, double stepValue, double defaultValue,
                      int fixed, int numValues)
    : values { defaultValue, 0.0, 0.0 },
      intensityMin (minValue), intensityMax (maxValue), intensityStep (stepValue),
      intensityDefault (defaultValue),
      uuid (createModulatorUuid()),
      intensityFixed (fixed),
      valueCount (juce::jlimit (1, 3, numValues))
{
}

Modulator::~Modulator()
{
    // Each listener still registered gets this pointer before the members are destroyed.
    callListeners ([this] (ModulatorChangeStateListener& l) { l.modulatorDeleted (this); });
}

bool Modulator::isAcceptedValue (double x) const noexcept
{
    // The range is inclusive: with -1..1, both -1 and 1 are accepted, while 1.0001, NaN and
    // infinity are not.
    return std::isfinite (x) && x >= intensityMin && x <= intensityMax;
}

bool Modulator::setIntensity (double x) noexcept
{
    if (! isAcceptedValue (x))
        return false;

    // The other two values are cleared, so a modifier that uses all three must set them afterwards
    // with setValues.
    const ValueSpinLock::ScopedLock sl (valueLock);
    values[0] = x;
    values[1] = 0.0;
    values[2] = 0.0;
    return true;
}

bool Modulator::setValues (double v0, double v1, double v2) noexcept
{
    // All three values are checked before any is written, so a refused call changes nothing.
    if (! (isAcceptedValue (v0) && isAcceptedValue (v1) && isAcceptedValue (v2)))
        return false;

    const ValueSpinLock::ScopedLock sl (valueLock);
    values[0] = v0;
    values[1] = v1;
    values[2] = v2;
    return true;
}

double Modulator::getIntensity() const noexcept
{
    const ValueSpinLock::ScopedLock sl (valueLock);
    return values[0];
}

std::array<double, 3> Modulator::getValues() const noexcept
{
    const ValueSpinLock::ScopedLock sl (valueLock);
    return { values[0], values[1], values[2] };
}

ModulatorComponent* Modulator::createEditor()
{
    return nullptr;
}

// An empty pointer; the modifiers shown override this with createCommonXml plus their own
// attributes.
std::unique_ptr<juce::XmlElement> Modulator::createXml() const
{
    return {};
}

std::unique_ptr<juce::XmlElement> Modulator::createCommonXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("Modulator");
    xml->setAttribute ("name", getTypeName());
    xml->setAttribute ("uuid", uuid);
    xml->setAttribute ("type", getKind());
    xml->setAttribute ("intensity", getIntensity());
    xml->setAttribute ("bypassed", isBypassed() ? "1" : "0");
    return xml;
}

void Modulator::restoreCommonState (const juce::XmlElement& state)
{
    // A state without a uuid gets a fresh one rather than keeping the current id.
    uuid = state.hasAttribute ("uuid") ? XmlText::getOwnString (state, "uuid") : createModulatorUuid();
    // A missing intensity reads as 0.0; if that lies outside the range, setIntensity refuses it
    // and the previous intensity stays.
    setIntensity (XmlText::getDouble (state, "intensity", 0.0));
    bypassed.store (readBool (state, "bypassed", false));
}

int Modulator::readInt (const juce::XmlElement& state, const char* name, int defaultValue)
{
    return XmlText::getInt (state, name, defaultValue);
}

double Modulator::readFiniteDouble (const juce::XmlElement& state, const char* name, double defaultValue)
{
    const auto value = XmlText::getDouble (state, name, defaultValue);
    // The default is used for NaN and infinity as well as for a missing attribute.
    return std::isfinite (value) ? value : defaultValue;
}

bool Modulator::readBool (const juce::XmlElement& state, const char* name, bool defaultValue)
{
    return state.getBoolAttribute (name, defaultValue);
}

void Modulator::addListener (ModulatorChangeStateListener* listener)
{
    // Null is ignored.
    if (listener != nullptr)
        listeners.add (listener);
}

void Modulator::removeListener (ModulatorChangeStateListener* listener)
{
    // Every instance of the listener is removed, so one call undoes repeated adds.
    listeners.removeAllInstancesOf (listener);
}

// Walks a copy, and skips entries that an earlier call removed, so a listener may leave the list
// (or make another one leave it) while it is being told.
template <typename Callback>
void Modulator::callListeners (Callback&& callback)
{
    const auto snapshot = listeners;

    for (int i = 0; i < snapshot.size(); ++i)
    {
        auto* listener = snapshot.getUnchecked (i);

        if (listeners.contains (listener))
            callback (*listener);
    }
}

void Modulator::notifyStateChanged (int flags, int phase)
{
    // Flags of 0 stand for the modifier's own kind, so a plain notification from a gain reports
    // ModulatorKind::Velocity.
    const int effectiveFlags = flags != 0 ? flags : getKind();
    callListeners ([this, effectiveFlags, phase] (ModulatorChangeStateListener& l)
                   { l.modulatorStateChanged (this, effectiveFlags, phase); });
}

void Modulator::notifyGestureBegin (int flags)     { notifyStateChanged (flags, ModulatorChangePhase::GestureBegin); }
void Modulator::notifyGestureEnd (int flags)       { notifyStateChanged (flags, ModulatorChangePhase::GestureEnd); }
void Modulator::notifyValueChanging (int flags)    { notifyStateChanged (flags, ModulatorChangePhase::ValueChanging); }

void Modulator::notifyTouched()
{
    callListeners ([this] (ModulatorChangeStateListener& l) { l.modulatorTouched (this); });
}

void Modulator::notifyCycleMarkers (int offset, int interval)
{
    callListeners ([offset, interval] (ModulatorChangeStateListener& l) { l.showCycleMarkers (offset, interval); });
}
