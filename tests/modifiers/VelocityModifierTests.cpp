/*
 * Runs single notes through the velocity modifiers with processStep and processOne and compares
 * each resulting velocity with a worked value. GainVelocity scales by one plus the intensity.
 * AccentModulator raises accented steps, lowers the rest and blends two accent patterns.
 * LargeFluctuationVelocity multiplies by a wave from evaluateWave, shaped by applyWaveConstraint.
 * HumanizeVelocity takes its factor from a seeded table read by step and note.
 * expectOnlyVelocityChanged checks that offset, duration and mute stay at their defaults, so a
 * modifier that also touches timing fails here.
 */
#include "ModifierTestHelpers.h"

#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/TransformationModulators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

// Velocity modifiers leave timing, duration and muting alone.
static void expectOnlyVelocityChanged (const NoteResult& r, int duration = 480)
{
    // Exact comparisons are used because a velocity modifier has to pass these fields through
    // unchanged.
    EXPECT_EQ (r.offset, 0.0);
    EXPECT_EQ (r.duration, duration);
    EXPECT_FALSE (r.muted);
}

TEST (GainVelocity, ScalesAndClamps)
{
    // Each case is intensity, input and expected output. For example, 0.5 with 0.8 gives (1 + 0.5)
    // x 0.8 = 1.2, clamped to 1.0, and -1.0 with 0.8 gives 0.
    struct Case { double intensity; float in; float out; };
    const Case cases[] = {
        { 0.5, 0.8f, 1.0f }, { -0.25, 0.8f, 0.6f }, { -1.0, 0.8f, 0.0f }, { 0.0, 0.8f, 0.8f },
        { 1.0, 0.3f, 0.6f }, { 1.0, 0.0f, 0.0f }, { 0.2, 0.5f, 0.6f },
    };

    GainVelocity gain;

    for (auto& c : cases)
    {
        gain.setIntensity (c.intensity);
        const auto r = processStep (gain, 3, c.in);
        EXPECT_FLOAT_EQ (r.velocity, c.out) << c.intensity << " " << c.in;
        // Beyond the float tolerance above, the result must equal the same formula computed in
        // double and cast to float, bit for bit.
        EXPECT_EQ (r.velocity, (float) juce::jlimit (0.0, 1.0, (1.0 + c.intensity) * (double) c.in));
        expectOnlyVelocityChanged (r);
    }
}

TEST (AccentModulator, AccentsEveryIntervalFromItsOffset)
{
    AccentModulator accent;
    // With intensity 0.2 and input 0.5, an accented step gives 0.5 x 1.2 = 0.6 and any other step
    // gives 0.5 x 0.8 = 0.4.
    accent.setIntensity (0.2);

    // Defaults: A every 4 steps from 0, mix 1.
    const std::map<int, float> expected { { 0, 0.6f }, { 1, 0.4f }, { 2, 0.4f }, { 3, 0.4f }, { 4, 0.6f }, { 8, 0.6f }, { 9, 0.4f } };

    for (auto [step, velocity] : expected)
    {
        const auto r = processStep (accent, step, 0.5f);
        EXPECT_FLOAT_EQ (r.velocity, velocity) << step;
        expectOnlyVelocityChanged (r);
    }

    // A negative intensity swaps the roles: accented step 0 gives 0.5 x 0.5 = 0.25 and step 1
    // gives 0.5 x 1.5 = 0.75. An input of 0 stays 0.
    accent.setIntensity (-0.5);
    EXPECT_FLOAT_EQ (processStep (accent, 0, 0.5f).velocity, 0.25f);
    EXPECT_FLOAT_EQ (processStep (accent, 1, 0.5f).velocity, 0.75f);
    EXPECT_EQ (processStep (accent, 1, 0.0f).velocity, 0.0f);
}

TEST (AccentModulator, BlendsPatternAAndB)
{
    AccentModulator accent;
    accent.setIntensity (1.0);
    // A mix of 0 uses pattern B alone. With interval 3 and offset 1, steps 1, 4, 7 and 10 get 0.5
    // x 2 = 1.0 and the rest get 0.5 x 0 = 0.
    accent.setAbMix (0.0);
    accent.setInterval2 (3);
    accent.setOffset2 (1);

    for (int step = 0; step < 12; ++step)
        EXPECT_FLOAT_EQ (processStep (accent, step, 0.5f).velocity, step % 3 == 1 ? 1.0f : 0.0f) << step;

    // Step 4 is accented by A (4, 0) but not by B (3, 0).
    accent.setIntensity (0.4);
    // At mix 0.5 and intensity 0.4, pattern A alone would give 0.7 at step 4 and pattern B alone
    // 0.3, so the blend lands halfway at 0.5.
    accent.setAbMix (0.5);
    accent.setOffset2 (0);
    EXPECT_FLOAT_EQ (processStep (accent, 4, 0.5f).velocity, 0.5f);
    // Step 0: both accent: 0.7.
    EXPECT_FLOAT_EQ (processStep (accent, 0, 0.5f).velocity, 0.7f);
    // Step 1: neither: 0.3.
    EXPECT_FLOAT_EQ (processStep (accent, 1, 0.5f).velocity, 0.3f);
}

TEST (AccentModulator, OffsetWrapsAndToleranceGrowsWithTheSubdivision)
{
    AccentModulator accent;
    accent.setIntensity (0.5);
    accent.setOffset (6);   // acts as 2 with interval 4

    // 6 mod 4 = 2, so steps 2, 6 and 10 get 0.5 x 1.5 = 0.75 and the rest get 0.25.
    for (int step = 0; step < 12; ++step)
        EXPECT_FLOAT_EQ (processStep (accent, step, 0.5f).velocity, step % 4 == 2 ? 0.75f : 0.25f) << step;

    // 32 steps per beat: tolerance 1, no wrap-around.
    accent.setOffset (0);
    accent.setInterval (8);
    std::set<int> accented;

    for (int step = 0; step < 24; ++step)
        if (processStep (accent, step, 0.5f, 32).velocity == 0.75f)
            accented.insert (step);

    // Each accent also covers the following step, giving the pairs 0/1, 8/9 and 16/17, and nothing
    // spills onto the step before an accent.
    EXPECT_EQ (accented, (std::set<int> { 0, 1, 8, 9, 16, 17 }));

    // Tolerance per subdivision: (b / 4) x 0.125.
    struct Tol { int b; bool neighbourAccented; };
    // By that formula, 16 steps per beat give half a step of tolerance, too little to reach step
    // 1; only 32 reach a whole step. isAccented is static, so no instance is needed here.
    for (auto t : { Tol { 3, false }, Tol { 4, false }, Tol { 8, false }, Tol { 16, false }, Tol { 32, true } })
        EXPECT_EQ (AccentModulator::isAccented (1, 8, 0, t.b), t.neighbourAccented) << t.b;
}

TEST (TransformationWaves, MatchTheReferenceTable)
{
    // The rows are wave types 1 to 6 sampled at x = 0..8 with period 8, offset 0 and duty 0.5. The
    // fourth row holds +1 for the first half of the period and -1 for the second. The last two
    // rows are a rising and a falling ramp that reset at each period.
    const double expected[6][9] = {
        { 0, 0.70710678, 1, 0.70710678, 0, -0.70710678, -1, -0.70710678, 0 },
        { 0, 0.25, 0.5, 0.75, -1, -0.75, -0.5, -0.25, 0 },
        { 0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5, 0 },
        { 1, 1, 1, 1, -1, -1, -1, -1, 1 },
        { 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 0 },
        { 1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 1 },
    };

    for (int type = 1; type <= 6; ++type)
        for (int x = 0; x <= 8; ++x)
            EXPECT_NEAR (evaluateWave (type, 8.0, 0.0, 0.5, x), expected[type - 1][x], 1e-8) << type << " at " << x;

    // Type codes outside 1..6 evaluate to 0 rather than failing.
    EXPECT_EQ (evaluateWave (0, 8.0, 0.0, 0.5, 2.0), 0.0);
    EXPECT_EQ (evaluateWave (7, 8.0, 0.0, 0.5, 2.0), 0.0);

    // The one-sided ramps restart at the offset.
    for (int x : { 3, 7, 11 })
    {
        EXPECT_EQ (evaluateWave (WaveFunctionType::SawtoothOneSided1, 4.0, 3.0, 0.5, x), 0.0) << x;
        EXPECT_EQ (evaluateWave (WaveFunctionType::SawtoothOneSided2, 4.0, 3.0, 0.5, x), 1.0) << x;
    }

    // Between restarts the ramp counts from the offset: at x = 2 the phase is (2 - 3) mod 4 = 3 of
    // 4, giving 0.75.
    EXPECT_EQ (evaluateWave (WaveFunctionType::SawtoothOneSided1, 4.0, 3.0, 0.5, 2.0), 0.75);

    // Codes 1, 4 and the unknown 9 pass -0.4 through, code 2 turns it into 0.4, and code 3 drops
    // it to 0.
    const std::pair<int, double> constraints[] = { { 1, -0.4 }, { 2, 0.4 }, { 3, 0.0 }, { 4, -0.4 }, { 9, -0.4 } };
    for (auto [c, v] : constraints)
        EXPECT_EQ (applyWaveConstraint (c, -0.4), v) << c;

    EXPECT_EQ (applyWaveConstraint (WaveConstraint::PositiveOnly, 0.3), 0.3);
    EXPECT_EQ (applyWaveConstraint (WaveConstraint::NegativeOnly, 0.3), 0.0);
}

TEST (LargeFluctuationVelocity, ScalesVelocityByTheWave)
{
    LargeFluctuationVelocity wave;
    wave.setIntensity (0.5);

    // With intensity 0.5 and input 0.6, the wave at steps 0, 4, 8 and 12 is 0, +1, 0 and -1. The
    // outputs are therefore 0.6, 0.6 x 1.5 = 0.9, 0.6 and 0.6 x 0.5 = 0.3.
    const std::map<int, float> defaults { { 0, 0.6f }, { 4, 0.9f }, { 8, 0.6f }, { 12, 0.3f } };
    for (auto [step, velocity] : defaults)
    {
        const auto r = processStep (wave, step, 0.6f);
        EXPECT_NEAR (r.velocity, velocity, 1e-6) << step;
        expectOnlyVelocityChanged (r);
    }

    wave.setIntensity (1.0);
    wave.setFunctionType (WaveFunctionType::Square);
    wave.setDutyRatio (0.25f);
    wave.setInterval (8);

    // A duty of 0.25 over an 8-step period keeps the square high for steps 0 and 1. Those steps
    // give 0.5 x (1 + 1) = 1.0 and the rest give 0.5 x (1 - 1) = 0.
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ (processStep (wave, step, 0.5f).velocity, step < 2 ? 1.0f : 0.0f) << step;

    // A negative intensity with "positive only": the constraint acts on the product.
    wave.setIntensity (-1.0);
    wave.setFunctionType (WaveFunctionType::Sinusoid);
    wave.setConstraint (WaveConstraint::PositiveOnly);
    EXPECT_FLOAT_EQ (processStep (wave, 2, 0.4f).velocity, 0.4f);   // sine +1: product -1, dropped
    EXPECT_FLOAT_EQ (processStep (wave, 6, 0.4f).velocity, 0.8f);   // sine -1: product +1, boosted
    // Step 5 of the 8-step sine is -sqrt(0.5). Multiplied by intensity -1 it becomes positive and
    // passes the constraint.
    EXPECT_FLOAT_EQ (processStep (wave, 5, 0.4f).velocity, (float) (0.4 * (1.0 + std::sqrt (0.5))));

    // An unknown shape gives no wave.
    wave.setFunctionType (11);
    // Step 6 gave 0.8 with the sine, so keeping 0.4 shows the wave term has become zero.
    EXPECT_EQ (processStep (wave, 6, 0.4f).velocity, 0.4f);

    // Velocity 0 stays 0 whatever the settings.
    for (int type = 1; type <= 6; ++type)
    {
        // Every shape and step is tried because a zero input has to stay zero under any factor.
        wave.setFunctionType (type);
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ (processStep (wave, step, 0.0f).velocity, 0.0f);
    }
}

TEST (HumanizeVelocity, ScalesByTheSeededTable)
{
    HumanizeVelocity humanize;
    humanize.setIntensity (1.0);

    NoteInput in;
    in.note = 60;
    in.velocity = 0.8f;
    auto r = processOne (humanize, in);
    // 0.3536944 / 0.8 is about 0.442, so the entry for step 0 and note 60 gives a factor of about
    // 0.44. The value holds only while the table's seed and generator stay unchanged.
    EXPECT_NEAR (r.velocity, 0.3536944f, 1e-6);
    expectOnlyVelocityChanged (r);

    // Computed the same way from the framework's generator.
    const float entry = humanize.getRandomTable()[60];
    // Index 60 is the entry read for step 0 and note 60. The clamp test below reads step s, note
    // 0, at s x 128.
    EXPECT_EQ (r.velocity, ((float) (1.0 * (2.0 * entry - 1.0)) + 1.0f) * 0.8f);

    humanize.setIntensity (0.5);
    // At intensity 0.5 the factor is 1 + 0.5 x (2 x entry - 1). The notes of one chord on one step
    // read different entries and so get different velocities.
    const std::pair<int, float> chord[] = { { 60, 0.5768473f }, { 64, 1.0f }, { 67, 0.8382410f } };
    for (auto [note, velocity] : chord)
    {
        in.note = note;
        EXPECT_NEAR (processOne (humanize, in).velocity, velocity, 1e-6) << note;
    }

    // Steps 32 apart read the same entries; notes of one step differ.
    in.note = 50;
    // Step 37 reads the same entries as step 5 because the table repeats every 32 steps (37 - 32 =
    // 5).
    in.step = 5;
    const float onStep5 = processOne (humanize, in).velocity;
    in.step = 37;
    EXPECT_EQ (processOne (humanize, in).velocity, onStep5);
    in.note = 51;
    EXPECT_NE (processOne (humanize, in).velocity, onStep5);

    // No intensity, no change.
    humanize.setIntensity (0.0);
    // Intensity 0 makes the factor exactly 1 for every entry, so all 40 steps, past one 32-step
    // window, keep 0.7.
    for (int step = 0; step < 40; ++step)
        EXPECT_EQ (processStep (humanize, step, 0.7f).velocity, 0.7f);

    humanize.setIntensity (1.0);
    EXPECT_EQ (processStep (humanize, 3, 0.0f).velocity, 0.0f);
}

TEST (HumanizeVelocity, ClampsTheTopOfTheRange)
{
    HumanizeVelocity humanize;
    humanize.setIntensity (1.0);

    // The largest entry for note 0 over the 32 step windows of seed 0.
    int best = 0;
    // Scans steps 0..31 for note 0 and keeps the first maximum.
    for (int step = 1; step < 32; ++step)
        if (humanize.getRandomTable()[step * 128] > humanize.getRandomTable()[best * 128])
            best = step;

    // An entry above 0.9 gives a factor above 1 + (2 x 0.9 - 1) = 1.8, and 0.8 x 1.8 = 1.44, so
    // the output must be clamped to 1.0. The assertion stops the test if the seeded table has no
    // such entry.
    ASSERT_GT (humanize.getRandomTable()[best * 128], 0.9f);

    NoteInput in;
    in.step = best;
    in.note = 0;
    in.velocity = 0.8f;
    EXPECT_EQ (processOne (humanize, in).velocity, 1.0f);
}
