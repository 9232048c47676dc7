/*
 * Velocity modifiers. GainVelocity scales each note by one plus its intensity. AccentModulator
 * runs two periodic accent patterns over the step grid and blends their velocities. Both keep
 * their intensity in the base class and write it through createCommonXml and restoreCommonState.
 * The accent's periods, offsets and mix sit in atomics, so processNote reads them without a lock
 * while the setters and restoreFromXml store them.
 */
#include "modifiers/GainAndAccentModulators.h"

#include "modifiers/ModulatorMaths.h"

#include <cstdlib>

//==============================================================================
GainVelocity::GainVelocity (const juce::XmlElement* state)
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1)
{
    // A null state leaves the defaults from the base constructor.
    if (state != nullptr)
        GainVelocity::restoreFromXml (*state);
}

std::unique_ptr<juce::XmlElement> GainVelocity::createXml() const
{
    return createCommonXml();
}

void GainVelocity::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
}

// Example: intensity 0.5 and velocity 0.8 give 1.2, which is clamped to 1; intensity -1 gives 0
// for every note.
void GainVelocity::processNote (double, int, int, int, int, float velocity, int,
                                double*, float* velocityOut, int*, bool*, ModulatorMetaInfo*) noexcept
{
    *velocityOut = ModulatorMaths::clampedVelocity ((1.0 + getIntensity()) * (double) velocity);
}

//==============================================================================
AccentModulator::AccentModulator()
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1)
{
}

bool AccentModulator::setInterval (int steps) noexcept
{
    // isAccented takes the step modulo the period, so zero and negative periods are refused here.
    if (steps < 1)
        return false;

    interval.store (steps);
    return true;
}

bool AccentModulator::setInterval2 (int steps) noexcept
{
    if (steps < 1)
        return false;

    interval2.store (steps);
    return true;
}

bool AccentModulator::setAbMix (double weightOfA) noexcept
{
    // Only NaN and infinity are refused; any finite weight is stored, including one outside 0..1.
    if (! std::isfinite (weightOfA))
        return false;

    abMix.store (weightOfA);
    return true;
}

std::unique_ptr<juce::XmlElement> AccentModulator::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("interval", getInterval());
    xml->setAttribute ("offset", getOffset());
    xml->setAttribute ("interval2", getInterval2());
    xml->setAttribute ("offset2", getOffset2());
    xml->setAttribute ("abmix", getAbMix());
    return xml;
}

void AccentModulator::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);

    // A period below one step cannot be used (the accent test divides by it): the default stays.
    if (! setInterval (readInt (state, "interval", defaultInterval)))
        setInterval (defaultInterval);

    if (! setInterval2 (readInt (state, "interval2", defaultInterval2)))
        setInterval2 (defaultInterval2);

    // Offsets are taken as read, of any size; isAccented reduces them by the period.
    setOffset (readInt (state, "offset", defaultOffset));
    setOffset2 (readInt (state, "offset2", defaultOffset2));
    // readFiniteDouble already replaces a missing or non-finite abmix with the default, which
    // gives pattern A the whole weight.
    setAbMix (readFiniteDouble (state, "abmix", defaultAbMix));
}

bool AccentModulator::isAccented (int step, int period, int phaseOffset, int stepsPerBeat) noexcept
{
    if (period < 1)
        return false;

    // Integer division first: stepsPerBeat 4 or 16 gives a tolerance of 0.125 or 0.5, so only the
    // exact step matches; 32 gives 1.0, which also takes the neighbouring steps.
    const double tolerance = (double) (stepsPerBeat / 4) * 0.125;
    const int phase = phaseOffset % period;   // keeps the sign of the offset
    const int position = ModulatorMaths::positiveModulo (step, period);
    // Example: step 9, period 4, offset 5 gives phase 1 and position 1, a difference of 0, so the
    // step is accented.
    return std::abs ((double) position - (double) phase) <= tolerance;
}

void AccentModulator::processNote (double, int step, int stepsPerBeat, int, int, float velocity, int,
                                   double*, float* velocityOut, int*, bool*, ModulatorMetaInfo*) noexcept
{
    const double intensity = getIntensity();

    auto patternVelocity = [&] (int period, int phaseOffset)
    {
        // Example: intensity 0.5 and velocity 0.8 give 1.2 on an accented step and 0.4 on the
        // others.
        const double factor = isAccented (step, period, phaseOffset, stepsPerBeat) ? 1.0 + intensity
                                                                                  : 1.0 - intensity;
        return (float) (factor * (double) velocity);
    };

    const float velocityA = patternVelocity (interval.load(), offset.load());
    const float velocityB = patternVelocity (interval2.load(), offset2.load());
    const double mix = abMix.load();

    *velocityOut = ModulatorMaths::clampedVelocity ((1.0 - mix) * (double) velocityB + mix * (double) velocityA);
}
