/*
 * Tests the timing modifiers: shift, swing, the periodic wave and humanize. Each test sets a
 * modifier's parameters, runs notes through processStep or processOne, and compares the timing
 * offset against worked values, with offsets measured in steps. Every case also checks that
 * velocity, duration and muting come out unchanged.
 */
#include "ModifierTestHelpers.h"

#include "modifiers/HumanizeModulators.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/TransformationModulators.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

// Timing modifiers pass velocity, duration and muting on untouched.
static void expectOnlyTimingChanged (const NoteResult& r, float velocity = 0.8f, int duration = 480)
{
    // The defaults of 0.8 velocity and 480 duration are the values the checked results must keep
    // unchanged.
    EXPECT_EQ (r.velocity, velocity);
    EXPECT_EQ (r.duration, duration);
    EXPECT_FALSE (r.muted);
}

TEST (ShiftModulator, MovesEveryNoteByAQuarterBeatAtFullIntensity)
{
    struct Case { double intensity; int stepsPerBeat; double offset; };
    // The offset is intensity × stepsPerBeat / 4 and does not depend on the step. For example,
    // -1.0 with 3 steps per beat gives -0.75, and 1.0 with 8 steps per beat gives 2.0.
    const Case cases[] = { { 1.0, 4, 1.0 }, { -0.5, 4, -0.5 }, { -1.0, 3, -0.75 }, { 0.0, 4, 0.0 }, { 1.0, 8, 2.0 }, { 0.25, 4, 0.25 } };

    ShiftModulator shift;

    for (auto& c : cases)
    {
        shift.setIntensity (c.intensity);

        for (int step : { 0, 1, 7 })
        {
            const auto r = processStep (shift, step, 0.8f, c.stepsPerBeat);
            EXPECT_DOUBLE_EQ (r.offset, c.offset) << c.intensity << " " << c.stepsPerBeat;
            expectOnlyTimingChanged (r);
        }
    }
}

TEST (SwingModulator, DelaysOddMultiplesOfTheIntervalAndItsHalves)
{
    struct Case
    {
        int interval;
        bool halve;
        double intensity;
        std::map<int, double> offsets;     // every other step of 0..31 is 0
    };

    const double third = 0.3333333333333333;
    // A step that is an odd multiple of the interval moves by intensity × interval / 3. For
    // example, interval 2 at intensity 1 moves steps 2, 6, 10 and so on by 2/3. With halving on,
    // odd multiples of interval / 2, interval / 4 and so on move by their own level / 3, while the
    // halving still divides evenly. Interval 6 adds level 3 and stops, and interval 3 or 5 adds
    // nothing. Interval 4 at -0.6 gives -0.8, -0.4 and -0.2 for levels 4, 2 and 1.
    const Case cases[] = {
        { 2, false, 1.0, { { 2, 2 * third }, { 6, 2 * third }, { 10, 2 * third }, { 14, 2 * third }, { 18, 2 * third }, { 22, 2 * third }, { 26, 2 * third }, { 30, 2 * third } } },
        { 3, true, 1.0, { { 3, 1.0 }, { 9, 1.0 }, { 15, 1.0 }, { 21, 1.0 }, { 27, 1.0 } } },
        { 6, true, 1.0, { { 6, 2.0 }, { 18, 2.0 }, { 30, 2.0 }, { 3, 1.0 }, { 9, 1.0 }, { 15, 1.0 }, { 21, 1.0 }, { 27, 1.0 } } },
        { 5, true, 1.0, { { 5, 5 * third }, { 15, 5 * third }, { 25, 5 * third } } },
        { 4, true, -0.6, { { 4, -0.8 }, { 12, -0.8 }, { 20, -0.8 }, { 28, -0.8 },
                           { 2, -0.4 }, { 6, -0.4 }, { 10, -0.4 }, { 14, -0.4 }, { 18, -0.4 }, { 22, -0.4 }, { 26, -0.4 }, { 30, -0.4 },
                           { 1, -0.2 }, { 3, -0.2 }, { 5, -0.2 }, { 7, -0.2 }, { 9, -0.2 }, { 11, -0.2 }, { 13, -0.2 }, { 15, -0.2 },
                           { 17, -0.2 }, { 19, -0.2 }, { 21, -0.2 }, { 23, -0.2 }, { 25, -0.2 }, { 27, -0.2 }, { 29, -0.2 }, { 31, -0.2 } } },
        { 2, true, 0.0, {} },
    };

    for (auto& c : cases)
    {
        SwingModulator swing;
        ASSERT_TRUE (swing.setInterval (c.interval));
        swing.setApplyToLowerIntervals (c.halve);
        swing.setIntensity (c.intensity);

        for (int step = 0; step < 32; ++step)
        {
            const auto it = c.offsets.find (step);
            const auto r = processStep (swing, step);
            EXPECT_NEAR (r.offset, it != c.offsets.end() ? it->second : 0.0, 1e-12)
                << "interval " << c.interval << " halve " << c.halve << " step " << step;
            expectOnlyTimingChanged (r);
        }
    }
}

TEST (SwingModulator, IntervalEightWithHalvingAndIntervalOne)
{
    SwingModulator swing;
    swing.setInterval (8);
    swing.setApplyToLowerIntervals (true);
    swing.setIntensity (1.0);

    // Interval 8 with halving covers levels 8, 4, 2 and 1, giving offsets of 8/3 down to 1/3.
    // Steps 0, 16 and 32 are even multiples of 8, so they stay at 0.
    const std::pair<int, double> cases[] = {
        { 8, 8.0 / 3 }, { 24, 8.0 / 3 }, { 4, 4.0 / 3 }, { 12, 4.0 / 3 }, { 20, 4.0 / 3 }, { 2, 2.0 / 3 }, { 6, 2.0 / 3 },
        { 1, 1.0 / 3 }, { 3, 1.0 / 3 }, { 31, 1.0 / 3 }, { 0, 0.0 }, { 16, 0.0 }, { 32, 0.0 },
    };

    for (auto [step, offset] : cases)
        EXPECT_NEAR (processStep (swing, step).offset, offset, 1e-12) << step;

    swing.setInterval (1);
    swing.setIntensity (0.9);

    // With interval 1, halving has no lower level to add, so both settings move only odd steps, by
    // 0.9 / 3 = 0.3.
    for (bool halve : { false, true })
    {
        swing.setApplyToLowerIntervals (halve);
        for (int step = 0; step < 10; ++step)
            EXPECT_NEAR (processStep (swing, step).offset, step % 2 == 1 ? 0.3 : 0.0, 1e-12) << step;
    }

    // Periods below one step are refused; a huge one is fine.
    EXPECT_FALSE (swing.setInterval (0));
    EXPECT_FALSE (swing.setInterval (-4));
    EXPECT_EQ (swing.getInterval(), 1);
    EXPECT_TRUE (swing.setInterval (INT_MAX));
    swing.setIntensity (1.0);
    EXPECT_EQ (processStep (swing, 0).offset, 0.0);
    // INT_MAX is an odd multiple of itself, so its offset is INT_MAX / 3, which shows the multiple
    // test works at the top of the int range.
    EXPECT_NEAR (processStep (swing, INT_MAX).offset, INT_MAX / 3.0, 1e-3);
}

TEST (LargeFluctuationTiming, OffsetsFollowTheConstrainedWave)
{
    LargeFluctuationTiming wave;
    wave.setInterval (8);

    struct Case
    {
        int type, constraint, stepsPerBeat, snap, step;
        double intensity, offset;
    };

    // With interval 8, the triangle and sinusoid peak at 1 at step 2 and reach -1 at step 6, and
    // the offset is wave × intensity × stepsPerBeat / 4. A positive snap rounds the offset to the
    // nearest 1/snap, with halves rounding away from zero. For example, 0.3 with snap 2 gives
    // round(0.6) / 2 = 0.5, and snap 1 gives 0. A snap of -1 or 0 leaves the offset as it is.
    // Constraint 3 sets a -1 wave to 0, and constraint 2 turns it into +1. Function type 0 gives
    // no offset.
    const Case cases[] = {
        { WaveFunctionType::Triangle, 1, 4, -1, 2, 1.0, 1.0 },
        { WaveFunctionType::Triangle, 1, 4, -1, 6, 1.0, -1.0 },
        { WaveFunctionType::Triangle, 1, 4, -1, 1, 1.0, 0.5 },
        { WaveFunctionType::Sinusoid, 1, 4, -1, 2, 0.3, 0.3 },
        { WaveFunctionType::Sinusoid, 1, 4, 2, 2, 0.3, 0.5 },
        { WaveFunctionType::Sinusoid, 1, 4, 1, 2, 0.3, 0.0 },
        { WaveFunctionType::Sinusoid, 1, 4, 3, 2, 0.3, 1.0 / 3 },
        { WaveFunctionType::Sinusoid, 1, 4, 2, 6, 0.3, -0.5 },
        { WaveFunctionType::Sinusoid, 1, 4, 4, 2, 0.375, 0.5 },      // halves round away from zero: 1.5 -> 2
        { WaveFunctionType::Sinusoid, 1, 4, 4, 2, -0.375, -0.5 },    // -1.5 -> -2
        { WaveFunctionType::Sinusoid, 1, 8, -1, 2, 1.0, 2.0 },
        { WaveFunctionType::Sinusoid, 3, 4, -1, 2, -1.0, -1.0 },    // the constraint acts before the intensity
        { WaveFunctionType::Sinusoid, 3, 4, -1, 6, -1.0, 0.0 },
        { WaveFunctionType::Sinusoid, 2, 4, -1, 6, 0.5, 0.5 },
        { WaveFunctionType::Square, 4, 4, -1, 1, 1.0, 0.0 },
        { WaveFunctionType::Square, 4, 4, -1, 5, 1.0, -1.0 },
        { 0, 1, 4, -1, 2, 1.0, 0.0 },
        { WaveFunctionType::Sinusoid, 1, 4, 0, 2, 0.3, 0.3 },       // snap 0 does not snap
    };

    for (auto& c : cases)
    {
        wave.setFunctionType (c.type);
        wave.setConstraint (c.constraint);
        wave.setSnap (c.snap);
        wave.setIntensity (c.intensity);

        const auto r = processStep (wave, c.step, 0.8f, c.stepsPerBeat);
        EXPECT_NEAR (r.offset, c.offset, 1e-12) << "type " << c.type << " snap " << c.snap << " step " << c.step;
        expectOnlyTimingChanged (r);
    }
}

TEST (HumanizeTiming, MovesBySeededAmountsWithinASixteenthOfABeat)
{
    HumanizeTiming humanize;
    humanize.setIntensity (1.0);

    NoteInput in;
    in.note = 60;
    // The expected value comes from the seeded table at step 0 with intensity 1. The other values
    // below are given for note 60 at the default step.
    EXPECT_NEAR (processOne (humanize, in).offset, 0.0129860, 1e-7);
    expectOnlyTimingChanged (processOne (humanize, in));

    // Every note of the step moves together while not note independent.
    for (int note : { 0, 64, 127 })
    {
        in.note = note;
        // While the modifier is not note independent, notes 0, 64 and 127 on one step all get the
        // offset of the default note.
        EXPECT_EQ (processOne (humanize, in).offset, processStep (humanize, 0).offset);
    }

    in.step = 1;
    EXPECT_NEAR (processOne (humanize, in).offset, 0.0372817, 1e-7);

    humanize.setNoteIndependent (true);
    in.step = 0;
    in.note = 60;
    // When note independent, the note number changes the lookup, so notes 60 and 61 on the same
    // step get different offsets.
    EXPECT_NEAR (processOne (humanize, in).offset, -0.1394705, 1e-7);
    in.note = 61;
    EXPECT_NE (processOne (humanize, in).offset, -0.1394705);

    humanize.setNoteIndependent (false);
    humanize.setIntensity (0.5);
    // The offset scales linearly with intensity: 0.0129860 × 0.5 = 0.0064930.
    EXPECT_NEAR (processStep (humanize, 0).offset, 0.0064930, 1e-7);

    // Always within intensity x stepsPerBeat / 16.
    humanize.setIntensity (1.0);
    // The bound is intensity × stepsPerBeat / 16, checked for 1, 4 and 10 steps per beat over 64
    // steps.
    for (int b : { 1, 4, 10 })
        for (int step = 0; step < 64; ++step)
            EXPECT_LE (std::abs (processStep (humanize, step, 0.8f, b).offset), b / 16.0);

    humanize.setIntensity (0.0);
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ (processStep (humanize, step).offset, 0.0);
}
