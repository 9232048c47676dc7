/*
 * Shift moves every note by a fixed share of a beat; Swing delays the steps that are odd multiples
 * of a period, checked at the period and, when asked, at each halving of it.
 */
#include "modifiers/ShiftAndSwingModulators.h"

//==============================================================================
ShiftModulator::ShiftModulator (const juce::XmlElement* state)
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1)
{
    if (state != nullptr)
        ShiftModulator::restoreFromXml (*state);
}

std::unique_ptr<juce::XmlElement> ShiftModulator::createXml() const
{
    return createCommonXml();
}

void ShiftModulator::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
}

// Example: intensity 0.5 with 4 steps per beat moves each note 0.5 steps later; intensity -1 moves
// it a whole quarter beat, 1 step, earlier.
void ShiftModulator::processNote (double, int, int stepsPerBeat, int, int, float, int,
                                  double* timingOffset, float*, int*, bool*, ModulatorMetaInfo*) noexcept
{
    *timingOffset = getIntensity() * (double) stepsPerBeat * 0.25;
}

//==============================================================================
SwingModulator::SwingModulator()
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1)
{
}

bool SwingModulator::setInterval (int steps) noexcept
{
    if (steps < 1)
        return false;

    interval.store (steps);
    return true;
}

std::unique_ptr<juce::XmlElement> SwingModulator::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("interval", getInterval());
    xml->setAttribute ("applytolowintv", getApplyToLowerIntervals() ? "1" : "0");
    return xml;
}

void SwingModulator::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);

    // A period below one step cannot be used (the step test divides by it): the default stays.
    if (! setInterval (readInt (state, "interval", defaultInterval)))
        setInterval (defaultInterval);

    setApplyToLowerIntervals (readBool (state, "applytolowintv", false));
}

void SwingModulator::processNote (double, int step, int, int, int, float, int,
                                  double* timingOffset, float*, int*, bool*, ModulatorMetaInfo*) noexcept
{
    const double intensity = getIntensity();
    const bool halve = getApplyToLowerIntervals();

    // 64-bit so that twice a large period read from a file cannot overflow.
    int64_t period = interval.load();
    const int64_t s = step;

    while (period >= 1)
    {
        // A step that is an odd multiple of one period is an even multiple of each half of it, so
        // at most one period matches. Example: interval 2, halving on, intensity 0.6: step 2 gets
        // 0.4 at period 2 and step 1 gets 0.2 at period 1. A step that matches no period keeps the
        // offset the caller passed in.
        if (s % period == 0 && s % (2 * period) != 0)
            *timingOffset = (double) period * intensity * 0.3333333333333333;

        // The loop stops at an odd period, so it never divides down to 0.
        if (! halve || period % 2 != 0)
            break;

        period /= 2;
    }
}
