// State from song files and plug-in chunks is outside input: values that cannot be used keep the
// attribute's default, and no value read makes a modifier crash or produce a non-finite result.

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

#include <cmath>
#include <functional>

namespace
{
    // Every note of a few steps and subdivisions gives finite results.
    void expectSaneResults (Modulator& modulator)
    {
        // Every type tested here must give a generic modulator, because processing goes through
        // it.
        auto* generic = modulator.asGenericModulator();
        ASSERT_NE (generic, nullptr);
        // The modulator is reset once before the 120 passes of steps and subdivisions, so any
        // state it carries runs on across them.
        modulator.reset();

        for (int b : { 1, 4, 10 })
        {
            for (int step = 0; step < 40; ++step)
            {
                // The same four-note chord is used for every step, and each unmuted note is
                // processed with that step's info.
                ModulatorMetaInfo info = makeStepInfo ({ 48, 60, 64, 67 });

                for (int note : info.unmutedNotes)
                {
                    NoteInput in;
                    in.step = step;
                    in.note = note;
                    in.stepsPerBeat = b;
                    const auto r = processOne (*generic, in, &info);
                    ASSERT_TRUE (std::isfinite (r.offset)) << modulator.getTypeName() << " step " << step;
                    ASSERT_TRUE (std::isfinite (r.velocity)) << modulator.getTypeName() << " step " << step;
                }
            }
        }
    }

    std::unique_ptr<Modulator> readModulator (const juce::String& typeName, const juce::String& attributes,
                                              const juce::String& children = {})
    {
        // Builds a Modulator element that uses the type name as both its name attribute and
        // factory key, adding the given attributes and child elements. Parse failures are recorded
        // but still passed on as null.
        const auto text = "<Modulator name=\"" + typeName + "\" " + attributes + ">" + children + "</Modulator>";
        auto xml = juce::parseXML (text);
        EXPECT_NE (xml, nullptr) << text;
        return createModulator (typeName, xml.get());
    }

    // A reference dynamic_cast throws std::bad_cast when the factory built some other class, which
    // fails the test at that case instead of giving undefined behaviour.
    template <typename Type>
    Type& as (Modulator& m) { return dynamic_cast<Type&> (m); }
}

TEST (UnsafeModifierState, UnusableAttributesKeepTheirDefaults)
{
    struct Case
    {
        const char* typeName;
        const char* attributes;
        // Each case reads one bad attribute and checks that the named getter still holds the
        // type's default, such as interval 4 or mix 1.0.
        std::function<bool (Modulator&)> holdsDefault;
    };

    auto accentInterval = [] (Modulator& m) { return as<AccentModulator> (m).getInterval() == 4; };
    auto accentInterval2 = [] (Modulator& m) { return as<AccentModulator> (m).getInterval2() == 3; };
    auto accentMix = [] (Modulator& m) { return as<AccentModulator> (m).getAbMix() == 1.0; };
    auto waveInterval = [] (Modulator& m) { return as<PeriodicWaveModulator> (m).getInterval() == 16; };
    auto waveDuty = [] (Modulator& m) { return as<PeriodicWaveModulator> (m).getDutyRatio() == 0.5f; };
    auto swingInterval = [] (Modulator& m) { return as<SwingModulator> (m).getInterval() == 2; };
    auto strumTiming = [] (Modulator& m) { return as<StrummingTiming> (m).getTimingSlope() == 0.0; };
    auto strumVelocity = [] (Modulator& m) { return as<StrummingTiming> (m).getVelocitySlope() == 0.0; };
    auto intensityZero = [] (Modulator& m) { return m.getIntensity() == 0.0; };

    // Rejected values include zero or negative periods, INT_MIN, non-numeric text, non-finite
    // numbers and out-of-range values such as a 1e300 duty ratio or a 2e6 slope. The
    // HumanizeTiming case shows that a negative intensity reads as 0 for that type, while
    // ShiftModulator accepts -1.
    const Case cases[] = {
        { "AccentModulator", R"(interval="0")", accentInterval },
        { "AccentModulator", R"(interval="-3")", accentInterval },
        { "AccentModulator", R"(interval="abc")", accentInterval },
        { "AccentModulator", R"(interval2="0")", accentInterval2 },
        { "AccentModulator", R"(interval2="-2147483648")", accentInterval2 },
        { "AccentModulator", R"(abmix="nan")", accentMix },
        { "AccentModulator", R"(abmix="inf")", accentMix },
        { "AccentModulator", R"(abmix="-inf")", accentMix },
        { "TransformationVelocity", R"(interval="0")", waveInterval },
        { "TransformationVelocity", R"(interval="-16")", waveInterval },
        { "TransformationVelocity", R"(dutyratio="nan")", waveDuty },
        { "TransformationVelocity", R"(dutyratio="1e300")", waveDuty },
        { "TransformationTiming", R"(interval="0")", waveInterval },
        { "TransformationTiming", R"(dutyratio="-inf")", waveDuty },
        { "SwingModulator", R"(interval="0")", swingInterval },
        { "SwingModulator", R"(interval="-5" applytolowintv="1")", swingInterval },
        { "Strum", R"(timingslope="nan")", strumTiming },
        { "Strum", R"(timingslope="1e300")", strumTiming },
        { "Strum", R"(velocityslope="-inf")", strumVelocity },
        { "Strum", R"(velocityslope="2e6")", strumVelocity },
        { "GainVelocity", R"(intensity="nan")", intensityZero },
        { "Gate", R"(intensity="inf")", intensityZero },
        { "HumanizeTiming", R"(intensity="-0.5")", intensityZero },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typeName) + " " + c.attributes);
        auto m = readModulator (c.typeName, c.attributes);
        EXPECT_TRUE (c.holdsDefault (*m));
        // After the default check, intensity is raised to the type's maximum, so that the sanity
        // pass runs at the strongest effect.
        m->setIntensity (m->getIntensityMax());
        expectSaneResults (*m);
    }
}

TEST (UnsafeModifierState, AnUnusableValueGivesTheDefaultNotTheCurrentValue)
{
    AccentModulator accent;
    accent.setInterval (7);
    accent.restoreFromXml (*juce::parseXML (R"(<Modulator name="AccentModulator" interval="0"/>)"));
    // The bad value gives the default of 4, not the 7 set before; curves behave differently, as
    // the cycle test shows.
    EXPECT_EQ (accent.getInterval(), 4);

    SwingModulator swing;
    swing.setInterval (5);
    swing.restoreFromXml (*juce::parseXML (R"(<Modulator name="SwingModulator" interval="-1"/>)"));
    EXPECT_EQ (swing.getInterval(), 2);
}

TEST (UnsafeModifierState, ExtremeSeedsGiveIndexesInsideTheTable)
{
    // The seeds include values beyond the int range and non-numeric text, read with note
    // independence on so that the note enters the table index as well.
    for (auto* seed : { "2147483647", "-2147483648", "-1", "99999999", "99999999999", "-99999999999", "x" })
    {
        for (auto* typeName : { "HumanizeTiming", "HumanizeVelocity", "Gate" })
        {
            SCOPED_TRACE (juce::String (typeName) + " seed " + seed);
            auto m = readModulator (typeName, juce::String ("seed=\"") + seed + "\" noteindependent=\"1\" intensity=\"1\"");
            expectSaneResults (*m);

            // Stored exactly as read; the same text reads back to the same table.
            auto copy = createModulator (typeName, m->createXml().get());
            EXPECT_EQ (toSingleLine (*copy->createXml()), toSingleLine (*m->createXml()));
        }
    }
}

TEST (UnsafeModifierState, CycleCurvesAreTakenWholeOrNotAtAll)
{
    using Type = ArbitralDrawModulator::CurveType;
    const juce::String steps3 = R"(<Step value="0.5"/><Step value="-0.5"/><Step value="0.25"/>)";

    struct Case { const char* element; bool accepted; };
    // A velocity curve is accepted only when its size is positive and below a limit that 5000
    // exceeds, with at least size steps, 0 ≤ start < end ≤ size. A missing start or end keeps the
    // current value, start 0 or end 8, so the version with no bounds fails because 8 > 3. A
    // wrongly named child is ignored.
    const Case cases[] = {
        { R"(<VelocityCycle start="0" end="3" size="3">STEPS</VelocityCycle>)", true },
        { R"(<VelocityCycle start="0" end="3" size="0">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="0" end="3" size="-1">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="0" end="3" size="2000000000">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="0" end="3" size="5000">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="0" end="3" size="abc">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="0" end="3" size="4">STEPS</VelocityCycle>)", false },       // too few steps
        { R"(<VelocityCycle start="0" end="4" size="3">STEPS</VelocityCycle>)", false },       // end past the curve
        { R"(<VelocityCycle start="2" end="2" size="3">STEPS</VelocityCycle>)", false },       // empty loop
        { R"(<VelocityCycle start="3" end="1" size="3">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle start="-1" end="2" size="3">STEPS</VelocityCycle>)", false },
        { R"(<VelocityCycle size="3">STEPS</VelocityCycle>)", false },                         // current end 8 > 3
        { R"(<VelocityCycle end="2" size="3">STEPS</VelocityCycle>)", true },                  // current start 0
        { R"(<Other start="0" end="3" size="3">STEPS</Other>)", false },                       // no curve element
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const auto child = juce::String (c.element).replace ("STEPS", steps3);
        auto m = readModulator ("Cycle", "intensity=\"0\"", child);
        auto& cycle = as<ArbitralDrawModulator> (*m);
        const auto curve = cycle.getCurve (Type::velocity);

        if (c.accepted)
        {
            EXPECT_EQ (curve.values, (std::vector<double> { 0.5, -0.5, 0.25 }));
        }
        else
        {
            // A rejected curve leaves the velocity curve equal to a default-constructed Curve.
            EXPECT_EQ (curve, ArbitralDrawModulator::Curve());
        }

        expectSaneResults (*m);
    }

    // Non-finite and absurd step values read as 0; the rest of the curve stays.
    auto m = readModulator ("Cycle", "", R"(<DurationCycle start="0" end="4" size="4"><Step value="nan"/><Step value="inf"/><Step value="1e300"/><Step value="0.5"/></DurationCycle>)");
    // Each bad step value reads as 0 in its own place, and the curve keeps its size of 4.
    EXPECT_EQ (as<ArbitralDrawModulator> (*m).getCurve (Type::duration).values, (std::vector<double> { 0, 0, 0, 0.5 }));
    expectSaneResults (*m);

    // A bad curve keeps the previous one, not the default.
    ArbitralDrawModulator cycle;
    ArbitralDrawModulator::Curve mine;
    mine.values = { 0.1, 0.2 };
    mine.end = 2;
    ASSERT_TRUE (cycle.setCurve (Type::timing, mine));
    // The curve's end of 9 is past its size of 3, so the timing curve set just before, and not the
    // default, must remain.
    cycle.restoreFromXml (*juce::parseXML (R"(<Modulator name="Cycle"><TimingCycle start="0" end="9" size="3"/></Modulator>)"));
    EXPECT_EQ (cycle.getCurve (Type::timing), mine);
}

TEST (UnsafeModifierState, LargeValuesFromFilesStayFiniteThroughTheChain)
{
    // Within the accepted limits, the largest values still give finite, bounded results.
    auto strum = readModulator ("Strum", R"(timingslope="1e6" velocityslope="-1e6" preserveend="1" direction="3")");
    expectSaneResults (*strum);

    // The duration curve multiplies by 1e6 and the velocity curve by -1e6, the largest accepted
    // step magnitude.
    auto cycle = readModulator ("Cycle", "", R"(<DurationCycle start="0" end="1" size="1"><Step value="1e6"/></DurationCycle><VelocityCycle start="0" end="1" size="1"><Step value="-1e6"/></VelocityCycle>)");
    NoteInput in;
    in.duration = 2000000000;
    const auto r = processOne (*cycle->asGenericModulator(), in);
    // A duration of 2e9 scaled by the 1e6 step exceeds the int range, so the result is clamped to
    // INT_MAX rather than wrapping.
    EXPECT_EQ (r.duration, std::numeric_limits<int>::max());
    EXPECT_TRUE (std::isfinite (r.velocity));
    expectSaneResults (*cycle);
}
