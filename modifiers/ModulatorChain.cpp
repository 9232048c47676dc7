/*
 * Runs one note through a modifier chain and resets a chain's per-pass state. A track resets the
 * chain once per schedule pass, then runs each note of each step through it.
 */
#include "modifiers/ModulatorChain.h"

ModulatorChainResult runModulatorChain (Modulator* const* chain, int chainSize,
                                        const ModulatorBypassSwitches& bypass,
                                        const ModulatorChainNote& note,
                                        ModulatorMetaInfo* meta) noexcept
{
    ModulatorChainResult result;
    result.velocity = note.velocity;
    result.durationTicks = note.durationTicks;

    for (int i = 0; i < chainSize; ++i)
    {
        auto* modulator = chain[i];

        // Null entries, bypassed modifiers and kinds switched off by the track are skipped, and
        // leave the running values untouched.
        if (modulator == nullptr || modulator->isBypassed() || bypass.skipsKind (modulator->getKind()))
            continue;

        auto* generic = modulator->asGenericModulator();

        if (generic == nullptr)
            continue;

        double ownOffset = 0.0;
        bool ownMuted = false;

        // The position includes the offsets summed so far: at step 3, after a modifier that
        // shifted by 0.25, the next one sees 3.25. Velocity and duration are written in place, so
        // each modifier reads what the one before left.
        generic->processNote ((double) note.step + result.timingOffset, note.step, note.stepsPerBeat,
                              note.stepCount, note.noteNumber, result.velocity, result.durationTicks,
                              &ownOffset, &result.velocity, &result.durationTicks, &ownMuted, meta);

        result.timingOffset += ownOffset;
        // Once a modifier mutes the note, it stays muted, whatever later ones return.
        result.muted = result.muted || ownMuted;
    }

    return result;
}

void resetModulatorChain (Modulator* const* chain, int chainSize) noexcept
{
    for (int i = 0; i < chainSize; ++i)
        if (chain[i] != nullptr)
            chain[i]->reset();
}
