/*
 * Tests runModulatorChain and resetModulatorChain, both on the factory's default chain of real
 * modifiers and on arrays of SpyModulator. A spy logs its arguments and the values preset in its
 * output pointers, and can overwrite the offset, velocity, duration and mute. The tests use this
 * to see how the chain passes values from one modifier to the next and sums timing offsets into
 * the position. They also check how it skips modifiers by their own bypass flag or by a kind
 * switch. Indices into the default chain follow getModulatorChainTypeNames, which is why member
 * casts by position.
 */
#include "ModifierTestHelpers.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ModulatorChain.h"
#include "modifiers/ModulatorFactory.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"

#include <gtest/gtest.h>

namespace
{
    // One modifier per factory type name, in that order; release hands ownership to the
    // OwnedArray, which deletes them.
    juce::OwnedArray<Modulator> makeDefaultChain()
    {
        juce::OwnedArray<Modulator> chain;

        for (auto& name : getModulatorChainTypeNames())
            chain.add (createModulator (name, nullptr).release());

        return chain;
    }

    template <typename Type>
    Type& member (juce::OwnedArray<Modulator>& chain, int index)
    {
        // Casts the entry at index to the expected type; the index must match the factory order,
        // such as 4 for ShiftModulator and 10 for ProbabilityGate.
        auto* m = dynamic_cast<Type*> (chain[index]);
        EXPECT_NE (m, nullptr);
        return *m;
    }

    ModulatorChainNote noteAt (int step, int noteNumber = 60, float velocity = 0.8f, int duration = 480)
    {
        ModulatorChainNote note;
        note.step = step;
        note.stepsPerBeat = 4;
        // ThreadsValuesAndSumsOffsets checks that the chain hands these fixed values, 4 steps per
        // beat and 32 steps, to each modifier.
        note.stepCount = 32;
        note.noteNumber = noteNumber;
        note.velocity = velocity;
        note.durationTicks = duration;
        return note;
    }

    // Records what the chain hands it, and may write its own results.
    struct SpyModulator final : GenericModulator
    {
        // The kind comes from the constructor, so one class can stand for a timing, velocity or
        // generic modifier in the bypass-switch cases.
        explicit SpyModulator (int k) : GenericModulator (-1.0, 1.0, 0.01, 0.0, 0, 1), kind (k) {}

        juce::String getTypeName() const override { return "Spy"; }
        juce::String getDisplayName() const override { return "Spy"; }
        juce::String getShortName() const override { return "Spy"; }
        int getKind() const noexcept override { return kind; }
        void restoreFromXml (const juce::XmlElement&) override {}
        void reset() noexcept override { ++resets; }

        void processNote (double position, int step, int stepsPerBeat, int stepCount, int noteNumber, float velocity,
                          int durationTicks, double* timingOffset, float* velocityOut, int* durationOut,
                          bool* muted, ModulatorMetaInfo* meta) noexcept override
        {
            // Logs the values already in the output pointers before writing, so the test sees
            // exactly what the chain preset for this modifier.
            seen.push_back ({ position, step, stepsPerBeat, stepCount, noteNumber, velocity, durationTicks,
                              *timingOffset, *velocityOut, *durationOut, *muted, meta });

            *timingOffset = offsetToWrite;
            // A negative setting means the velocity or duration is left as received. The offset
            // and mute are written on every call.
            if (velocityToWrite >= 0.0f) *velocityOut = velocityToWrite;
            if (durationToWrite >= 0) *durationOut = durationToWrite;
            *muted = muteIt;
        }

        struct Seen
        {
            double position;
            int step, stepsPerBeat, stepCount, noteNumber;
            float velocity;
            int duration;
            double offsetOnEntry;
            float velocityOnEntry;
            int durationOnEntry;
            bool mutedOnEntry;
            ModulatorMetaInfo* meta;
        };

        int kind;
        int resets = 0;
        double offsetToWrite = 0.0;
        // -1.0f and -1 are the do-not-write markers tested in processNote.
        float velocityToWrite = -1.0f;
        int durationToWrite = -1;
        bool muteIt = false;
        std::vector<Seen> seen;
    };
}

TEST (ModulatorChain, DefaultChainLeavesTheNoteAsItIs)
{
    auto chain = makeDefaultChain();
    ModulatorMetaInfo info = makeStepInfo ({ 60, 64, 67 });
    // Every modifier is at default intensity, so each note of the chord must come out unchanged.
    resetModulatorChain (chain);

    for (int note : { 60, 64, 67 })
    {
        const auto r = runModulatorChain (chain, {}, noteAt (5, note, 0.7f, 240), &info);
        EXPECT_EQ (r.timingOffset, 0.0);
        EXPECT_EQ (r.velocity, 0.7f);
        EXPECT_EQ (r.durationTicks, 240);
        EXPECT_FALSE (r.muted);
    }
}

TEST (ModulatorChain, ThreadsValuesAndSumsOffsets)
{
    SpyModulator first (ModulatorKind::Timing), second (ModulatorKind::Velocity), third (ModulatorKind::Generic);
    first.offsetToWrite = 0.25;
    first.durationToWrite = 300;
    second.offsetToWrite = -0.5;
    second.velocityToWrite = 1.5f;     // unclamped values pass on as they are
    second.muteIt = true;
    third.offsetToWrite = 0.125;

    Modulator* chain[] = { &first, &second, &third };
    ModulatorMetaInfo info;
    const auto r = runModulatorChain (chain, 3, {}, noteAt (6, 62, 0.5f, 480), &info);

    // The offsets add up: 0.25 - 0.5 + 0.125 = -0.125. The result is still muted although third
    // writes false, so the chain keeps a mute set by any earlier modifier.
    EXPECT_DOUBLE_EQ (r.timingOffset, -0.125);
    EXPECT_EQ (r.velocity, 1.5f);
    EXPECT_EQ (r.durationTicks, 300);
    EXPECT_TRUE (r.muted);

    // Each modifier sees the note's own step, the offsets so far in the position, the running
    // velocity and duration, and its own offset and mute preset to 0 and false.
    ASSERT_EQ (third.seen.size(), 1u);
    const auto& s = third.seen[0];
    // The position is the step plus the offsets before it: first sees 6, second 6 + 0.25 = 6.25,
    // third 6 + 0.25 - 0.5 = 5.75.
    EXPECT_DOUBLE_EQ (s.position, 6 - 0.25);
    EXPECT_EQ (s.step, 6);
    EXPECT_EQ (s.stepsPerBeat, 4);
    EXPECT_EQ (s.stepCount, 32);
    EXPECT_EQ (s.noteNumber, 62);
    EXPECT_EQ (s.velocity, 1.5f);
    EXPECT_EQ (s.velocityOnEntry, 1.5f);
    EXPECT_EQ (s.duration, 300);
    EXPECT_EQ (s.durationOnEntry, 300);
    EXPECT_EQ (s.offsetOnEntry, 0.0);
    EXPECT_FALSE (s.mutedOnEntry);
    EXPECT_EQ (s.meta, &info);
    EXPECT_DOUBLE_EQ (second.seen[0].position, 6.25);
    EXPECT_DOUBLE_EQ (first.seen[0].position, 6.0);

    resetModulatorChain (chain, 3);
    // Reset reaches each modifier once.
    EXPECT_EQ (first.resets + second.resets + third.resets, 3);
}

TEST (ModulatorChain, SkipsBypassedModifiersAndSwitchedOffKinds)
{
    SpyModulator timing (ModulatorKind::Timing), velocity (ModulatorKind::Velocity), generic (ModulatorKind::Generic);
    Modulator* chain[] = { &velocity, &timing, &generic };

    // In ModulatorBypassSwitches the first switch skips velocity modifiers, the second timing and
    // the third generic. The modifier's own bypass flag skips only that one.
    struct Case { ModulatorBypassSwitches bypass; bool velocityBypassed; size_t velocityCalls, timingCalls, genericCalls; };
    const Case cases[] = {
        { { false, false, false }, false, 1, 1, 1 },
        { { true, false, false }, false, 0, 1, 1 },
        { { false, true, false }, false, 1, 0, 1 },
        { { false, false, true }, false, 1, 1, 0 },
        { { true, true, true }, false, 0, 0, 0 },
        { { false, false, false }, true, 0, 1, 1 },
    };

    for (auto& c : cases)
    {
        for (auto* spy : { &timing, &velocity, &generic })
            spy->seen.clear();

        velocity.setBypassed (c.velocityBypassed);
        resetModulatorChain (chain, 3);
        runModulatorChain (chain, 3, c.bypass, noteAt (0), nullptr);

        EXPECT_EQ (velocity.seen.size(), c.velocityCalls);
        EXPECT_EQ (timing.seen.size(), c.timingCalls);
        EXPECT_EQ (generic.seen.size(), c.genericCalls);
    }

    // Resetting reaches bypassed modifiers too.
    EXPECT_EQ (velocity.resets, (int) std::size (cases));
}

TEST (ModulatorChain, RealModifiersCombine)
{
    auto chain = makeDefaultChain();
    ModulatorMetaInfo info = makeStepInfo ({ 60 });

    // Shift +0.25 step and a triangle transformation giving -0.5 step at step 2: -0.25 in all.
    member<ShiftModulator> (chain, 4).setIntensity (0.25);
    auto& wave = member<LargeFluctuationTiming> (chain, 6);
    wave.setFunctionType (WaveFunctionType::Triangle);
    wave.setInterval (8);
    wave.setIntensity (-0.5);

    auto r = runModulatorChain (chain, {}, noteAt (2), &info);
    EXPECT_DOUBLE_EQ (r.timingOffset, -0.25);
    EXPECT_EQ (r.velocity, 0.8f);

    // A bypassed modifier contributes nothing.
    wave.setBypassed (true);
    // With the wave bypassed, only shift's +0.25 remains.
    EXPECT_DOUBLE_EQ (runModulatorChain (chain, {}, noteAt (2), &info).timingOffset, 0.25);

    // The timing switch skips all four timing modifiers; the cycle (generic) still acts.
    ArbitralDrawModulator::Curve curve;
    curve.values = { 1.0 };
    curve.end = 1;
    ASSERT_TRUE (member<ArbitralDrawModulator> (chain, 9).setCurve (ArbitralDrawModulator::CurveType::timing, curve));
    ModulatorBypassSwitches timingOff;
    timingOff.timing = true;
    // With the timing switch on, only the cycle's 1.0 remains. With no switches, shift's 0.25 is
    // added to give 1.25, since the wave stays bypassed.
    EXPECT_DOUBLE_EQ (runModulatorChain (chain, timingOff, noteAt (2), &info).timingOffset, 1.0);
    EXPECT_DOUBLE_EQ (runModulatorChain (chain, {}, noteAt (2), &info).timingOffset, 1.25);

    // Velocity 0 stays 0 through gain, accent and transformation.
    member<GainVelocity> (chain, 0).setIntensity (1.0);
    member<AccentModulator> (chain, 1).setIntensity (-1.0);
    member<LargeFluctuationVelocity> (chain, 2).setIntensity (1.0);
    member<HumanizeVelocity> (chain, 3).setIntensity (1.0);
    EXPECT_EQ (runModulatorChain (chain, {}, noteAt (3, 60, 0.0f), &info).velocity, 0.0f);

    // The gate mutes; a muted note still has its other results.
    member<ProbabilityGate> (chain, 10).setIntensity (1.0);
    r = runModulatorChain (chain, {}, noteAt (2), &info);
    EXPECT_TRUE (r.muted);
    EXPECT_DOUBLE_EQ (r.timingOffset, 1.25);

    ModulatorBypassSwitches genericOff;
    genericOff.generic = true;
    // Switching generic modifiers off removes both the gate's mute and the cycle's 1.0, which
    // leaves shift's 0.25.
    r = runModulatorChain (chain, genericOff, noteAt (2), &info);
    EXPECT_FALSE (r.muted);
    EXPECT_DOUBLE_EQ (r.timingOffset, 0.25);
}
