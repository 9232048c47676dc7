/*
 * Tests how the factory turns a modulator name and an optional XML element into a modulator, and
 * how every type writes and reads its state. Current and older names map to one type name, and any
 * other name throws InvalidModulatorError carrying the rejected name. createXml writes name, uuid,
 * type, intensity and bypassed first, then the type's own attributes in a fixed order. Restoring,
 * whether through the factory, restoreFromXml or an element-taking constructor, reads the same
 * attributes and falls back to defaults for missing or unusable values. The round-trip test checks
 * that text written by one instance reads back into identical text and values.
 */
#include "ModifierTestHelpers.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ModulatorFactory.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    // Parses text into an element and records a failure naming the text when parsing gives null;
    // the null is still returned, so callers that dereference it need valid text.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        auto xml = juce::parseXML (juce::String (text));
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }
}

TEST (ModulatorFactory, BuildsEveryTypeUnderItsNamesOldAndNew)
{
    // Each pair is the name given to the factory and the type name the built modulator must
    // report; older names such as VolumeVelocity, LargeFluctuationTiming, Strumming and Arbitral
    // resolve to the current type.
    const std::pair<const char*, const char*> names[] = {
        { "ShiftModulator", "ShiftModulator" },
        { "SwingModulator", "SwingModulator" },
        { "HumanizeTiming", "HumanizeTiming" },
        { "AccentModulator", "AccentModulator" },
        { "HumanizeVelocity", "HumanizeVelocity" },
        { "GainVelocity", "GainVelocity" },
        { "VolumeVelocity", "GainVelocity" },
        { "TransformationTiming", "TransformationTiming" },
        { "LargeFluctuationTiming", "TransformationTiming" },
        { "TransformationVelocity", "TransformationVelocity" },
        { "LargeFluctuationVelocity", "TransformationVelocity" },
        { "Strum", "Strum" },
        { "Strumming", "Strum" },
        { "Cycle", "Cycle" },
        { "Arbitral", "Cycle" },
        { "Gate", "Gate" },
    };

    for (auto& [name, typeName] : names)
    {
        auto m = createModulator (name, nullptr);
        ASSERT_NE (m, nullptr) << name;
        EXPECT_EQ (m->getTypeName(), typeName);
        // A modulator built without an element starts at intensity 0.
        EXPECT_EQ (m->getIntensity(), 0.0);
        // A second call with the same name must give the same type again, so the mapping keeps no
        // state between calls.
        EXPECT_EQ (createModulator (name, nullptr)->getTypeName(), typeName);
    }
}

TEST (ModulatorFactory, UnknownNamesRaiseInvalidModulator)
{
    // Matching is exact: a change of case, a trailing space, a partial name and the empty string
    // are all rejected.
    for (auto* name : { "gate", "GATE", "", "Humanize", "GainVelocity ", "Modulator" })
    {
        try
        {
            createModulator (name, nullptr);
            ADD_FAILURE() << "no exception for '" << name << "'";
        }
        catch (const InvalidModulatorError& e)
        {
            EXPECT_NE (std::string (e.what()).find ("Invalid modulator detected"), std::string::npos);
            // The error keeps the exact name it was given, including the empty string and trailing
            // spaces.
            EXPECT_EQ (e.getTypeName(), name);
        }
    }

    // An unknown name must also be catchable as std::runtime_error.
    EXPECT_THROW (createModulator ("Swing", nullptr), std::runtime_error);
}

TEST (ModulatorFactory, OlderNameReadsAndWritesTheCurrentOne)
{
    // The element uses the older name VolumeVelocity; its intensity and uuid must be kept, while
    // the output uses the current name GainVelocity.
    auto xml = parse (R"(<Modulator name="VolumeVelocity" uuid="0123456789abcdef0123456789abcdef" type="2" intensity="0.5" bypassed="0"/>)");
    auto gain = createModulator ("VolumeVelocity", xml.get());

    EXPECT_EQ (gain->getIntensity(), 0.5);
    EXPECT_EQ (gain->getUuid(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (toSingleLine (*gain->createXml()),
               R"(<Modulator name="GainVelocity" uuid="0123456789abcdef0123456789abcdef" type="2" intensity="0.5" bypassed="0"/>)");
}

TEST (ModulatorFactory, WritesTheCommonAttributesFirstThenItsOwn)
{
    // Each row gives a type name and its full expected text with the uuid replaced by U. The type
    // attribute is fixed per class, for example 2 for the velocity types, 1 for the timing types
    // and 7 for Strum and Gate.
    struct Row { const char* typeName; const char* expected; };

    // The uuid is replaced by a fixed one so the whole text can be compared.
    const Row rows[] = {
        { "GainVelocity",           R"(<Modulator name="GainVelocity" uuid="U" type="2" intensity="0.0" bypassed="0"/>)" },
        { "AccentModulator",        R"(<Modulator name="AccentModulator" uuid="U" type="2" intensity="0.0" bypassed="0" interval="4" offset="0" interval2="3" offset2="0" abmix="1.0"/>)" },
        { "TransformationVelocity", R"(<Modulator name="TransformationVelocity" uuid="U" type="2" intensity="0.0" bypassed="0" functype="1" interval="16" offset="0" dutyratio="0.5" constraint="1"/>)" },
        { "HumanizeVelocity",       R"(<Modulator name="HumanizeVelocity" uuid="U" type="2" intensity="0.0" bypassed="0" seed="0"/>)" },
        { "ShiftModulator",         R"(<Modulator name="ShiftModulator" uuid="U" type="1" intensity="0.0" bypassed="0"/>)" },
        { "SwingModulator",         R"(<Modulator name="SwingModulator" uuid="U" type="1" intensity="0.0" bypassed="0" interval="2" applytolowintv="0"/>)" },
        { "TransformationTiming",   R"(<Modulator name="TransformationTiming" uuid="U" type="1" intensity="0.0" bypassed="0" interval="16" offset="0" dutyratio="0.5" functype="1" snap="-1" constraint="1"/>)" },
        { "HumanizeTiming",         R"(<Modulator name="HumanizeTiming" uuid="U" type="1" intensity="0.0" bypassed="0" seed="0" noteindependent="0"/>)" },
        { "Strum",                  R"(<Modulator name="Strum" uuid="U" type="7" intensity="0.0" bypassed="0" seed="0" preserveend="0" direction="2" timingslope="0.0" velocityslope="0.0"/>)" },
        { "Gate",                   R"(<Modulator name="Gate" uuid="U" type="7" intensity="0.0" bypassed="0" seed="0" noteindependent="0"/>)" },
    };

    for (auto& row : rows)
    {
        auto m = createModulator (row.typeName, nullptr);
        auto xml = m->createXml();
        ASSERT_NE (xml, nullptr);
        // The uuid in the written element must be the one the instance reports, before the test
        // overwrites it.
        EXPECT_EQ (xml->getStringAttribute ("uuid"), m->getUuid());
        xml->setAttribute ("uuid", "U");
        EXPECT_EQ (toSingleLine (*xml), row.expected);
    }

    // The cycle type is built directly here, which the first test shows matches what the factory
    // builds for Cycle.
    ArbitralDrawModulator cycle;
    auto xml = cycle.createXml();
    xml->setAttribute ("uuid", "U");
    // By default each of the three curves has 16 zero steps, with the loop running from start 0 to
    // end 8.
    const juce::String steps = juce::String::repeatedString ("<Step value=\"0.0\"/>", 16);
    const juce::String curve = "start=\"0\" end=\"8\" size=\"16\">" + steps;
    EXPECT_EQ (toSingleLine (*xml),
               "<Modulator name=\"Cycle\" uuid=\"U\" type=\"7\" intensity=\"0.0\" bypassed=\"0\">"
               "<TimingCycle " + curve + "</TimingCycle>"
               "<VelocityCycle " + curve + "</VelocityCycle>"
               "<DurationCycle " + curve + "</DurationCycle></Modulator>");
}

TEST (ModulatorFactory, CommonAttributesAreReadWithTheirDefaults)
{
    // No uuid: a fresh one each time.
    auto bare = parse (R"(<Modulator name="Gate" intensity="0.25"/>)");
    // Both modulators are restored from the same element without a uuid, so each must generate its
    // own.
    auto first = createModulator ("Gate", bare.get());
    auto second = createModulator ("Gate", bare.get());
    // A generated uuid is exactly 32 lowercase hex digits.
    EXPECT_TRUE (std::regex_match (first->getUuid().toStdString(), std::regex ("^[0-9a-f]{32}$")));
    EXPECT_NE (first->getUuid(), second->getUuid());
    EXPECT_EQ (first->getIntensity(), 0.25);
    EXPECT_FALSE (first->isBypassed());

    // Restoring a state without a uuid replaces the current uuid too.
    const auto before = first->getUuid();
    // The element has no uuid, so the uuid held before the restore is replaced rather than kept.
    first->restoreFromXml (*bare);
    EXPECT_NE (first->getUuid(), before);

    struct Intensity { const char* text; double expected; };
    // For ShiftModulator, intensities from -1 to 1 are kept, including scientific notation such as
    // 1e-3. Out-of-range, non-finite and non-numeric text all give 0.0 rather than a clamped
    // value, so 2 reads as 0.0 and not as 1.0.
    const Intensity intensities[] = {
        { "2", 0.0 }, { "-1.5", 0.0 }, { "nan", 0.0 }, { "inf", 0.0 }, { "-inf", 0.0 },
        { "0.3", 0.3 }, { "-1", -1.0 }, { "abc", 0.0 }, { "1e-3", 0.001 },
    };

    for (auto& c : intensities)
    {
        juce::XmlElement xml ("Modulator");
        xml.setAttribute ("intensity", c.text);
        EXPECT_EQ (createModulator ("ShiftModulator", &xml)->getIntensity(), c.expected) << c.text;
    }

    struct Bypass { const char* text; bool expected; };
    // The bypass attribute is true for 1, true, True, yes, Y and t. It is false for 0, false, the
    // empty string, no, and also 2.
    const Bypass bypasses[] = {
        { "1", true }, { "true", true }, { "True", true }, { "yes", true }, { "Y", true }, { "t", true },
        { "0", false }, { "false", false }, { "", false }, { "no", false }, { "2", false },
    };

    for (auto& c : bypasses)
    {
        juce::XmlElement xml ("Modulator");
        xml.setAttribute ("bypassed", c.text);
        EXPECT_EQ (createModulator ("SwingModulator", &xml)->isBypassed(), c.expected) << c.text;
    }
}

// Each modulator below gets settings that differ from its defaults, so that a value lost in
// writing or reading would change the output text.
TEST (ModulatorFactory, EveryModifierSurvivesARoundTripWithNonDefaultValues)
{
    std::vector<std::unique_ptr<Modulator>> modulators;

    {
        auto gain = std::make_unique<GainVelocity>();
        gain->setIntensity (-0.37);
        gain->setBypassed (true);
        modulators.push_back (std::move (gain));
    }
    {
        auto accent = std::make_unique<AccentModulator>();
        accent->setIntensity (0.42);
        accent->setInterval (7);
        accent->setOffset (5);
        accent->setInterval2 (9);
        accent->setOffset2 (11);
        accent->setAbMix (0.3);
        modulators.push_back (std::move (accent));
    }
    {
        auto wave = std::make_unique<LargeFluctuationVelocity>();
        wave->setIntensity (-0.8);
        wave->setFunctionType (WaveFunctionType::Square);
        wave->setInterval (12);
        wave->setOffset (3);
        wave->setDutyRatio (0.3f);
        wave->setConstraint (WaveConstraint::NegativeOnly);
        modulators.push_back (std::move (wave));
    }
    {
        auto humanize = std::make_unique<HumanizeVelocity>();
        humanize->setIntensity (0.66);
        humanize->setSeed (12345);
        modulators.push_back (std::move (humanize));
    }
    {
        auto shift = std::make_unique<ShiftModulator>();
        shift->setIntensity (0.1);
        modulators.push_back (std::move (shift));
    }
    {
        auto swing = std::make_unique<SwingModulator>();
        swing->setIntensity (0.55);
        swing->setInterval (6);
        swing->setApplyToLowerIntervals (true);
        modulators.push_back (std::move (swing));
    }
    {
        auto wave = std::make_unique<LargeFluctuationTiming>();
        wave->setIntensity (0.9);
        wave->setFunctionType (WaveFunctionType::SawtoothOneSided2);
        wave->setInterval (5);
        wave->setOffset (2);
        wave->setDutyRatio (0.75f);
        wave->setSnap (3);
        wave->setConstraint (WaveConstraint::AbsoluteValue);
        modulators.push_back (std::move (wave));
    }
    {
        auto humanize = std::make_unique<HumanizeTiming>();
        humanize->setIntensity (0.2);
        humanize->setSeed (-77);
        humanize->setNoteIndependent (true);
        modulators.push_back (std::move (humanize));
    }
    {
        auto strum = std::make_unique<StrummingTiming>();
        strum->setSeed (9);
        strum->setPreserveEnd (true);
        strum->setDirection (StrumDirection::OneStepAlternate);
        strum->setTimingSlope (-0.35);
        strum->setVelocitySlope (0.6);
        strum->publishValues();
        modulators.push_back (std::move (strum));
    }
    {
        auto cycle = std::make_unique<ArbitralDrawModulator>();
        ArbitralDrawModulator::Curve timing;
        // The third value needs 17 significant digits, and the last two are at the ends of the -1
        // to 1 range. Together with start 1 and end 4, this curve exercises how curve values and
        // loop bounds are written and read.
        timing.values = { 0.1, -0.2, 0.30000000000000004, 1.0, -1.0 };
        timing.start = 1;
        timing.end = 4;
        ArbitralDrawModulator::Curve velocity;
        // A 24-step curve, longer than the default 16, with one non-zero value and its end at the
        // full size.
        velocity.values.assign (24, 0.0);
        velocity.values[3] = 0.7;
        velocity.end = 24;
        ArbitralDrawModulator::Curve duration;
        // The shortest curve: a single step with the loop covering it.
        duration.values = { -0.5 };
        duration.end = 1;
        ASSERT_TRUE (cycle->setCurve (ArbitralDrawModulator::CurveType::timing, timing));
        ASSERT_TRUE (cycle->setCurve (ArbitralDrawModulator::CurveType::velocity, velocity));
        ASSERT_TRUE (cycle->setCurve (ArbitralDrawModulator::CurveType::duration, duration));
        cycle->updateValues();
        // Bypass is set on a type with child elements, so the flag must survive alongside the
        // curve children.
        cycle->setBypassed (true);
        modulators.push_back (std::move (cycle));
    }
    {
        auto gate = std::make_unique<ProbabilityGate>();
        gate->setIntensity (0.45);
        gate->setSeed (99999999);
        gate->setNoteIndependent (true);
        modulators.push_back (std::move (gate));
    }

    for (auto& original : modulators)
    {
        SCOPED_TRACE (original->getTypeName());
        auto xml = original->createXml();
        const auto text = toSingleLine (*xml);

        // Into a fresh modifier built by the factory, through the text as a file would carry it.
        auto reparsed = parse (text.toRawUTF8());
        // The type is chosen from the name attribute of the reparsed element, the same way stored
        // state is loaded.
        auto copy = createModulator (reparsed->getStringAttribute ("name"), reparsed.get());
        EXPECT_EQ (toSingleLine (*copy->createXml()), text);
        EXPECT_EQ (copy->getUuid(), original->getUuid());
        EXPECT_EQ (copy->getValues(), original->getValues());
        EXPECT_EQ (copy->isBypassed(), original->isBypassed());

        // And over a modifier that already holds other settings.
        auto other = createModulator (original->getTypeName(), nullptr);
        other->setIntensity (other->getIntensityMax());
        other->restoreFromXml (*reparsed);
        EXPECT_EQ (toSingleLine (*other->createXml()), text);
    }
}

TEST (ModulatorFactory, ConstructorsTakingAnElementReadItLikeRestore)
{
    // This element has no type attribute and names HumanizeVelocity.
    auto xml = parse (R"(<Modulator name="HumanizeVelocity" uuid="abcdefabcdefabcdefabcdefabcdefab" intensity="0.5" bypassed="1" seed="7"/>)");

    // The element-taking constructor must read the uuid, intensity, bypass flag and seed just as
    // restoreFromXml would.
    HumanizeVelocity humanize (xml.get());
    EXPECT_EQ (humanize.getUuid(), "abcdefabcdefabcdefabcdefabcdefab");
    EXPECT_EQ (humanize.getIntensity(), 0.5);
    EXPECT_TRUE (humanize.isBypassed());
    EXPECT_EQ (humanize.getSeed(), 7);

    // GainVelocity and ShiftModulator accept an element named for another type and read only the
    // common attributes from it, so the name attribute is not checked against the class.
    GainVelocity gain (xml.get());
    EXPECT_EQ (gain.getIntensity(), 0.5);
    ShiftModulator shift (xml.get());
    EXPECT_TRUE (shift.isBypassed());
}
