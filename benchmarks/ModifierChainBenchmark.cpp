// One schedule pass of a busy track through a chain with every modifier at work.

#include "BusyTrack.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ModulatorChain.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
    // numSteps is both the grid's length and the stepCount given to every note, so the chain sees
    // the whole track as one pass.
    constexpr int stepsPerBeat = 4;
    constexpr int numSteps = BusyTrack::numBeats * stepsPerBeat;

    // One note of a step, as the track holds it. A cell muted by the user still counts in the
    // step's note set but never goes through the chain.
    struct Cell
    {
        int note;
        float velocity;
        int durationTicks;
        bool mutedByUser;
    };

    // The chain's OwnedArray owns each new modifier. The returned pointer is only used to set it
    // up and lives as long as the chain.
    template <typename Type>
    Type* append (juce::OwnedArray<Modulator>& chain)
    {
        auto* modulator = new Type();
        chain.add (modulator);
        return modulator;
    }

    // A chain in track order with no modifier left at a setting that does nothing.
    juce::OwnedArray<Modulator> makeBusyChain()
    {
        juce::OwnedArray<Modulator> chain;

        auto* gain = append<GainVelocity> (chain);
        gain->setIntensity (0.2);

        auto* accent = append<AccentModulator> (chain);
        accent->setIntensity (0.4);
        accent->setAbMix (0.6);

        auto* velocityWave = append<LargeFluctuationVelocity> (chain);
        velocityWave->setIntensity (0.5);
        velocityWave->setFunctionType (WaveFunctionType::Triangle);

        auto* velocityHumanize = append<HumanizeVelocity> (chain);
        velocityHumanize->setIntensity (0.3);
        velocityHumanize->setSeed (1234);

        auto* shift = append<ShiftModulator> (chain);
        shift->setIntensity (-0.1);

        auto* swing = append<SwingModulator> (chain);
        swing->setIntensity (0.5);
        swing->setInterval (4);
        swing->setApplyToLowerIntervals (true);

        auto* timingWave = append<LargeFluctuationTiming> (chain);
        timingWave->setIntensity (0.3);
        timingWave->setSnap (4);

        auto* timingHumanize = append<HumanizeTiming> (chain);
        timingHumanize->setIntensity (0.4);
        timingHumanize->setNoteIndependent (true);
        timingHumanize->setSeed (77);

        auto* strum = append<StrummingTiming> (chain);
        strum->setDirection (StrumDirection::Alternate);
        strum->setTimingSlope (0.5);
        strum->setVelocitySlope (0.3);
        strum->setPreserveEnd (true);
        strum->publishValues();

        auto* cycle = append<ArbitralDrawModulator> (chain);
        for (auto type : { ArbitralDrawModulator::CurveType::velocity, ArbitralDrawModulator::CurveType::timing,
                           ArbitralDrawModulator::CurveType::duration })
        {
            // auto deduces a value type, so this edits a copy of the curve, and setCurve must
            // store it back. The values repeat every five entries: i = 0 gives -0.2, i = 2 gives
            // 0, i = 4 gives 0.2.
            auto curve = cycle->getCurve (type);
            for (size_t i = 0; i < curve.values.size(); ++i)
                curve.values[i] = ((double) (i % 5) - 2.0) * 0.1;
            curve.end = 5;
            cycle->setCurve (type, curve);
        }
        cycle->updateValues();

        auto* gate = append<ProbabilityGate> (chain);
        gate->setIntensity (0.25);
        gate->setNoteIndependent (true);

        return chain;
    }

    // Each cell is worked out from its step and slot. At step 6, slot 2: note 40 + 14 + 1 = 55,
    // velocity 0.5, duration 120 + 30 * (8 % 8) = 120, unmuted. A cell is muted when step + slot
    // is a multiple of 13, for example step 11, slot 2.
    std::vector<std::array<Cell, BusyTrack::notesPerStep>> makeGrid()
    {
        std::vector<std::array<Cell, BusyTrack::notesPerStep>> grid ((size_t) numSteps);

        for (int step = 0; step < numSteps; ++step)
            for (int i = 0; i < BusyTrack::notesPerStep; ++i)
                grid[(size_t) step][(size_t) i] = { 40 + i * 7 + step % 5,
                                                    0.4f + 0.05f * (float) i,
                                                    120 + 30 * ((step + i) % 8),
                                                    (step + i) % 13 == 0 };

        return grid;
    }
}

static void BM_ModifierChainPass (benchmark::State& state)
{
    // The chain, grid and bypass switches are built once, outside the timed loop, so only the
    // schedule pass is measured.
    const auto chain = makeBusyChain();
    const auto grid = makeGrid();
    const ModulatorBypassSwitches noBypass;
    ModulatorMetaInfo info;

    for (auto _ : state)
    {
        double offsetSum = 0.0;
        int gated = 0;

        // The chain is reset once per pass, before the first step, as a track does before it
        // schedules.
        resetModulatorChain (chain);

        for (int step = 0; step < numSteps; ++step)
        {
            const auto& cells = grid[(size_t) step];

            // What a track fills before the first note of a step.
            info.stepNoteSet.clear();
            info.unmutedNotes.clear();
            double lengthSum = 0.0;

            for (auto& cell : cells)
            {
                info.stepNoteSet.insert (cell.note);
                // Durations are divided by 960, so a 120-tick note adds 0.125.
                lengthSum += cell.durationTicks / 960.0;

                if (! cell.mutedByUser)
                    info.unmutedNotes.insert (cell.note);
            }

            // The average divides by every cell of the step, muted ones included.
            info.averageLength = lengthSum / BusyTrack::notesPerStep;

            for (auto& cell : cells)
            {
                if (cell.mutedByUser)
                    continue;

                ModulatorChainNote note;
                note.step = step;
                note.stepsPerBeat = stepsPerBeat;
                note.stepCount = numSteps;
                note.noteNumber = cell.note;
                note.velocity = cell.velocity;
                note.durationTicks = cell.durationTicks;

                const auto result = runModulatorChain (chain, noBypass, note, &info);
                // Each result is summed and passed to DoNotOptimize so the compiler cannot drop
                // the chain calls whose results would otherwise go unused.
                offsetSum += result.timingOffset + result.velocity + result.durationTicks;
                gated += result.muted ? 1 : 0;
            }
        }

        benchmark::DoNotOptimize (offsetSum);
        benchmark::DoNotOptimize (gated);
    }

    // Items count every cell of the grid, including the muted ones that skipped the chain.
    state.SetItemsProcessed (state.iterations() * numSteps * BusyTrack::notesPerStep);
}

BENCHMARK (BM_ModifierChainPass)->Unit (benchmark::kMicrosecond);
