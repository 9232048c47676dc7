// A schedule pass may read a modifier on the engine thread while the message thread edits it.
// Every read must see the state before or after an edit, never a mixture.

#include "ModifierTestHelpers.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Runs the reader until the writer has done its edits; returns the number of bad reads.
    template <typename Writer, typename Reader>
    int runConcurrently (int numEdits, Writer&& writer, Reader&& reader)
    {
        std::atomic<bool> done { false };
        std::atomic<int> bad { 0 };
        std::atomic<int> reads { 0 };

        std::thread engine ([&]
        {
            while (! done.load() || reads.load() < 1000)
            {
                if (! reader())
                    ++bad;

                ++reads;
            }
        });

        for (int i = 0; i < numEdits; ++i)
            writer (i);

        done = true;
        engine.join();
        return bad.load();
    }
}

TEST (ModifierThreading, ValueTripleIsReadWhole)
{

    ShiftModulator shift;
    const int bad = runConcurrently (20000,
        [&] (int i) { const double x = (i % 200) / 200.0; shift.setValues (x, x, -x); },
        [&] { const auto v = shift.getValues(); return v[0] == v[1] && v[2] == -v[0]; });

    EXPECT_EQ (bad, 0);
}

TEST (ModifierThreading, SeedChangesSwapWholeTables)
{
    HumanizeVelocity humanize;
    humanize.setIntensity (1.0);

    NoteInput in;
    in.note = 60;
    humanize.setSeed (1);
    const float withOne = processOne (humanize, in).velocity;
    humanize.setSeed (0);
    const float withZero = processOne (humanize, in).velocity;
    ASSERT_NE (withZero, withOne);

    int bad = runConcurrently (300,
        [&] (int i) { humanize.setSeed (i % 2 == 0 ? 1 : 0); },
        [&] { const float v = processOne (humanize, in).velocity; return v == withZero || v == withOne; });

    EXPECT_EQ (bad, 0);

    ProbabilityGate gate;
    gate.setIntensity (0.5);
    gate.setNoteIndependent (true);
    gate.setKeepZeroVelocity (true);

    // Step 0 note 60 is dropped with seed 0; find a seed that keeps it.
    int keepingSeed = 1;
    while (gate.setSeed (keepingSeed), processOne (gate, in).velocity == 0.0f)
        ++keepingSeed;

    gate.setSeed (0);
    ASSERT_EQ (processOne (gate, in).velocity, 0.0f);

    bad = runConcurrently (300,
        [&] (int i) { gate.setSeed (i % 2 == 0 ? keepingSeed : 0); },
        [&] { const auto r = processOne (gate, in); return ! r.muted && (r.velocity == 0.0f || r.velocity == in.velocity); });

    EXPECT_EQ (bad, 0);
}

TEST (ModifierThreading, CurveEditsAreSwappedInWhole)
{
    ArbitralDrawModulator cycle;
    using Type = ArbitralDrawModulator::CurveType;

    ArbitralDrawModulator::Curve shortCurve;
    shortCurve.values = { 0.5 };
    shortCurve.end = 1;

    ArbitralDrawModulator::Curve longCurve;
    longCurve.values.assign (64, -0.5);
    longCurve.start = 10;
    longCurve.end = 64;

    ASSERT_TRUE (cycle.setCurve (Type::velocity, shortCurve));
    ASSERT_TRUE (cycle.setCurve (Type::duration, longCurve));

    // Each edit resizes the curve; a reader must never index past it.
    const int bad = runConcurrently (2000,
        [&] (int i)
        {
            cycle.setCurve (Type::velocity, i % 2 == 0 ? longCurve : shortCurve);
            cycle.setCurve (Type::duration, i % 2 == 0 ? shortCurve : longCurve);
        },
        [&]
        {
            NoteInput in;
            in.step = 37;
            in.velocity = 0.5f;
            in.duration = 100;
            const auto r = processOne (cycle, in);
            return (r.velocity == 0.75f || r.velocity == 0.25f) && (r.duration == 150 || r.duration == 50);
        });

    EXPECT_EQ (bad, 0);
}
