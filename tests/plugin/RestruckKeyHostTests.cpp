#include "HostRun.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

// A key struck again while its earlier note still sounds: a track of 15 steps loops on its own
// length inside a host's loop of whole patterns, so at each loop return it strikes its first
// note while the note of its last pass sounds. The earlier note ends just before the strike, on
// its sample; the new one sounds its whole length, and the earlier note's own end, when it
// comes, ends nothing. The built bundle, at several block sizes, with the host's positions exact
// or rounded to its ticks and its ramps reported by their sections, as Ardour reports them.

namespace
{
// Key 42 at the first of 15 steps at 4 a beat (a loop of 3.75 beats), 720 ticks long (0.75
// beat), in a 4-beat pattern.
const juce::String restruckSong =
    "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
    "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
    "<Track uuid=\"t1\" size=\"15\" subdiv=\"4\" name=\"T1\" midiOutChannel=\"1\"><Notes>"
    "<Note Index=\"0\" NoteNo=\"42\" DurationTick=\"720\" Velocity=\"0.8\" SubstepDiv=\"1\"/>"
    "</Notes></Track></Pattern></Patterns><Songs><Song loop=\"1\"/></Songs></Tolvane>";

constexpr double writtenBeats = 0.75;
}

TEST (RestruckKeyHost, AtEachLoopReturnTheEarlierNoteEndsWhereTheKeyIsStruckAndTheNewOneSoundsWhole)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const bool ardour : { false, true })
    for (const bool ramp : { false, true })
    for (const int block : { 512, 4096 })
    {
        HostRun::Script script;
        script.blocks = { block };
        script.loop = std::make_pair (0.0, 8.0);
        script.loops = { 3.75, 4.0 };
        // Stops a little after the second loop return, while the note of the last pass would
        // still sound: the stop has only the new note to end.
        script.playSamples = 2 * 192000 + 1000;
        script.tempoMap = { { 0.0, 120.0 } };
        if (ramp)
        {
            script.tempoMap = { { 0.0, 120.0 }, { 2.0, 120.0 }, { 6.0, 150.0, true } };
            script.playSamples = 400000;
        }
        script.ppqResolution = ardour ? 1.0 / 1920.0 : 0.0;
        script.rampReport = ardour ? FakePlayHead::RampReport::sectionStart : FakePlayHead::RampReport::tempoHere;

        SCOPED_TRACE (juce::String ("blocks of ") + juce::String (block) + (ramp ? ", a ramp 120 -> 150 over beats 2-6" : ", 120 bpm")
                      + (ardour ? ", positions to 1/1920 beat and ramps by section" : ", exact positions"));

        const auto heard = HostRun::play (*plugin, restruckSong, script, false);
        const auto reference = HostRun::play (*plugin, restruckSong, script, true);

        juce::StringArray problems;
        const auto notes = HostRun::notesByNumber (heard.events, problems);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n", 0, 6);
        ASSERT_EQ (notes.count (42), 1u);
        const auto& struck = notes.at (42);

        // Where the host went back from the loop's end; the last relocation is the stop.
        const double tolerance = 3.0 + script.ppqResolution * PluginHost::rate * 60.0 / 120.0;
        const double shortest = writtenBeats * 60.0 / (ramp ? 150.0 : 120.0) * PluginHost::rate - tolerance;
        const double longest = writtenBeats * 60.0 / 120.0 * PluginHost::rate + tolerance;
        ASSERT_GE (heard.relocations.size(), 3u);

        for (size_t r = 0; r + 1 < heard.relocations.size(); ++r)
        {
            const auto back = heard.relocations[r];
            SCOPED_TRACE ("the loop return at " + juce::String (back));

            const auto atReturn = std::find_if (struck.begin(), struck.end(), [&] (const PairedNote& n)
                                                { return std::abs ((double) (n.on - back)) <= tolerance; });
            ASSERT_NE (atReturn, struck.end());
            ASSERT_NE (atReturn, struck.begin());

            // The note of the last pass ends on the strike's sample, before it.
            EXPECT_EQ ((atReturn - 1)->off, atReturn->on);

            // The new note keeps its length, unless the host stopped it first.
            if (atReturn->off != heard.stoppedAt)
            {
                EXPECT_GE ((double) (atReturn->off - atReturn->on), shortest);
                EXPECT_LE ((double) (atReturn->off - atReturn->on), longest);
            }
        }

        // The host stopped the note struck at the last return, and nothing else.
        if (! ramp)
            EXPECT_EQ (struck.back().off, heard.stoppedAt);

        // The host that splits its blocks hears the same.
        HostRun::Comparison comparison;
        comparison.beatsOf[42] = writtenBeats;
        comparison.shortestLoop = 3.75;
        const auto differences = HostRun::compare (heard, reference, script, comparison);
        EXPECT_TRUE (differences.isEmpty()) << differences.size() << " problems, the first: "
                                            << differences.joinIntoString ("\n", 0, 6);
    }

    plugin->releaseResources();
}
