#include "HostRun.h"
#include "HostSongs.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// What the built bundle strikes while a host that does not split its blocks changes course:
// back to its tempo after a ramp it reported by section, round its loop, at a steady tempo
// with its position in coarse ticks. Each key's strikes are paired in order with those of the
// host that splits its blocks and reports exact positions: none may be missing or extra, and
// each lies within a window of its place.

namespace
{
using HostSongs::SongTrack;
using HostSongs::makeSong;

// Each key's strikes of heard against those of the splitting host, in order, each within
// window samples of its own; those within a window of where the host stops may be either way.
juce::StringArray strikesAgainstTheMap (const HostRun::Result& heard, const HostRun::Result& map, double window)
{
    const auto beforeTheStop = [&] (std::vector<PairedNote> list)
    {
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [&] (const PairedNote& n) { return (double) n.on >= (double) map.stoppedAt - window; }),
                    list.end());
        return list;
    };

    juce::StringArray problems;
    const auto heardNotes = HostRun::notesByNumber (heard.events, problems);
    const auto mapNotes = HostRun::notesByNumber (map.events, problems);

    auto keys = mapNotes;
    for (auto& [key, list] : heardNotes)
        keys[key];

    for (auto& [key, unused] : keys)
    {
        const auto h = beforeTheStop (heardNotes.count (key) > 0 ? heardNotes.at (key) : std::vector<PairedNote> {});
        const auto m = beforeTheStop (mapNotes.count (key) > 0 ? mapNotes.at (key) : std::vector<PairedNote> {});
        size_t i = 0, j = 0;

        while (i < h.size() || j < m.size())
        {
            if (i < h.size() && j < m.size() && std::abs ((double) (h[i].on - m[j].on)) <= window)
            {
                ++i;
                ++j;
            }
            else if (j >= m.size() || (i < h.size() && h[i].on < m[j].on))
            {
                problems.add ("key " + juce::String (key) + " struck at " + juce::String (h[i].on)
                              + ", not within " + juce::String (window, 0) + " samples of a strike of the map");
                ++i;
            }
            else
            {
                problems.add ("key " + juce::String (key) + " at " + juce::String (m[j].on) + " of the map never struck"
                              + (i < h.size() ? ", the next at " + juce::String (h[i].on) : juce::String()));
                ++j;
            }
        }
    }

    return problems;
}

void expectStrikesOfTheMap (juce::AudioPluginInstance& plugin, const juce::String& song, const HostRun::Script& script,
                            double window)
{
    SCOPED_TRACE (HostRun::describe (script).toStdString());
    const auto heard = HostRun::play (plugin, song, script, false);
    const auto map = HostRun::play (plugin, song, script, true);
    ASSERT_FALSE (map.events.empty());

    const auto problems = strikesAgainstTheMap (heard, map, window);
    EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                     << problems.joinIntoString ("\n", 0, 8);
}

SongTrack onEveryBeat (int beats, int key, int ticks)
{
    SongTrack track { beats, 1, {} };
    for (int beat = 0; beat < beats; ++beat)
        track.notes.push_back ({ beat, key, ticks });
    return track;
}
}

TEST (HostCourse, ABlockAfterARampReportedBySectionPlaysAtTheTempoTheHostGoesOnAt)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Sixteenths on key 42, a kick on every beat.
    const auto song = makeSong ({ { 4, { HostSongs::everyStep (4, 4, 42, 120), onEveryBeat (4, 36, 240) } } }, false);

    struct Case
    {
        double from, to;
        int block;
    };
    const Case cases[] = { { 60.0, 240.0, 4096 }, { 90.0, 180.0, 4096 }, { 80.0, 200.0, 4096 },
                           { 60.0, 240.0, 1024 }, { 240.0, 60.0, 4096 }, { 140.0, 90.0, 512 } };

    for (auto& c : cases)
    {
        // A ramp over beats 4 to 8 that the host reports by the tempo its section starts with,
        // then back at once to that tempo: the host reports one tempo throughout.
        HostRun::Script script;
        script.blocks = { c.block };
        script.tempoMap = { { 0.0, c.from }, { 4.0, c.from }, { 8.0, c.to, true }, { 8.0, c.from } };
        script.rampReport = FakePlayHead::RampReport::sectionStart;
        script.ppqResolution = 1.0 / 1920.0;
        script.playSamples = (juce::int64) (12.1 * 60.0 / juce::jmin (c.from, c.to) * script.rate);

        expectStrikesOfTheMap (*plugin, song.xml, script, c.block);
    }

    plugin->releaseResources();
}

TEST (HostCourse, AtASteadyTempoEveryNoteIsStruckWhateverTheHostsTicksAndBlocks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto song = makeSong ({ { 4, { HostSongs::everyStep (4, 4, 42, 120), onEveryBeat (4, 36, 240) } } }, false);

    struct Case
    {
        double tick;
        int block;
        double seconds;
    };
    // Seconds that end the run between two sixteenths.
    const Case cases[] = { { 1.0 / 240.0, 32, 8.1 }, { 1.0 / 96.0, 32, 8.1 },    { 1.0 / 240.0, 1, 1.6 },
                           { 1.0 / 96.0, 3, 2.1 },   { 1.0 / 96.0, 100, 8.1 },   { 1.0 / 240.0, 441, 8.1 },
                           { 1.0 / 96.0, 8192, 12.1 }, { 1.0 / 480.0, 32, 8.1 }, { 0.0, 32, 4.1 } };

    for (auto& c : cases)
    {
        HostRun::Script script;
        script.blocks = { c.block };
        script.tempoMap = { { 0.0, 90.0 } };
        script.ppqResolution = c.tick;
        script.playSamples = (juce::int64) (c.seconds * script.rate);

        // Each strike as near its place as the host's ticks tell, and a sample of rounding.
        expectStrikesOfTheMap (*plugin, song.xml, script, c.tick * script.rate * 60.0 / 90.0 + 2.0);
    }

    plugin->releaseResources();
}

TEST (HostCourse, ALoopOverARitardandoReportedBySectionStrikesItsDownbeatOnEveryPass)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // A band: a kick on every beat, a snare on every second, eighths and sixteenths.
    SongTrack snare { 4, 1, { { 1, 38, 240 }, { 3, 38, 240 } } };
    const auto song = makeSong ({ { 4, { onEveryBeat (4, 36, 240), snare, HostSongs::everyStep (8, 2, 46, 200),
                                          HostSongs::everyStep (16, 4, 42, 100) } } },
                                false);

    for (const auto& blocks : std::vector<std::vector<int>> { { 512 }, { 4096 }, { 480 }, { 500 }, { 1000 }, { 333 } })
    for (const auto& loop : std::vector<std::pair<double, double>> { { 4.0, 8.0 }, { 4.0, 12.0 } })
    for (const double rate : { 44100.0, 48000.0 })
    {
        HostRun::Script script;
        script.rate = rate;
        script.blocks = blocks;
        script.tempoMap = { { 0.0, 140.0 }, { loop.first, 140.0 }, { loop.second, 90.0, true } };
        script.rampReport = FakePlayHead::RampReport::sectionStart;
        script.ppqResolution = 1.0 / 1920.0;
        script.from = loop.first;
        script.loop = loop;
        script.playSamples = (juce::int64) (12.0 * (loop.second - loop.first) * 60.0 / 90.0 * rate);

        expectStrikesOfTheMap (*plugin, song.xml, script, blocks.front());
    }

    plugin->releaseResources();
}
