/*
 * Two humanize modifiers that draw from a seeded random table: HumanizeTiming turns an entry into
 * an early or late offset, and HumanizeVelocity turns one into a velocity factor. Each stores its
 * seed beside the common intensity, and the timing one also stores its note-independent flag.
 */
#include "modifiers/HumanizeModulators.h"

#include <algorithm>

//==============================================================================
HumanizeTiming::HumanizeTiming()
    : GenericModulator (0.0, 1.0, 0.01, 0.0, 0, 1)
{
}

std::unique_ptr<juce::XmlElement> HumanizeTiming::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("seed", getSeed());
    xml->setAttribute ("noteindependent", isNoteIndependent() ? "1" : "0");
    return xml;
}

void HumanizeTiming::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    // A missing seed reads as 0, and the table is rebuilt from whatever seed is read.
    setSeed (readInt (state, "seed", 0));
    setNoteIndependent (readBool (state, "noteindependent", false));
}

void HumanizeTiming::processNote (double, int step, int stepsPerBeat, int, int noteNumber, float, int,
                                  double* timingOffset, float*, int*, bool*, ModulatorMetaInfo*) noexcept
{
    // With noteIndependent off, every note on a step reads the same entry. Example: r 0.75,
    // intensity 1 and stepsPerBeat 16 give 0.5 × 1 = 0.5.
    const double r = table.lookup (step, isNoteIndependent() ? noteNumber : 0);
    *timingOffset = getIntensity() * ((2.0 * r - 1.0) * ((double) stepsPerBeat * 0.0625));
}

//==============================================================================
HumanizeVelocity::HumanizeVelocity (const juce::XmlElement* state)
    : GenericModulator (0.0, 1.0, 0.01, 0.0, 0, 1)
{
    if (state != nullptr)
        HumanizeVelocity::restoreFromXml (*state);
}

std::unique_ptr<juce::XmlElement> HumanizeVelocity::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("seed", getSeed());
    return xml;
}

void HumanizeVelocity::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    setSeed (readInt (state, "seed", 0));
}

void HumanizeVelocity::processNote (double, int step, int, int, int noteNumber, float velocity, int,
                                    double*, float* velocityOut, int*, bool*, ModulatorMetaInfo*) noexcept
{
    const double r = table.lookup (step, noteNumber);
    const float factor = (float) (getIntensity() * (2.0 * r - 1.0));
    // Example: intensity 0.5 and r 0.9 give a factor of 0.4, so velocity 0.8 becomes 1.12, which
    // the next line clamps to 1.
    const float v = (factor + 1.0f) * velocity;
    *velocityOut = v < 0.0f ? 0.0f : std::min (v, 1.0f);
}
