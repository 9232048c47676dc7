// Transports as hosts run them, through the built bundle: a pre-roll before the song's start, a
// ritardando whose ramp the host reports by its section, and play started at the end of a loop
// the host reports. Every note as written, where the host's map puts it.

#include "HostRun.h"
#include "HostSongs.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
using HostSongs::ComparedSong;
using HostSongs::SongTrack;
using HostSongs::makeSong;

constexpr double ardourTick = 1.0 / 1920.0;

// Samples of a beat at a tempo, at the run's rate.
double samplesOfBeats (double beats, double bpm, double rate) { return beats * 60.0 / bpm * rate; }

juce::String describeRun (const HostRun::Result& run)
{
    juce::String text;
    for (auto& e : run.events)
        if (e.bytes.size() == 3 && (e.bytes[0] & 0xf0) == 0x90)
            text << " on " << e.bytes[1] << "@" << (int) e.time;
    return text;
}
}

TEST (HostTransports, APreRollBeforeTheSongsStartCutsNoNote)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // A 4-beat pattern of notes of 0.94 beat on every beat, played from two beats before the
    // song's start at 120 bpm in blocks of 512.
    SongTrack beats { 16, 4, {} };
    for (int step = 0; step < 16; step += 4)
        beats.notes.push_back ({ step, 36, 900 });
    const auto song = makeSong ({ { 4, { beats } } }, false);
    const double noteSamples = samplesOfBeats (900.0 / 960.0, 120.0, PluginHost::rate);

    struct Case
    {
        const char* name;
        bool timeNeverBelowZero;
        double tick;
    };
    const Case cases[] = {
        { "a host that counts its time from below 0", false, 0.0 },
        { "the same, its position in ticks", false, ardourTick },
        { "a host that reports 0 before its start", true, 0.0 },
        { "the same, its position in ticks", true, ardourTick },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostRun::Script script;
        script.blocks = { 512 };
        script.tempoMap = { { 0.0, 120.0 } };
        script.ppqResolution = c.tick;
        script.from = -2.0;
        script.startTime = -48000;
        script.timeNeverBelowZero = c.timeNeverBelowZero;
        script.playSamples = 130000;
        const auto run = HostRun::play (*plugin, song.xml, script, false);

        juce::StringArray problems;
        const auto notes = HostRun::notesByNumber (run.events, problems);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
        ASSERT_EQ (notes.count (36), 1u);

        // Beats -2, -1, 0, 1, 2 and 3; the last is ended by the stop.
        const auto& struck = notes.at (36);
        ASSERT_EQ (struck.size(), 6u) << describeRun (run);
        const double rounding = samplesOfBeats (c.tick, 120.0, PluginHost::rate) + 1.0;

        for (size_t i = 0; i + 1 < struck.size(); ++i)
        {
            EXPECT_NEAR ((double) struck[i].on, 24000.0 * (double) i, rounding) << "note " << i;
            EXPECT_NEAR ((double) (struck[i].off - struck[i].on), noteSamples, rounding) << "note " << i;
        }
    }

    plugin->releaseResources();
}

TEST (HostTransports, ARitardandoReportedBySectionPlaysEachNoteWithinABlockOfTheHostsMap)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The new song's kick every second beat, and a hat on every eighth.
    SongTrack kicks { 32, 4, {} };
    for (int step = 0; step < 32; step += 8)
        kicks.notes.push_back ({ step, 36, 240 });
    const auto song = makeSong ({ { 8, { kicks, HostSongs::everyStep (16, 2, 42, 120) } } }, false);

    struct Case
    {
        double from, to, rate;
        int block;
        double tick;
    };
    const Case cases[] = {
        { 240.0, 60.0, 48000.0, 4096, 0.0 },        { 240.0, 60.0, 48000.0, 4096, ardourTick },
        { 240.0, 60.0, 48000.0, 256, ardourTick },  { 150.0, 97.0, 48000.0, 4096, ardourTick },
        { 150.0, 97.0, 44100.0, 4096, ardourTick }, { 300.0, 30.0, 48000.0, 256, ardourTick },
        { 300.0, 30.0, 44100.0, 1024, 0.0 },        { 60.0, 240.0, 48000.0, 4096, ardourTick },
    };

    for (auto& c : cases)
    {
        HostRun::Script script;
        script.rate = c.rate;
        script.blocks = { c.block };
        script.tempoMap = { { 0.0, c.from }, { 2.0, c.from }, { 6.0, c.to, true } };
        script.rampReport = FakePlayHead::RampReport::sectionStart;
        script.ppqResolution = c.tick;
        script.playSamples = (juce::int64) (2.0 * 60.0 / c.from * c.rate + 4.0 * 60.0 / juce::jmin (c.from, c.to) * c.rate
                                            + 2.0 * 60.0 / c.to * c.rate);
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + " bpm over beats 2 to 6, blocks of "
                      + juce::String (c.block) + " at " + juce::String (c.rate) + " Hz"
                      + (c.tick > 0.0 ? ", positions in ticks" : ""));

        const auto heard = HostRun::play (*plugin, song.xml, script, false);
        const auto map = HostRun::play (*plugin, song.xml, script, true);

        juce::StringArray problems;
        const auto heardNotes = HostRun::notesByNumber (heard.events, problems);
        const auto mapNotes = HostRun::notesByNumber (map.events, problems);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

        for (int key : { 36, 42 })
        {
            ASSERT_EQ (heardNotes.count (key), 1u);
            ASSERT_EQ (mapNotes.count (key), 1u);
            const auto& h = heardNotes.at (key);
            const auto& m = mapNotes.at (key);

            // The last block may end a note the host stops in.
            ASSERT_GE (h.size() + 1, m.size()) << "key " << key;
            ASSERT_LE (h.size(), m.size() + 1) << "key " << key;

            for (size_t i = 0; i < juce::jmin (h.size(), m.size()) - 1; ++i)
                EXPECT_LE (std::abs ((double) (h[i].on - m[i].on)), (double) c.block)
                    << "key " << key << ", strike " << i << " at " << h[i].on << ", the map puts it at " << m[i].on;
        }
    }

    plugin->releaseResources();
}

TEST (HostTransports, PlayFromTheEndOfALoopTheHostReportsStrikesItsNoteAtOnce)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // An 8-beat pattern, a key of its own on every beat; the host reports a loop over beats 0 to 4.
    SongTrack keys { 8, 1, {} };
    for (int beat = 0; beat < 8; ++beat)
        keys.notes.push_back ({ beat, 60 + beat, 480 });
    const auto song = makeSong ({ { 8, { keys } } }, false);

    for (const int block : { 512, 2048, 4096 })
    {
        for (const double tick : { 0.0, ardourTick })
        {
            SCOPED_TRACE ("blocks of " + juce::String (block) + (tick > 0.0 ? ", positions in ticks" : ""));
            const double rounding = samplesOfBeats (tick, 120.0, PluginHost::rate) + 1.0;

            {
                // Started where the play cursor snapped to the loop's end marker.
                HostRun::Script script;
                script.blocks = { block };
                script.tempoMap = { { 0.0, 120.0 } };
                script.ppqResolution = tick;
                script.loop = std::make_pair (0.0, 4.0);
                script.from = 4.0;
                script.playSamples = 40000;
                const auto run = HostRun::play (*plugin, song.xml, script, false);

                juce::StringArray problems;
                const auto notes = HostRun::notesByNumber (run.events, problems);
                ASSERT_EQ (notes.count (64), 1u) << describeRun (run);
                EXPECT_NEAR ((double) notes.at (64).front().on, 0.0, rounding) << describeRun (run);
                ASSERT_EQ (notes.count (65), 1u) << describeRun (run);
                EXPECT_NEAR ((double) notes.at (65).front().on, 24000.0, rounding);
            }

            {
                // Located there while playing.
                HostRun::Script script;
                script.blocks = { block };
                script.tempoMap = { { 0.0, 120.0 } };
                script.ppqResolution = tick;
                script.loop = std::make_pair (0.0, 4.0);
                script.locates = { { 1.0, 4.0 } };
                script.playSamples = 70000;
                const auto run = HostRun::play (*plugin, song.xml, script, false);
                ASSERT_GE (run.relocations.size(), 2u);
                const auto locatedAt = run.relocations.front();

                juce::StringArray problems;
                const auto notes = HostRun::notesByNumber (run.events, problems);
                ASSERT_EQ (notes.count (64), 1u) << describeRun (run);
                EXPECT_NEAR ((double) notes.at (64).front().on, (double) locatedAt, rounding) << describeRun (run);
            }
        }
    }

    plugin->releaseResources();
}

TEST (HostTransports, TinyUnevenBlocksStrikeEachKeyAsOftenAsTheSplittingHost)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // A steady 240 bpm, the host's position in ticks of 1/960 beat: one tick is a dozen samples,
    // longer than the blocks, so the position it reports stands for a few blocks and then moves on
    // by a tick, through the pattern's end and round again.
    const auto song = makeSong ({ { 4, { HostSongs::everyStep (16, 4, 36, 120), HostSongs::everyStep (12, 3, 42, 300) } } },
                                false);

    for (const auto& blocks : { std::vector<int> { 2, 6 }, std::vector<int> { 3, 5 }, std::vector<int> { 2, 10 } })
    {
        HostRun::Script script;
        script.blocks = blocks;
        script.tempoMap = { { 0.0, 240.0 } };
        script.ppqResolution = 1.0 / 960.0;
        script.playSamples = 5 * 12000 + 3000;
        SCOPED_TRACE ("blocks of " + juce::String (blocks[0]) + " and " + juce::String (blocks[1]));

        const auto heard = HostRun::play (*plugin, song.xml, script, false);
        const auto reference = HostRun::play (*plugin, song.xml, script, true);
        const auto problems = HostRun::compare (heard, reference, script, song.comparison);
        EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                         << problems.joinIntoString ("\n", 0, 6);
    }

    plugin->releaseResources();
}
