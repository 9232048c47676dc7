#pragma once

#include "modifiers/Modulator.h"

// A track's three bypass switches: each skips every modifier of one kind.
struct ModulatorBypassSwitches
{
    bool velocity = false;      // skips ModulatorKind::Velocity
    bool timing = false;        // skips ModulatorKind::Timing
    bool generic = false;       // skips ModulatorKind::Generic

    bool skipsKind (int kind) const noexcept
    {
        return (kind == ModulatorKind::Velocity && velocity)
            || (kind == ModulatorKind::Timing && timing)
            || (kind == ModulatorKind::Generic && generic);
    }
};

// One note as it enters the chain.
struct ModulatorChainNote
{
    int step = 0;               // the note's own step, from 0
    int stepsPerBeat = 4;       // the track's subdivision
    int stepCount = 0;          // the track's number of steps
    int noteNumber = 0;
    float velocity = 0.0f;      // 0..1
    int durationTicks = 0;      // 960 per beat
};

// The note as the chain leaves it.
struct ModulatorChainResult
{
    double timingOffset = 0.0;  // steps: the sum of every modifier's own offset
    float velocity = 0.0f;      // as the last modifier that wrote it left it (not clamped)
    int durationTicks = 0;
    bool muted = false;         // any modifier muted it
};

// Runs one note through a chain in order, skipping bypassed modifiers and the kinds the switches
// turn off: offsets add up, velocity and duration pass from one modifier to the next, and the
// muted flags are OR-ed. The step's context must be filled before its first note. Allocates
// nothing and takes no lock beyond the modifiers' own spin locks.
ModulatorChainResult runModulatorChain (Modulator* const* chain, int chainSize,
                                        const ModulatorBypassSwitches& bypass,
                                        const ModulatorChainNote& note,
                                        ModulatorMetaInfo* meta) noexcept;

inline ModulatorChainResult runModulatorChain (const juce::OwnedArray<Modulator>& chain,
                                               const ModulatorBypassSwitches& bypass,
                                               const ModulatorChainNote& note,
                                               ModulatorMetaInfo* meta) noexcept
{
    return runModulatorChain (chain.begin(), chain.size(), bypass, note, meta);
}

// Modulator::reset on every member, bypassed or not, in order: the start of every schedule pass.
void resetModulatorChain (Modulator* const* chain, int chainSize) noexcept;

inline void resetModulatorChain (const juce::OwnedArray<Modulator>& chain) noexcept
{
    resetModulatorChain (chain.begin(), chain.size());
}
