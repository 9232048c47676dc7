#include "HostRun.h"
#include "HostSongs.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Every note the song holds is struck once, whatever the host's blocks leave behind: a strike the
// last block did not reach goes out late, never passed over, and strikes of one key left behind
// together go out in their order, each long enough to be heard. The built bundle, against the
// host that splits its blocks where its tempo changes.

namespace
{
using HostSongs::everyStep;
using HostSongs::makeSong;

// The note-ons of a key, by sample.
std::vector<juce::int64> strikesOf (const HostRun::Result& run, int note)
{
    std::vector<juce::int64> on;
    for (auto& e : run.events)
        if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[1] == note)
            on.push_back (e.time);
    return on;
}

void expectEveryStrikeOfTheReference (const HostRun::Result& heard, const HostRun::Result& reference,
                                      const HostRun::Script& script, const HostSongs::ComparedSong& song, int note)
{
    const auto heardOn = strikesOf (heard, note), expectedOn = strikesOf (reference, note);
    EXPECT_EQ (heardOn.size(), expectedOn.size());

    const auto problems = HostRun::compare (heard, reference, script, song.comparison);
    EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                     << problems.joinIntoString ("\n", 0, 6);

    // None a sample or two long: the notes are far longer, their strikes far apart.
    juce::StringArray pairing;
    const auto notes = HostRun::notesByNumber (heard.events, pairing);
    for (auto& n : notes.at (note))
        EXPECT_GE (n.off - n.on, 3) << "the note struck at " << n.on;
    EXPECT_TRUE (pairing.isEmpty()) << pairing.joinIntoString ("\n", 0, 6);
}
}

// A host that works its position out from its sample time puts each block's start a rounding
// (about 1e-14 beat) from where the plug-in reckoned the last block ended. Where that falls on a
// step the strike is a lateness of nothing: it goes out in its place, as every other.
TEST (LateStrikeHost, AHostWorkingItsPositionOutFromItsSampleTimeHearsEveryStrikeInItsPlace)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Case { double bpm; int perBeat, ticks; };
    const Case cases[] = { { 125.0, 8, 300 }, { 100.0, 8, 300 }, { 200.0, 4, 600 }, { 125.0, 8, 241 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm, " + juce::String (c.perBeat) + " steps a beat, notes of "
                      + juce::String (c.ticks) + " ticks");

        const auto song = makeSong ({ { 1, { everyStep (c.perBeat, c.perBeat, 42, c.ticks) } } }, false);
        HostRun::Script script;
        script.blocks = { 4096 };
        script.tempoMap = { { 0.0, c.bpm } };
        script.ppqResolution = 0.0;
        script.positionFromSampleTime = true;
        script.loops = song.loops;
        script.playSamples = 10 * 60 * 48000;

        const auto heard = HostRun::play (*plugin, song.xml, script, false);
        const auto reference = HostRun::play (*plugin, song.xml, script, true);

        // Ten minutes of steps, each struck.
        const double beats = (double) reference.stoppedAt / script.rate * c.bpm / 60.0;
        EXPECT_NEAR ((double) strikesOf (reference, 42).size(), beats * c.perBeat, 1.0);
        EXPECT_NEAR ((double) strikesOf (heard, 42).size(), beats * c.perBeat, 1.0);
        expectEveryStrikeOfTheReference (heard, reference, script, song, 42);

        // At a steady tempo the strikes are where the host that adds up its blocks puts them.
        EXPECT_EQ (strikesOf (heard, 42), strikesOf (reference, 42));
    }

    plugin->releaseResources();
}

// A host that does not split its block at a tempo step reports the tempo where the block starts:
// the block holding the step plays short of where the host went, and what it left behind goes
// out late at the next block's start. Every such strike is sent, in its order.
TEST (LateStrikeHost, StrikesATempoStepLeavesBehindAreAllSent)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    struct Case { double from, to, at; int perBeat, ticks, block; };
    const Case cases[] = {
        { 85.0, 170.0, 8.0, 10, 48, 4096 },
        { 97.0, 240.0, 8.0, 10, 48, 4096 },
        { 60.0, 240.0, 8.0, 8, 60, 4096 },
        { 90.0, 180.0, 8.0, 8, 60, 8192 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + " bpm at beat " + juce::String (c.at) + ", "
                      + juce::String (c.perBeat) + " steps a beat, notes of " + juce::String (c.ticks)
                      + " ticks, blocks of " + juce::String (c.block));

        const auto song = makeSong ({ { 4, { everyStep (4 * c.perBeat, c.perBeat, 42, c.ticks) } } }, false);
        HostRun::Script script;
        script.blocks = { c.block };
        script.tempoMap = { { 0.0, c.from }, { c.at, c.to } };
        script.ppqResolution = 0.0;
        script.loops = song.loops;
        script.playSamples = (juce::int64) ((c.at / c.from + 4.0 / c.to) * 60.0 * script.rate);

        const auto heard = HostRun::play (*plugin, song.xml, script, false);
        const auto reference = HostRun::play (*plugin, song.xml, script, true);
        expectEveryStrikeOfTheReference (heard, reference, script, song, 42);
    }

    plugin->releaseResources();
}

// A ramp a host reports by its sections (the tempo its section starts with, as Ardour does) moves
// the host on faster than each block reckons: every block leaves a little behind, and a strike
// there goes out late, each of them.
TEST (LateStrikeHost, StrikesARampReportedBySectionLeavesBehindAreAllSent)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto song = makeSong ({ { 4, { everyStep (32, 8, 42, 300) } } }, false);
    HostRun::Script script;
    script.blocks = { 4096 };
    script.tempoMap = { { 0.0, 60.0 }, { 4.0, 60.0 }, { 20.0, 240.0, true } };
    script.rampReport = FakePlayHead::RampReport::sectionStart;
    script.ppqResolution = 1.0 / 1920.0;
    script.loops = song.loops;
    script.playSamples = 14 * 48000;

    const auto heard = HostRun::play (*plugin, song.xml, script, false);
    const auto reference = HostRun::play (*plugin, song.xml, script, true);
    expectEveryStrikeOfTheReference (heard, reference, script, song, 42);

    plugin->releaseResources();
}
