/*
 * Keeps the strum settings with their checks and saving, and shapes each note from its place among
 * its step's unmuted notes: a timing offset, a velocity factor and, optionally, a changed duration
 * that keeps the note's end in place.
 */
#include "modifiers/StrummingTiming.h"

#include "modifiers/ModulatorMaths.h"

#include <cmath>

StrummingTiming::StrummingTiming()
    : GenericModulator (-1.0, 1.0, 0.01, 0.0, 1, 2)
{
}

void StrummingTiming::reset() noexcept
{
    // Set back to -1 so the first strummed step of the next pass counts as 0, which Alternate
    // plays Up.
    strumCount.store (-1, std::memory_order_relaxed);
    lastStep.store (-1, std::memory_order_relaxed);
}

bool StrummingTiming::isUsableSlope (double slope) noexcept
{
    return std::isfinite (slope) && std::abs (slope) <= maxSlopeMagnitude;
}

bool StrummingTiming::setTimingSlope (double slope) noexcept
{
    if (! isUsableSlope (slope))
        return false;

    timingSlope.store (slope);
    return true;
}

bool StrummingTiming::setVelocitySlope (double slope) noexcept
{
    if (! isUsableSlope (slope))
        return false;

    velocitySlope.store (slope);
    return true;
}

void StrummingTiming::publishValues() noexcept
{
    setValues (getTimingSlope(), getVelocitySlope(), 0.0);
}

std::unique_ptr<juce::XmlElement> StrummingTiming::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("seed", getSeed());
    xml->setAttribute ("preserveend", getPreserveEnd() ? "1" : "0");
    xml->setAttribute ("direction", getDirection());
    xml->setAttribute ("timingslope", getTimingSlope());
    xml->setAttribute ("velocityslope", getVelocitySlope());
    return xml;
}

void StrummingTiming::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    setSeed (readInt (state, "seed", 0));
    setPreserveEnd (readBool (state, "preserveend", false));
    setDirection (readInt (state, "direction", StrumDirection::Up));

    // A missing or unusable slope keeps the current one.
    setTimingSlope (readFiniteDouble (state, "timingslope", getTimingSlope()));
    setVelocitySlope (readFiniteDouble (state, "velocityslope", getVelocitySlope()));

    // Runs after both slopes are set, so the value triple matches the restored slopes.
    publishValues();
}

void StrummingTiming::processNote (double, int step, int stepsPerBeat, int, int noteNumber,
                                   float velocity, int durationTicks, double* timingOffset,
                                   float* velocityOut, int* durationOut, bool*, ModulatorMetaInfo* meta) noexcept
{
    // Without meta, a note counts as alone: it gets no spread and its velocity passes through
    // apart from clamping.
    const int numNotes = meta != nullptr ? meta->unmutedNotes.size() : 0;

    // Only the first note seen on a new step can advance the count, so all the notes of one step
    // share one direction.
    if (step != lastStep.load (std::memory_order_relaxed))
    {
        lastStep.store (step, std::memory_order_relaxed);

        if (numNotes > 1)
            strumCount.store (strumCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    double velocityTerm = 0.0;
    double timingTerm = 0.0;

    if (numNotes >= 2)
    {
        const int index = meta->unmutedNotes.indexOf (noteNumber);

        double dir = -1.0;

        switch (getDirection())
        {
            case StrumDirection::Up:                dir = 1.0; break;
            case StrumDirection::Alternate:         dir = strumCount.load (std::memory_order_relaxed) % 2 == 0 ? 1.0 : -1.0; break;
            case StrumDirection::OneStepAlternate:  dir = step % 2 == 0 ? 1.0 : -1.0; break;
            default:                                break;
        }

        // Example: 3 notes, Up, timing slope 1, 4 steps per beat: centre is 1 and fromCentre is
        // -1, 0, 1, giving offsets of -0.5, 0 and 0.5 steps; with velocity slope 0.2, the lowest
        // note gets factor 1.2 and the highest 0.8.
        const double centre = (numNotes - 1) * 0.5;
        const double fromCentre = (double) index - centre;

        velocityTerm = -dir * fromCentre / centre * getVelocitySlope();
        timingTerm = dir * ((double) stepsPerBeat * 0.125) * fromCentre * getTimingSlope();
    }

    // The two roundings of the scale up and back are part of the result.
    velocityTerm = velocityTerm * 5.0 * 0.2;
    timingTerm = timingTerm * 5.0 * 0.2;

    *timingOffset = timingTerm;
    *velocityOut = ModulatorMaths::clampedVelocity ((velocityTerm + 1.0) * (double) velocity);

    // Moving a note 0.5 steps later at 4 steps per beat takes 120 ticks off its duration, so its
    // end stays where it was.
    if (getPreserveEnd() && stepsPerBeat != 0)
        *durationOut = juce::jmax (1, ModulatorMaths::truncateToInt ((double) durationTicks - (timingTerm / (double) stepsPerBeat) * 960.0));

    // This also holds when preserve end is off: the duration the caller left in place is raised to
    // at least 1.
    if (*durationOut < 1)
        *durationOut = 1;
}
