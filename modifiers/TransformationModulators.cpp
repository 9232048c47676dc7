/*
 * Evaluates periodic wave shapes at a step, bends them with a constraint, and lets two modifiers
 * share one wave setup: one scales velocity by the wave, the other moves notes in time by it,
 * optionally snapped to a grid. The wave settings are checked when set, and values read from files
 * fall back to defaults when they are unusable.
 */
#include "modifiers/TransformationModulators.h"

#include "modifiers/ModulatorMaths.h"

#include <cmath>
#include <limits>

namespace
{
    // (x - offset) modulo interval, taken non-negative.
    double periodPosition (double interval, double offset, double x)
    {
        // std::fmod keeps the sign of x - offset; with interval 4, offset 1 and x 0, fmod gives
        // -1, which is returned as 3.
        const double p = std::fmod (x - offset, interval);
        return p < 0.0 ? p + interval : p;
    }
}

double fallingRamp (double interval, double offset, double x)
{
    // Falls from 1 at the start of each period toward 0; at interval 4, position 3 gives 0.25.
    return (interval - periodPosition (interval, offset, x)) / interval;
}

double triangleWave (double interval, double offset, double x)
{
    // The quarter-period shift puts the triangle in phase with the sine: 0 at the offset, 1 a
    // quarter period later and -1 at three quarters.
    const double u = (x - offset + interval * 0.25) / interval;
    const double t = 2.0 * (u - std::floor (u + 0.5));
    return 2.0 * std::abs (t) - 1.0;
}

double squareWave (double interval, double offset, double dutyRatio, double x)
{
    // High while the position is below interval x duty: interval 4 with duty 0.5 gives 1 at
    // positions 0 and 1 and -1 at 2 and 3; a duty of 0 or less is always -1, and 1 or more is
    // always 1.
    return interval * dutyRatio > periodPosition (interval, offset, x) ? 1.0 : -1.0;
}

double evaluateWave (int functionType, double interval, double offset, double dutyRatio, double x)
{
    switch (functionType)
    {
        case WaveFunctionType::Sinusoid:
            return std::sin ((x - offset) * (2.0 * juce::MathConstants<double>::pi / interval));

        case WaveFunctionType::Sawtooth:
        {
            const double u = (x - offset) / interval;
            // Rises from -1 toward 1 with 0 at the offset, jumping back half a period after it.
            return 2.0 * (u - std::floor (u + 0.5));
        }

        case WaveFunctionType::Triangle:            return triangleWave (interval, offset, x);
        case WaveFunctionType::Square:              return squareWave (interval, offset, dutyRatio, x);
        case WaveFunctionType::SawtoothOneSided1:   return periodPosition (interval, offset, x) / interval;
        case WaveFunctionType::SawtoothOneSided2:   return fallingRamp (interval, offset, x);
        // An unknown shape gives 0, so velocity is left unchanged apart from clamping, and timing
        // gets no offset.
        default:                                    return 0.0;
    }
}

double applyWaveConstraint (int constraint, double v)
{
    switch (constraint)
    {
        case WaveConstraint::AbsoluteValue:     return std::abs (v);
        case WaveConstraint::PositiveOnly:      return std::max (v, 0.0);
        case WaveConstraint::NegativeOnly:      return std::min (v, 0.0);
        // An unknown constraint passes the value through.
        default:                                return v;
    }
}

//==============================================================================
PeriodicWaveModulator::PeriodicWaveModulator()
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1)
{
}

bool PeriodicWaveModulator::setInterval (int steps) noexcept
{
    if (steps < 1)
        return false;

    interval.store (steps);
    return true;
}

bool PeriodicWaveModulator::setDutyRatio (float ratio) noexcept
{
    // Only non-finite values are refused; any finite ratio, even a negative one or one above 1, is
    // stored.
    if (! std::isfinite (ratio))
        return false;

    dutyRatio.store (ratio);
    return true;
}

double PeriodicWaveModulator::getWaveAt (int step) const noexcept
{
    return evaluateWave (functionType.load(), (double) interval.load(), (double) offset.load(),
                         (double) dutyRatio.load(), (double) step);
}

void PeriodicWaveModulator::restoreWaveState (const juce::XmlElement& state)
{
    setFunctionType (readInt (state, "functype", defaultFunctionType));

    // A period below one step gives no wave (it divides the position): the default stays.
    if (! setInterval (readInt (state, "interval", defaultInterval)))
        setInterval (defaultInterval);

    setOffset (readInt (state, "offset", defaultOffset));

    const double ratio = readFiniteDouble (state, "dutyratio", (double) defaultDutyRatio);
    // A finite double beyond float's range would become infinite when cast, so the default is used
    // instead.
    setDutyRatio (std::abs (ratio) <= (double) std::numeric_limits<float>::max() ? (float) ratio
                                                                                 : defaultDutyRatio);

    setConstraint (readInt (state, "constraint", defaultConstraint));
}

void PeriodicWaveModulator::writeDutyRatio (juce::XmlElement& xml) const
{
    xml.setAttribute ("dutyratio", (double) getDutyRatio());
}

//==============================================================================
std::unique_ptr<juce::XmlElement> LargeFluctuationVelocity::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("functype", getFunctionType());
    xml->setAttribute ("interval", getInterval());
    xml->setAttribute ("offset", getOffset());
    writeDutyRatio (*xml);
    xml->setAttribute ("constraint", getConstraint());
    return xml;
}

void LargeFluctuationVelocity::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    restoreWaveState (state);
}

// Example: intensity -0.5, PositiveOnly, wave -1: the product 0.5 is kept, so velocity 100 becomes
// 150 before clamping.
void LargeFluctuationVelocity::processNote (double, int step, int, int, int, float velocity, int,
                                            double*, float* velocityOut, int*, bool*, ModulatorMetaInfo*) noexcept
{
    // The constraint acts on the product, so a negative intensity flips which half it keeps.
    const double v = applyWaveConstraint (getConstraint(), getIntensity() * getWaveAt (step));
    *velocityOut = ModulatorMaths::clampedVelocity ((1.0 + v) * (double) velocity);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> LargeFluctuationTiming::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("interval", getInterval());
    xml->setAttribute ("offset", getOffset());
    writeDutyRatio (*xml);
    xml->setAttribute ("functype", getFunctionType());
    xml->setAttribute ("snap", getSnap());
    xml->setAttribute ("constraint", getConstraint());
    return xml;
}

void LargeFluctuationTiming::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    restoreWaveState (state);
    setSnap (readInt (state, "snap", noSnap));
}

void LargeFluctuationTiming::processNote (double, int step, int stepsPerBeat, int, int, float, int,
                                          double* timingOffset, float*, int*, bool*, ModulatorMetaInfo*) noexcept
{
    *timingOffset = 0.0;

    // Here the constraint acts on the wave before the intensity.
    const double wave = applyWaveConstraint (getConstraint(), getWaveAt (step));
    // Example: intensity 1, 4 steps per beat and wave 0.4 give 0.4 steps; snap 3 rounds 1.2 thirds
    // to 1, giving 1/3 step.
    double offsetSteps = getIntensity() * ((double) stepsPerBeat * 0.25 * wave);

    const int snapDivisions = getSnap();

    // A snap of 0 or less leaves the offset unrounded.
    if (snapDivisions > 0)
        offsetSteps = std::round ((double) snapDivisions * offsetSteps) / (double) snapDivisions;

    *timingOffset = offsetSteps;
}
