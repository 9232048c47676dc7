#include "HostRun.h"
#include "HostSongs.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

// A host that does not split its blocks where its tempo changes (it reports the tempo at a
// block's start, or on a ramp the tempo its section starts with, and moves on by its map inside
// the block) against one that splits them: the built bundle must strike every key as often for
// both, never twice on one sample nor before the key's last note ended, leave nothing sounding
// when the host stops, and keep each note's length within what the map's tempi give it. Songs,
// maps, block plans, loops and locates come from fixed seeds, and from the cases hosts met.

namespace
{
using HostSongs::ComparedSong;
using HostSongs::SongPattern;
using HostSongs::SongTrack;
using HostSongs::everyStep;
using HostSongs::makeSong;

struct ComparedCase
{
    juce::String name;
    ComparedSong song;
    HostRun::Script script;
};

void expectAsTheSplittingHost (juce::AudioPluginInstance& plugin, const ComparedCase& c)
{
    SCOPED_TRACE ((c.name + ": " + HostRun::describe (c.script)).toStdString());
    const auto heard = HostRun::play (plugin, c.song.xml, c.script, false);
    const auto reference = HostRun::play (plugin, c.song.xml, c.script, true);
    if (reference.events.empty())
        return;

    const auto problems = HostRun::compare (heard, reference, c.script, c.song.comparison);
    EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                     << problems.joinIntoString ("\n", 0, 6);
}

// The beat a host at a steady tempo from beat `from` reaches after `samples`.
double beatAtSample (double from, double bpm, double samples, double rate)
{
    return from + samples / rate * bpm / 60.0;
}

//==============================================================================
// Random songs, maps and hosts from a seed.
class CaseMaker
{
public:
    explicit CaseMaker (unsigned seed) : random (seed) {}

    ComparedCase make()
    {
        ComparedCase c;
        const bool songMode = chance (0.3);
        c.song = songMode ? makeSongModeSong() : makePatternModeSong();
        c.name = songMode ? "song mode" : "pattern mode";
        c.script = makeScript (c.song.loops);
        return c;
    }

    // The same case, its host's positions drawn last among the resolutions hosts keep them in:
    // ticks of 1/96 to 1/1920 beat, whole samples, or exact.
    ComparedCase makeAtAnyResolution()
    {
        auto c = make();
        const int resolution = between (0, 6);
        const double ticks[] = { 96.0, 240.0, 480.0, 960.0, 1920.0 };
        c.script.ppqResolution = resolution < 5 ? 1.0 / ticks[resolution] : 0.0;
        c.script.wholeSamples = resolution == 5;
        return c;
    }

private:
    int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    double betweenReal (double low, double high) { return std::uniform_real_distribution<double> (low, high) (random); }
    bool chance (double p) { return std::bernoulli_distribution (p) (random); }
    template <typename T> T pick (std::initializer_list<T> items) { return *(items.begin() + between (0, (int) items.size() - 1)); }

    // A track of a few keys of its own: notes on random steps, each key's notes as long as its
    // shortest distance to its next strike allows (legato at most), so no key overlaps itself.
    SongTrack makeTrack (int steps, int perBeat)
    {
        SongTrack track { steps, perBeat, {} };
        const int keys = between (1, 3);
        const double density = betweenReal (0.2, 1.0);

        std::vector<std::vector<int>> stepsOf ((size_t) keys);
        for (int step = 0; step < steps; ++step)
            for (int k = 0; k < keys; ++k)
                if (chance (density / keys))
                    stepsOf[(size_t) k].push_back (step);

        for (int k = 0; k < keys; ++k)
        {
            auto& at = stepsOf[(size_t) k];
            if (at.empty())
                at.push_back (between (0, steps - 1));

            int closest = steps;
            for (size_t i = 0; i < at.size(); ++i)
            {
                const int next = i + 1 < at.size() ? at[i + 1] : at.front() + steps;
                closest = juce::jmin (closest, next - at[i]);
            }

            const int most = closest * 960 / perBeat;
            const int ticks = chance (0.3) ? most : between (juce::jmin (24, most), most);
            const int note = nextKey++;

            for (int step : at)
                track.notes.push_back ({ step, note, ticks });
        }

        return track;
    }

    ComparedSong makePatternModeSong()
    {
        const int beats = pick ({ 1, 2, 3, 4, 4, 8 });
        SongPattern pattern { beats, {} };

        for (int t = between (1, 2); t > 0; --t)
        {
            const int perBeat = pick ({ 1, 2, 3, 4, 4, 8, 10 });
            // Now and then a track looping on a length of its own.
            const int steps = chance (0.2) ? juce::jmax (2, beats * perBeat - between (1, perBeat)) : beats * perBeat;
            pattern.tracks.push_back (makeTrack (steps, perBeat));
        }

        return makeSong ({ pattern }, false);
    }

    ComparedSong makeSongModeSong()
    {
        std::vector<SongPattern> patterns;
        for (int p = between (1, 2); p > 0; --p)
        {
            const int beats = pick ({ 1, 2, 3, 4, 5 });
            const int perBeat = pick ({ 2, 4, 8, 10 });
            patterns.push_back ({ beats, { makeTrack (beats * perBeat, perBeat) } });
        }

        // A pattern placed twice in a row, and the others.
        std::vector<int> order { 0, 0 };
        for (int p = 1; p < (int) patterns.size(); ++p)
            order.push_back (p);

        return makeSong (patterns, true, order);
    }

    static double onGrid (double beat) { return std::round (beat * 1920.0) / 1920.0; }

    double tempo() { return pick ({ 30.0, 60.0, 90.0, 97.0, 120.0, 150.0, 180.0, 240.0, 323.939, 600.0, 933.622 }); }

    HostRun::Script makeScript (const std::vector<double>& loops)
    {
        HostRun::Script s;
        s.loops = loops;
        s.rate = chance (0.5) ? 44100.0 : 48000.0;

        const int plan = between (0, 9);
        if (plan == 0)
            s.blocks = { pick ({ 1, 7, 32 }) };
        else if (plan < 6)
            s.blocks = { pick ({ 64, 256, 1001, 1024, 2048, 4096, 8192 }) };
        else
            for (int i = 0; i < 5; ++i)
                s.blocks.push_back (chance (0.3) ? between (1, 100) : between (100, 8192));

        // A map of steps, ramps and curves from a start tempo.
        double beat = betweenReal (0.5, 4.0);
        s.tempoMap.push_back ({ 0.0, tempo() });
        for (int changes = between (1, 3); changes > 0; --changes)
        {
            const int kind = between (0, 2);
            if (kind == 0)
            {
                s.tempoMap.push_back ({ beat, tempo() });
            }
            else
            {
                const double over = betweenReal (0.25, 4.0);
                s.tempoMap.push_back ({ beat, s.tempoMap.back().bpm });
                s.tempoMap.push_back ({ beat + over, tempo(), true });
                if (kind == 2)   // back down, or up, as fast
                    s.tempoMap.push_back ({ beat + 2.0 * over, s.tempoMap[s.tempoMap.size() - 2].bpm, true });
                beat = s.tempoMap.back().beat;
            }
            beat += betweenReal (0.5, 4.0);
        }
        s.rampReport = chance (0.5) ? FakePlayHead::RampReport::sectionStart : FakePlayHead::RampReport::tempoHere;
        s.ppqResolution = chance (0.8) ? 1.0 / 1920.0 : 0.0;
        s.from = chance (0.5) ? 0.0 : onGrid (betweenReal (0.0, 2.0));

        // Long enough to pass the last change and a few beats more at the slowest tempo.
        double slowest = 1.0e9;
        for (auto& change : s.tempoMap)
            slowest = juce::jmin (slowest, change.bpm);
        double seconds = (beat + 2.0) * 60.0 / slowest;

        const int shape = between (0, 4);
        if (shape == 0)
        {
            // On the host's grid, as the places a person puts a loop or goes to are.
            // Not a whole number of the song's loops: that one plays as if the host did not loop.
            const double start = onGrid (betweenReal (0.0, beat));
            double length = onGrid (betweenReal (1.0, 4.0));
            const auto wholeLoops = [&] (double l)
            {
                return std::any_of (loops.begin(), loops.end(), [l] (double loop)
                                    { const double r = std::fmod (l, loop); return r < 0.01 || loop - r < 0.01; });
            };
            while (wholeLoops (length))
                length = onGrid (length + 0.137);
            s.loop = std::make_pair (start, start + length);
            s.from = start;
            seconds = juce::jmax (seconds, 3.0 * (s.loop->second - s.loop->first) * 60.0 / slowest);
        }
        else if (shape == 1)
        {
            const double at = betweenReal (1.0, beat + 1.0);
            s.locates.push_back ({ at, onGrid (betweenReal (0.0, at + 2.0)) });
            seconds += 4.0 * 60.0 / slowest;
        }

        // Blocks of a sample or a few cost a call each: a short run then.
        const double mean = std::accumulate (s.blocks.begin(), s.blocks.end(), 0.0) / (double) s.blocks.size();
        seconds = juce::jmin (seconds, 12.0, mean * 20000.0 / s.rate);
        s.playSamples = (juce::int64) (seconds * s.rate);
        return s;
    }

    std::mt19937 random;
    int nextKey = 36;
};

//==============================================================================
// The cases hosts met.
std::vector<ComparedCase> metCases()
{
    std::vector<ComparedCase> cases;
    const auto add = [&] (const char* name, ComparedSong song, HostRun::Script script) {
        cases.push_back ({ name, std::move (song), std::move (script) });
    };

    {
        // A note-on due within half a sample of the end of the block where the tempo falls.
        const auto bar = makeSong ({ { 4, { { 16, 4, { { 0, 36, 30 } } } } } }, false);
        HostRun::Script s;
        s.blocks = { 4096 };
        s.ppqResolution = 0.0;
        s.from = 0.00001;
        const double change = beatAtSample (s.from, 150.0, 2455000.0, s.rate);
        s.tempoMap = { { 0.0, 150.0 }, { change, 97.0 } };
        s.playSamples = 2455000 + 200000;
        add ("a note a bar through 150 -> 97 bpm", bar, s);

        HostRun::Script shortNote;
        shortNote.blocks = { 1024 };
        shortNote.ppqResolution = 0.0;
        shortNote.tempoMap = { { 0.0, 125.9331 }, { beatAtSample (0.0, 125.9331, 136300.0, 48000.0), 40.0 } };
        shortNote.playSamples = 136300 + 200000;
        add ("a short note through 125.9331 -> 40 bpm", bar, shortNote);

        const auto longer = makeSong ({ { 4, { { 16, 4, { { 0, 36, 60 } } } } } }, false);
        HostRun::Script s3;
        s3.blocks = { 4096 };
        s3.ppqResolution = 0.0;
        s3.tempoMap = { { 0.0, 103.4009 }, { 40.003, 90.0 } };
        s3.playSamples = 1500000;
        add ("a longer note through 103.4009 -> 90 bpm", longer, s3);
    }

    {
        // Two strikes of one key in the stretch a rise skips, the rise a few samples apart, at
        // exact and rounded positions.
        const auto hats = makeSong ({ { 4, { everyStep (32, 8, 42, 60) } } }, false);
        for (int variant = 0; variant < 36; ++variant)
        {
            HostRun::Script s;
            s.blocks = { 8192 };
            s.from = 6.0;
            s.ppqResolution = variant % 2 == 0 ? 0.0 : 1.0 / 1920.0;
            s.rate = variant % 4 < 2 ? 48000.0 : 44100.0;
            s.tempoMap = { { 0.0, 90.0 }, { 8.0 + (variant / 4) / 72.0, 180.0 } };
            s.playSamples = 200000;
            add ("32nd hi-hats through 90 -> 180 bpm", hats, s);
        }
    }

    {
        // One pattern placed twice: both of its instances play the stretch the rise skipped.
        const auto twice = makeSong ({ { 4, { everyStep (16, 4, 50, 120) } } }, true, { 0, 0 });
        HostRun::Script s;
        s.blocks = { 8192 };
        s.tempoMap = { { 0.0, 90.0 }, { beatAtSample (0.0, 90.0, 49600.0, 48000.0), 600.0 } };
        s.playSamples = 150000;
        add ("a pattern placed twice through 90 -> 600 bpm", twice, s);
    }

    {
        // A block longer than the loop after a fall: only what was not played yet is played.
        const auto oneBeat = makeSong ({ { 1, { { 4, 4, { { 0, 60, 200 }, { 1, 61, 200 }, { 2, 62, 200 }, { 3, 63, 200 } } } } } },
                                       false);
        for (int offset = 0; offset < 8; ++offset)
        {
            HostRun::Script s;
            s.rate = 44100.0;
            s.blocks = { 8192, 272, 8227, 1061, 69 };
            s.from = offset / 32.0;
            s.tempoMap = { { 0.0, 933.622 }, { beatAtSample (s.from, 933.622, 6200.0, 44100.0), 323.939 } };
            s.playSamples = 60000;
            add ("a 1-beat pattern through 933.622 -> 323.939 bpm", oneBeat, s);
        }
    }

    {
        // A note on the host loop's end beat: the host never reaches it.
        const auto beats = makeSong ({ { 4, { { 16, 4, { { 0, 36, 240 }, { 2, 38, 240 }, { 4, 37, 240 }, { 6, 39, 240 },
                                                        { 8, 40, 240 }, { 10, 41, 240 }, { 12, 42, 240 }, { 14, 43, 240 } } } } } },
                                     false);
        HostRun::Script s;
        s.blocks = { 256 };
        s.tempoMap = { { 0.0, 120.0 } };
        s.loop = std::make_pair (3.5, 4.5);
        s.from = 3.5;
        s.playSamples = 6 * 48000;
        add ("a loop of 3.5 to 4.5 beats at 120 bpm", beats, s);

        HostRun::Script ramp;
        ramp.blocks = { 2048 };
        ramp.tempoMap = { { 0.0, 140.0 }, { 20.0, 140.0 }, { 24.0, 120.0, true } };
        ramp.loop = std::make_pair (16.0, 24.0);
        ramp.from = 16.0;
        ramp.playSamples = 10 * 48000;
        add ("a ramp 140 -> 120 bpm into the loop's end", beats, ramp);

        // A loop shorter than the host's blocks: each pass starts on the same sample of the host.
        for (bool rampInside : { false, true })
        {
            HostRun::Script shortLoop;
            shortLoop.rate = 44100.0;
            shortLoop.blocks = { 8192 };
            shortLoop.tempoMap = { { 0.0, 120.0 } };
            if (rampInside)
            {
                shortLoop.tempoMap = { { 0.0, 60.0 }, { 1.0, 60.0 }, { 1.75, 600.0, true }, { 3.0, 60.0, true } };
                shortLoop.rampReport = FakePlayHead::RampReport::sectionStart;
            }
            shortLoop.loop = std::make_pair (1.5, 2.75);
            shortLoop.from = 1.5;
            shortLoop.playSamples = 4 * 44100;
            add ("a loop shorter than the host's blocks", beats, shortLoop);
        }
    }

    {
        // A legato line of one key through a steep rise.
        const auto legato = makeSong ({ { 4, { everyStep (16, 4, 60, 240) } } }, false);
        for (int variant = 0; variant < 16; ++variant)
        {
            HostRun::Script s;
            s.rate = 44100.0;
            s.blocks = { 4096 };
            s.ppqResolution = variant % 2 == 0 ? 1.0 / 1920.0 : 0.0;
            s.tempoMap = { { 0.0, 60.0 }, { 4.0 + (variant / 2) / 96.0, 240.0 } };
            s.playSamples = 300000;
            add ("a legato line through 60 -> 240 bpm", legato, s);
        }
    }

    {
        // Ramps reported by their sections, as Ardour reports them, and curves inside one block.
        const auto kicks = makeSong ({ { 2, { { 8, 4, { { 0, 36, 480 } } }, everyStep (8, 4, 42, 60) } } }, false);
        const std::tuple<double, double, double, int> ramps[] = {
            { 120.0, 150.0, 48000.0, 1024 }, { 150.0, 97.0, 48000.0, 256 }, { 60.0, 240.0, 44100.0, 8192 },
            { 240.0, 60.0, 48000.0, 64 },    { 30.0, 999.0, 44100.0, 4096 }, { 999.0, 30.0, 48000.0, 2048 },
        };

        for (auto& [from, to, rate, block] : ramps)
        {
            HostRun::Script s;
            s.rate = rate;
            s.blocks = { block };
            s.tempoMap = { { 0.0, from }, { 2.0, from }, { 6.0, to, true } };
            s.rampReport = FakePlayHead::RampReport::sectionStart;
            s.playSamples = (juce::int64) (8.0 * 60.0 / juce::jmin (from, to) * rate);
            add ("a ramp reported by its section", kicks, s);
        }

        for (auto [low, high] : { std::pair { 100.0, 160.0 }, std::pair { 60.0, 200.0 } })
        {
            HostRun::Script s;
            s.blocks = { 8192 };
            s.tempoMap = { { 0.0, low }, { 2.0, low }, { 2.2, high, true }, { 2.4, low, true } };
            s.playSamples = 6 * 48000;
            add ("a curve inside one block", kicks, s);
        }
    }

    return cases;
}
}

TEST (TempoComparisonHost, TheCasesHostsMetSoundAsWithAHostThatSplitsItsBlocks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (auto& c : metCases())
        expectAsTheSplittingHost (*plugin, c);

    plugin->releaseResources();
}

TEST (TempoComparisonHost, RandomSongsMapsAndHostsSoundAsWithAHostThatSplitsItsBlocks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        expectAsTheSplittingHost (*plugin, CaseMaker (seed).makeAtAnyResolution());
    }

    plugin->releaseResources();
}

TEST (TempoComparisonHost, RandomSongsThroughArdoursReportsAndUnevenBlockPlansSoundAsWithAHostThatSplitsItsBlocks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Ramps reported by their sections, positions in ticks of 1/1920 beat, as Ardour reports
    // them, in blocks a long one and a sample in turn, of every size, and a few samples each.
    const std::vector<std::vector<int>> plans {
        { 8191, 1 }, { 1, 64, 1, 1, 300, 2, 1024, 3, 5000 }, { 2, 6 },
    };

    // The random case that struck a key again before its last strike ended: a long block, a
    // sample's block after a steep rise, then the host's rounding move.
    {
        SCOPED_TRACE ("seed 40787");
        expectAsTheSplittingHost (*plugin, CaseMaker (40787).make());
    }

    for (size_t plan = 0; plan < plans.size(); ++plan)
    {
        const unsigned seeds = plan == 2 ? 8u : 30u;

        for (unsigned seed = 1; seed <= seeds; ++seed)
        {
            SCOPED_TRACE ("seed " + std::to_string (seed));
            auto c = CaseMaker (seed).make();
            c.script.blocks = plans[plan];
            c.script.rampReport = FakePlayHead::RampReport::sectionStart;
            c.script.ppqResolution = 1.0 / 1920.0;
            expectAsTheSplittingHost (*plugin, c);
        }
    }

    plugin->releaseResources();
}

namespace
{
// A random case of a host reporting ramps by section, positions in ticks of 1/1920 beat, in
// blocks of the plan's sizes in turn.
void expectInTinyBlocksAsTheSplittingHost (juce::AudioPluginInstance& plugin, const std::vector<int>& plan, unsigned seed)
{
    SCOPED_TRACE ("blocks of " + std::to_string (plan[0]) + " and " + std::to_string (plan[1]) + ", seed "
                  + std::to_string (seed));
    auto c = CaseMaker (seed).make();
    c.script.blocks = plan;
    c.script.rampReport = FakePlayHead::RampReport::sectionStart;
    c.script.ppqResolution = 1.0 / 1920.0;
    expectAsTheSplittingHost (plugin, c);
}
}

// Blocks of a few samples in turn, shorter than the host's rounding of its position: a block the
// host's rounding puts wholly behind where playing had reached plays nothing, and the next one
// goes on from where playing had reached, exactly, not from that worked out again a rounding off:
// an entry on that bound is struck once, never twice on one sample.
TEST (TempoComparisonHost, TinyUnevenBlocksNeverStrikeAKeyMoreOftenThanTheSplittingHost)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const std::pair<std::vector<int>, unsigned> cases[] = {
        { { 2, 10 }, 61u }, { { 2, 10 }, 104u }, { { 2, 10 }, 213u }, { { 3, 5 }, 61u },
    };

    for (auto& [plan, seed] : cases)
        expectInTinyBlocksAsTheSplittingHost (*plugin, plan, seed);

    plugin->releaseResources();
}

// The same blocks while the host moves far slower than it reports (a ritardando reported by
// section, its ticks passing every few blocks): most blocks lie wholly behind where playing had
// reached. The next block that plays goes on from exactly where the windows that reached it
// ended, in the loop of each track, one of a length of its own too: an entry on that bound was
// never struck.
TEST (TempoComparisonHost, TinyUnevenBlocksBehindWherePlayingHadReachedLeaveNoNoteUnstruck)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const std::pair<std::vector<int>, unsigned> cases[] = {
        { { 2, 10 }, 108u }, { { 3, 5 }, 108u }, { { 2, 10 }, 283u }, { { 2, 10 }, 294u },
    };

    for (auto& [plan, seed] : cases)
        expectInTinyBlocksAsTheSplittingHost (*plugin, plan, seed);

    plugin->releaseResources();
}
