/*
 * Saves and restores the gate's seed and switches, and for each note compares one seeded table
 * entry with the intensity to mute the note or zero its velocity.
 */
#include "modifiers/ProbabilityGate.h"

ProbabilityGate::ProbabilityGate()
    : GenericModulator (0.0, 1.0, 0.01, 0.0, 0, 1)
{
}

std::unique_ptr<juce::XmlElement> ProbabilityGate::createXml() const
{
    auto xml = createCommonXml();
    xml->setAttribute ("seed", getSeed());
    xml->setAttribute ("noteindependent", isNoteIndependent() ? "1" : "0");

    // Written only when set, so songs without it stay as they were; its toggle undoes like the
    // other settings.
    if (getKeepZeroVelocity())
        xml->setAttribute ("keepzero", "1");

    return xml;
}

void ProbabilityGate::restoreFromXml (const juce::XmlElement& state)
{
    restoreCommonState (state);
    setSeed (readInt (state, "seed", 0));
    setNoteIndependent (readBool (state, "noteindependent", false));
    setKeepZeroVelocity (readBool (state, "keepzero", false));
}

void ProbabilityGate::processNote (double, int step, int, int, int noteNumber, float velocity, int,
                                   double*, float* velocityOut, int*, bool* muted, ModulatorMetaInfo*) noexcept
{
    // With note independence off, every note of a step reads k = 0, so a whole step drops or stays
    // together; with it on, each note number reads its own entry.
    const double r = table.lookup (step, isNoteIndependent() ? noteNumber : 0);
    // Entries lie in [0, 1): intensity 0 drops nothing and 1 drops every note; at 0.3, an entry of
    // 0.25 drops.
    const bool dropped = r < getIntensity();

    if (getKeepZeroVelocity())
    {
        *muted = false;
        *velocityOut = dropped ? 0.0f : velocity;
    }
    else
    {
        *velocityOut = velocity;
        *muted = dropped;
    }
}
