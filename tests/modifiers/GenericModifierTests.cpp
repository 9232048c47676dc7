/*
 * Unit tests for three modifiers that feed notes through the processStep and processOne helpers.
 * The first is a probability gate that mutes or zeroes notes from a seeded random table. The
 * second is a strum that offsets, reweights and lengthens or shortens the notes of a chord. The
 * third is a drawn-cycle modulator whose looped curves change velocity, timing and duration. Each
 * group checks per-step results, edge cases such as full or zero intensity and invalid curves, and
 * how settings survive XML through createXml, restoreFromXml and the createModulator factory.
 * Small local helpers collect a gate's muted steps, run one strum pass over a list of chords after
 * a reset, and build curves.
 */
#include "ModifierTestHelpers.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/ModulatorFactory.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/StrummingTiming.h"

#include <gtest/gtest.h>

#include <set>

//==============================================================================
namespace
{
    // Runs each step through processStep once and collects the indices that come back muted.
    // Calling it twice on the same gate shows whether decisions depend on earlier calls.
    std::set<int> droppedSteps (ProbabilityGate& gate, int numSteps)
    {
        std::set<int> dropped;

        for (int step = 0; step < numSteps; ++step)
            if (processStep (gate, step).muted)
                dropped.insert (step);

        return dropped;
    }
}

TEST (ProbabilityGate, DropsTheSameNotesOnEveryRebuild)
{
    ProbabilityGate gate;
    gate.setIntensity (0.5);

    // At intensity 0.5, steps 3, 4 and 5 of the first eight are dropped. The second call returns
    // the same set because nothing carries over between calls.
    EXPECT_EQ (droppedSteps (gate, 8), (std::set<int> { 3, 4, 5 }));
    EXPECT_EQ (droppedSteps (gate, 8), (std::set<int> { 3, 4, 5 }));

    // A passing note keeps its values, and its timing and duration are never touched.
    const auto kept = processStep (gate, 0, 0.7f);
    EXPECT_FALSE (kept.muted);
    EXPECT_EQ (kept.velocity, 0.7f);
    EXPECT_EQ (kept.offset, 0.0);
    // 480 and the zero offset are the values going in, so a passing note leaves the gate
    // unchanged.
    EXPECT_EQ (kept.duration, 480);

    // Steps 32 apart share one decision.
    for (int step = 0; step < 32; ++step)
        EXPECT_EQ (processStep (gate, step).muted, processStep (gate, step + 32).muted) << step;

    // The decision is r < intensity on the table entry of the step.
    for (int step = 0; step < 64; ++step)
        EXPECT_EQ (processStep (gate, step).muted, gate.getRandomTable().lookup (step, 0) < 0.5) << step;

    // Seed 1 gives a different set over 64 steps, and going back to seed 0 restores the first set
    // exactly.
    const auto seedZero = droppedSteps (gate, 64);
    gate.setSeed (1);
    EXPECT_NE (droppedSteps (gate, 64), seedZero);
    gate.setSeed (0);
    EXPECT_EQ (droppedSteps (gate, 64), seedZero);
}

TEST (ProbabilityGate, ChordsPassWholeUnlessNoteIndependent)
{
    ProbabilityGate gate;
    gate.setIntensity (0.5);

    // Decides notes 60, 64 and 67 at the same step, each through its own processOne call.
    auto decisions = [&] (int step)
    {
        std::vector<bool> muted;
        for (int note : { 60, 64, 67 })
        {
            NoteInput in;
            in.step = step;
            in.note = note;
            muted.push_back (processOne (gate, in).muted);
        }
        return muted;
    };

    for (int step = 0; step < 32; ++step)
    {
        const auto d = decisions (step);
        // By default a step's single table entry decides every note in it, so the three always
        // agree.
        EXPECT_TRUE (d[0] == d[1] && d[1] == d[2]) << step;
    }

    gate.setNoteIndependent (true);
    // With note independence each note draws its own entry, so at 0.5 only the first of the three
    // is muted.
    EXPECT_EQ (decisions (0), (std::vector<bool> { true, false, false }));   // r 0.2211, 0.7738, 0.5478
}

TEST (ProbabilityGate, FullAndZeroIntensityAndKeepZero)
{
    ProbabilityGate gate;

    // A new gate has intensity 0 and mutes nothing. At 1.0 every step is muted.
    for (int step = 0; step < 64; ++step)
        EXPECT_FALSE (processStep (gate, step).muted);

    gate.setIntensity (1.0);
    for (int step = 0; step < 64; ++step)
        EXPECT_TRUE (processStep (gate, step).muted);

    // With keep-zero, a note that would be muted passes with velocity 0 instead.
    gate.setKeepZeroVelocity (true);
    for (int step = 0; step < 64; ++step)
    {
        const auto r = processStep (gate, step, 0.6f);
        EXPECT_FALSE (r.muted);
        EXPECT_EQ (r.velocity, 0.0f);
    }

    gate.setIntensity (0.5);
    for (int step = 0; step < 8; ++step)
    {
        const auto r = processStep (gate, step, 0.6f);
        EXPECT_FALSE (r.muted);
        // At 0.5 the zeroed steps are the same 3 to 5 that the first test saw muted.
        EXPECT_EQ (r.velocity, (step >= 3 && step <= 5) ? 0.0f : 0.6f) << step;
    }

    // An earlier modifier's 0 is passed on at 0 when kept.
    EXPECT_EQ (processStep (gate, 0, 0.0f).velocity, 0.0f);

    // Keep-zero is saved as "keepzero" only when set, so its toggle undoes and a gate without it
    // writes the same element as before.
    auto xml = gate.createXml();
    EXPECT_EQ (xml->getStringAttribute ("keepzero"), "1");
    // keepzero is the last attribute written, so the attributes before it stay as a gate without
    // it would write them.
    EXPECT_EQ (xml->getAttributeName (xml->getNumAttributes() - 1), "keepzero");
    auto copy = createModulator ("Gate", xml.get());
    // The factory reads the attribute back when building a "Gate" from the element.
    EXPECT_TRUE (static_cast<ProbabilityGate&> (*copy).getKeepZeroVelocity());

    gate.setKeepZeroVelocity (false);
    auto withoutKeepZero = gate.createXml();
    EXPECT_FALSE (withoutKeepZero->hasAttribute ("keepzero"));

    gate.restoreFromXml (*xml);
    EXPECT_TRUE (gate.getKeepZeroVelocity());
    gate.restoreFromXml (*withoutKeepZero);      // a missing attribute reads as off
    EXPECT_FALSE (gate.getKeepZeroVelocity());
}

//==============================================================================
namespace
{
    // Holds the result expected for one note of a strummed chord, keyed by its note number for
    // failure messages.
    struct StrumNote
    {
        int note;
        double offset;
        float velocity;
        int duration;
    };

    // One pass over the listed steps, as a track visits them after a reset.
    std::vector<NoteResult> strumPass (StrummingTiming& strum, const std::vector<std::vector<int>>& steps,
                                       int stepsPerBeat = 4, float velocity = 0.8f, int duration = 480)
    {
        std::vector<NoteResult> results;
        // The reset comes first so the direction alternation starts fresh on every pass.
        strum.reset();

        for (size_t s = 0; s < steps.size(); ++s)
        {
            // The step's chord goes into unmutedNotes, and each note gets this info so the strum
            // can see the chord's size.
            ModulatorMetaInfo info;
            for (int n : steps[s])
                info.unmutedNotes.insert (n);

            for (int n : info.unmutedNotes)
            {
                NoteInput in;
                in.step = (int) s;
                in.note = n;
                in.velocity = velocity;
                in.duration = duration;
                in.stepsPerBeat = stepsPerBeat;
                results.push_back (processOne (strum, in, &info));
            }
        }

        return results;
    }
}

TEST (StrummingTiming, SpreadsAChordAndKeepsItsEnd)
{
    StrummingTiming strum;
    strum.setDirection (StrumDirection::Up);
    strum.setTimingSlope (1.0);
    strum.setVelocitySlope (0.5);
    strum.setPreserveEnd (true);

    const auto r = strumPass (strum, { { 60, 64, 67 } });
    ASSERT_EQ (r.size(), 3u);

    // Worked through at 4 steps per beat, where half a step is 120 ticks. Note 60 starts half a
    // step early and gains 120 ticks (480 to 600), so its end stays put. Note 67 starts half a
    // step late and loses 120 (360). The middle note is unchanged.
    const StrumNote expected[] = { { 60, -0.5, 1.0f, 600 }, { 64, 0.0, 0.8f, 480 }, { 67, 0.5, 0.4f, 360 } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (r[i].offset, expected[i].offset, 1e-12) << expected[i].note;
        EXPECT_FLOAT_EQ (r[i].velocity, expected[i].velocity) << expected[i].note;
        EXPECT_EQ (r[i].duration, expected[i].duration) << expected[i].note;
        EXPECT_FALSE (r[i].muted);
    }

    // Down at 4 steps per beat: the higher note first.
    strum.setDirection (StrumDirection::Down);
    strum.setVelocitySlope (0.0);
    strum.setPreserveEnd (false);
    const auto pair = strumPass (strum, { { 48, 55 } });
    // Down puts the higher note 55 first at -0.25. Without preserve-end the duration stays 480,
    // and a zero velocity slope leaves 0.8.
    EXPECT_NEAR (pair[0].offset, 0.25, 1e-12);
    EXPECT_NEAR (pair[1].offset, -0.25, 1e-12);
    EXPECT_EQ (pair[0].duration, 480);
    EXPECT_EQ (pair[0].velocity, 0.8f);
}

TEST (StrummingTiming, SingleNotesAndFlatSlopesPassUntouched)
{
    StrummingTiming strum;
    strum.setTimingSlope (1.0);
    strum.setVelocitySlope (1.0);

    // One unmuted note (the user-muted ones do not count).
    auto info = makeStepInfo ({ 62 }, { 60, 65 });
    NoteInput in;
    in.note = 62;
    auto r = processOne (strum, in, &info);
    EXPECT_EQ (r.offset, 0.0);
    EXPECT_EQ (r.velocity, 0.8f);
    EXPECT_EQ (r.duration, 480);

    // A zero or negative duration comes out as 1 tick, with or without step info.
    in.duration = 0;
    EXPECT_EQ (processOne (strum, in, &info).duration, 1);
    in.duration = -20;
    EXPECT_EQ (processOne (strum, in, nullptr).duration, 1);

    strum.setTimingSlope (0.0);
    strum.setVelocitySlope (0.0);
    // With both slopes at zero, every direction value from 0 to 5 leaves all notes untouched.
    for (int direction = 0; direction <= 5; ++direction)
    {
        strum.setDirection (direction);
        for (auto& n : strumPass (strum, { { 60, 64, 67, 70 }, { 50, 51 } }))
        {
            EXPECT_EQ (n.offset, 0.0);
            EXPECT_EQ (n.velocity, 0.8f);
        }
    }
}

TEST (StrummingTiming, DirectionsAlternateByChordOrByStep)
{
    StrummingTiming strum;
    strum.setTimingSlope (1.0);

    // The first note of each two-note chord: -0.25 when strummed Up, +0.25 when Down.
    auto firstNoteOffsets = [&] (const std::vector<std::vector<int>>& steps)
    {
        std::vector<double> offsets;
        strum.reset();

        for (size_t s = 0; s < steps.size(); ++s)
        {
            ModulatorMetaInfo info;
            for (int n : steps[s])
                info.unmutedNotes.insert (n);

            for (int n : info.unmutedNotes)
            {
                NoteInput in;
                in.step = (int) s;
                in.note = n;
                const auto r = processOne (strum, in, &info);
                // Records only the lowest note of steps with more than one note, whose offset sign
                // shows the strum direction.
                if (n == info.unmutedNotes.getLowest() && steps[s].size() > 1)
                    offsets.push_back (r.offset);
            }
        }

        return offsets;
    };

    strum.setDirection (StrumDirection::Alternate);
    // Single-note steps and empty steps in between do not change the alternation.
    EXPECT_EQ (firstNoteOffsets ({ { 60, 64 }, { 61 }, {}, { 60, 64 }, { 62 }, { 60, 64 } }),
               (std::vector<double> { -0.25, 0.25, -0.25 }));

    // A reset starts again with Up.
    EXPECT_EQ (firstNoteOffsets ({ { 60, 64 } }), (std::vector<double> { -0.25 }));

    strum.setDirection (StrumDirection::OneStepAlternate);
    // Here the direction follows the step index and not the chord count: steps 2, 3 and 4 give Up,
    // Down, Up even after two empty steps.
    EXPECT_EQ (firstNoteOffsets ({ {}, {}, { 60, 64 }, { 60, 64 }, { 60, 64 } }),
               (std::vector<double> { -0.25, 0.25, -0.25 }));

    strum.setDirection (42);    // anything else strums Down
    EXPECT_EQ (firstNoteOffsets ({ { 60, 64 } }), (std::vector<double> { 0.25 }));
}

TEST (StrummingTiming, PreserveEndNeverGoesBelowOneTick)
{
    StrummingTiming strum;
    strum.setDirection (StrumDirection::Down);
    strum.setTimingSlope (1.0);
    strum.setPreserveEnd (true);

    // The lowest of three notes plays half a step late: 120 ticks shorter.
    const auto r = strumPass (strum, { { 60, 64, 67 } }, 4, 0.8f, 100);
    // At 100 ticks, the note that is 120 ticks shorter would be -20 and is held at 1. The note
    // played 120 ticks earlier gets 220.
    EXPECT_EQ (r[0].duration, 1);
    EXPECT_EQ (r[1].duration, 100);
    EXPECT_EQ (r[2].duration, 220);
}

TEST (StrummingTiming, StateAndValues)
{
    StrummingTiming constructed;
    // A constructed strum strums Down, yet an element read without a direction comes back Up.
    EXPECT_EQ (constructed.getDirection(), StrumDirection::Down);

    auto xml = juce::parseXML (R"(<Modulator name="Strum" intensity="0.9" timingslope="0.3" velocityslope="-0.2"/>)");
    auto read = createModulator ("Strum", xml.get());
    auto& strum = static_cast<StrummingTiming&> (*read);

    EXPECT_EQ (strum.getDirection(), StrumDirection::Up);
    EXPECT_EQ (strum.getValues(), (std::array<double, 3> { 0.3, -0.2, 0.0 }));
    // The intensity of 0.9 in the element is not what comes back. createXml writes the timing
    // slope, 0.3, as intensity.
    EXPECT_EQ (strum.createXml()->getStringAttribute ("intensity"), "0.3");

    // Slopes beyond -1..1 are used but not published.
    strum.setTimingSlope (1.5);
    strum.publishValues();
    // The triple keeps 0.3 because the new 1.5 is outside the published range.
    EXPECT_EQ (strum.getValues(), (std::array<double, 3> { 0.3, -0.2, 0.0 }));

    // Missing slopes keep the current ones.
    strum.restoreFromXml (*juce::parseXML (R"(<Modulator name="Strum" direction="3"/>)"));
    EXPECT_EQ (strum.getTimingSlope(), 1.5);
    EXPECT_EQ (strum.getVelocitySlope(), -0.2);
    // Direction 3 is read as Alternate, while both slopes keep their current values.
    EXPECT_EQ (strum.getDirection(), StrumDirection::Alternate);
}

//==============================================================================
namespace
{
    // Builds a curve whose loop runs from start up to but not including end, as the three-entry
    // loop 0..3 below shows.
    ArbitralDrawModulator::Curve makeCurve (std::vector<double> values, int start, int end)
    {
        ArbitralDrawModulator::Curve curve;
        curve.values = std::move (values);
        curve.start = start;
        curve.end = end;
        return curve;
    }
}

TEST (ArbitralDrawModulator, ANewCycleChangesNothing)
{
    ArbitralDrawModulator cycle;

    // A new cycle leaves offset, velocity, duration and mute as they came in, for every step
    // tried.
    for (int step = 0; step < 40; ++step)
    {
        const auto r = processStep (cycle, step, 0.8f);
        EXPECT_EQ (r.offset, 0.0);
        EXPECT_EQ (r.velocity, 0.8f);
        EXPECT_EQ (r.duration, 480);
        EXPECT_FALSE (r.muted);
    }
}

TEST (ArbitralDrawModulator, EachCurveLoopsOnItsOwn)
{
    ArbitralDrawModulator cycle;
    using Type = ArbitralDrawModulator::CurveType;

    std::vector<double> velocities (16, 0.0);
    velocities[0] = 1.0;
    velocities[2] = -0.5;
    velocities[5] = 0.9;    // stored, outside the loop
    ASSERT_TRUE (cycle.setCurve (Type::velocity, makeCurve (velocities, 0, 3)));

    for (int step = 0; step < 16; ++step)
    {
        // Velocity is scaled by 1 + value: 0.8 with 1.0 gives 1.6, with 0 stays 0.8, and with -0.5
        // gives 0.4. Entry 5 lies outside the loop and is never used.
        const float expected[] = { 1.6f, 0.8f, 0.4f };
        EXPECT_FLOAT_EQ (processStep (cycle, step, 0.8f).velocity, expected[step % 3]) << step;
    }

    // Timing: b x 0.25 x value; a loop of 0..1 uses entry 0 everywhere.
    ASSERT_TRUE (cycle.setCurve (Type::timing, makeCurve ({ -1.0, 0.5 }, 0, 1)));
    for (int step = 0; step < 5; ++step)
        EXPECT_DOUBLE_EQ (processStep (cycle, step, 0.8f, 3).offset, -0.75);

    // Duration: (value + 1) x ticks, truncated; -1 gives 0 ticks.
    ASSERT_TRUE (cycle.setCurve (Type::duration, makeCurve ({ -1.0, 0.5, 0.3333 }, 0, 3)));
    NoteInput in;
    // Worked with the default 480 ticks. Entry -1 gives 0 ticks and 0.5 gives 1.5 × 480 = 720.
    // 0.3333 gives 1.3333 × 480 = 639.98, truncated to 639. Step 3 wraps back to entry 0 and gives
    // 0 again.
    for (auto [step, ticks] : { std::pair<int, int> { 0, 0 }, { 1, 720 }, { 2, 639 }, { 3, 0 } })
    {
        in.step = step;
        EXPECT_EQ (processOne (cycle, in).duration, ticks) << step;
    }

    // A loop that starts later: entries 2..4.
    ASSERT_TRUE (cycle.setCurve (Type::timing, makeCurve ({ 9.0, 9.0, 0.1, 0.2, 0.3, 9.0 }, 2, 5)));
    for (int step = 0; step < 6; ++step)
        EXPECT_DOUBLE_EQ (processStep (cycle, step).offset, 0.1 * (step % 3 + 1));

    // Timing loop of 4 and velocity loop of 3 line up again every 12 steps.
    ASSERT_TRUE (cycle.setCurve (Type::timing, makeCurve ({ 0.1, 0.2, 0.3, 0.4 }, 0, 4)));
    for (int step = 0; step < 12; ++step)
    {
        const auto a = processStep (cycle, step);
        const auto b = processStep (cycle, step + 12);
        EXPECT_EQ (a.offset, b.offset);
        EXPECT_EQ (a.velocity, b.velocity);
    }
}

TEST (ArbitralDrawModulator, ValuesAreTheMeanAbsoluteOfEachWholeCurve)
{
    ArbitralDrawModulator cycle;
    using Type = ArbitralDrawModulator::CurveType;

    // Velocity averages |1|, |-1|, 0 and 0 to 0.5. Duration averages all 16 entries of 0.5, not
    // just the 8 in its loop. Timing is still 0, so the triple is velocity, timing, duration.
    ASSERT_TRUE (cycle.setCurve (Type::velocity, makeCurve ({ 1.0, -1.0, 0.0, 0.0 }, 0, 4)));
    ASSERT_TRUE (cycle.setCurve (Type::duration, makeCurve (std::vector<double> (16, 0.5), 0, 8)));
    cycle.updateValues();
    EXPECT_EQ (cycle.getValues(), (std::array<double, 3> { 0.5, 0.0, 0.5 }));

    // A mean above 1 (values from a file) leaves the triple as it was.
    ASSERT_TRUE (cycle.setCurve (Type::timing, makeCurve ({ 3.0, -2.0 }, 0, 2)));
    cycle.updateValues();
    EXPECT_EQ (cycle.getValues(), (std::array<double, 3> { 0.5, 0.0, 0.5 }));
}

TEST (ArbitralDrawModulator, RefusesCurvesThatBreakTheLoop)
{
    ArbitralDrawModulator cycle;
    using Type = ArbitralDrawModulator::CurveType;
    const auto before = cycle.getCurve (Type::velocity);

    // The rejected curves are: an empty curve, an end past the values, an empty loop, a start
    // after its end, and a negative start. Then come a NaN, an infinity, a value of 2e6, and 4097
    // values.
    const ArbitralDrawModulator::Curve bad[] = {
        makeCurve ({}, 0, 1),
        makeCurve ({ 0.1, 0.2 }, 0, 3),
        makeCurve ({ 0.1, 0.2 }, 1, 1),
        makeCurve ({ 0.1, 0.2 }, 2, 1),
        makeCurve ({ 0.1, 0.2 }, -1, 2),
        makeCurve ({ 0.1, std::numeric_limits<double>::quiet_NaN() }, 0, 2),
        makeCurve ({ 0.1, std::numeric_limits<double>::infinity() }, 0, 2),
        makeCurve ({ 0.1, 2.0e6 }, 0, 2),
        makeCurve (std::vector<double> (4097, 0.0), 0, 8),
    };

    for (auto& curve : bad)
    {
        EXPECT_FALSE (cycle.setCurve (Type::velocity, curve));
        // A refused curve leaves the stored velocity curve exactly as it was before.
        EXPECT_EQ (cycle.getCurve (Type::velocity), before);
    }

    // 4096 values are accepted, one more than the refused size. The one-entry loop at 4095 makes
    // every step use 0.25, so velocity 0.4 × 1.25 = 0.5.
    EXPECT_TRUE (cycle.setCurve (Type::velocity, makeCurve (std::vector<double> (4096, 0.25), 4095, 4096)));
    EXPECT_FLOAT_EQ (processStep (cycle, 77, 0.4f).velocity, 0.5f);
}

TEST (ArbitralDrawModulator, ReadsMissingAttributesWithTheirDefaults)
{
    ArbitralDrawModulator cycle;
    using Type = ArbitralDrawModulator::CurveType;

    // No "size": 16 values; no start or end: the current loop; the other curves untouched.
    auto xml = juce::parseXML (R"(<Modulator name="Cycle">
        <VelocityCycle>
          <Step value="0.5"/><Step value="-0.5"/><Step/><Step value="1"/><Step/><Step/><Step/><Step/>
          <Step/><Step/><Step/><Step/><Step/><Step/><Step/><Step value="0.25"/><Step value="0.75"/>
        </VelocityCycle>
        <TimingCycle start="1" end="3" size="3"><A value="0.1"/><B value="0.2"/><C value="0.3"/></TimingCycle>
      </Modulator>)");

    cycle.restoreFromXml (*xml);

    const auto velocity = cycle.getCurve (Type::velocity);
    ASSERT_EQ (velocity.values.size(), 16u);
    EXPECT_EQ (velocity.values[0], 0.5);
    // A Step with no value attribute reads as 0.
    EXPECT_EQ (velocity.values[2], 0.0);
    // 17 children are given but 16 are kept. Entry 15 is the sixteenth child, 0.25, and the
    // seventeenth child, 0.75, is dropped.
    EXPECT_EQ (velocity.values[15], 0.25);
    EXPECT_EQ (velocity.start, 0);
    EXPECT_EQ (velocity.end, 8);

    // Children count by position whatever their tag.
    EXPECT_EQ (cycle.getCurve (Type::timing), makeCurve ({ 0.1, 0.2, 0.3 }, 1, 3));
    // With no duration element, the duration curve stays the default curve.
    EXPECT_EQ (cycle.getCurve (Type::duration), ArbitralDrawModulator::Curve());

    // The triple follows the curves read.
    EXPECT_DOUBLE_EQ (cycle.getValues()[0], (0.5 + 0.5 + 1.0 + 0.25) / 16.0);
    EXPECT_DOUBLE_EQ (cycle.getValues()[1], 0.6 / 3.0);
}
