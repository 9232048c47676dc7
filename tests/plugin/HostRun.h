#pragma once

#include "FakeHost.h"
#include "StateChunks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A host playing the built plug-in through a tempo map, as hosts play it: in blocks of the sizes
// it chooses, its position rounded to its ticks, looping and locating. A host that splits its
// blocks where its tempo changes (and on a ramp every few samples) is the reference for one that
// does not: the plug-in must send the same strikes of every key for both.
namespace HostRun
{
struct Script
{
    double rate = 48000.0;
    std::vector<int> blocks { 512 };   // the host's block sizes, in turn
    std::vector<FakePlayHead::TempoChange> tempoMap;
    FakePlayHead::RampReport rampReport = FakePlayHead::RampReport::tempoHere;
    double ppqResolution = 1.0 / 1920.0;
    bool wholeSamples = false;                         // positions rounded to whole samples instead
    double from = 0.0;                                 // where the host starts playing
    std::optional<std::pair<double, double>> loop;     // a loop the host plays round while playing
    std::vector<std::pair<double, double>> locates;    // on reaching the first beat, the host goes to the second
    juce::int64 playSamples = 48000;                   // how long the host plays
    // The song's loops (its patterns', tracks' and its own lengths): a locate lands a good way
    // from where the host stands in each, as a move by whole loops is none for the song.
    std::vector<double> loops;
    // The host's sample time where it starts playing; a host that starts before its song's start
    // (a pre-roll) counts from below 0, and may report 0 there instead (timeNeverBelowZero).
    juce::int64 startTime = 10000000;
    bool timeNeverBelowZero = false;
    // A host at a steady tempo that works its position out from its sample time, as most do.
    bool positionFromSampleTime = false;
};

// A block the plug-in was given while the host played.
struct Block
{
    juce::int64 at;
    int samples;
    double fromBeat, toBeat;   // where the host stood at its start and its end
    double reportedBpm;
};

struct Result
{
    std::vector<TimedEvent> events;
    std::vector<juce::int64> relocations;   // where the host looped, located or stopped
    std::vector<Block> blocks;
    juce::int64 stoppedAt = 0;
};

inline Result play (juce::AudioPluginInstance& plugin, const juce::String& songXml, const Script& script, bool splitting)
{
    FakePlayHead host;
    plugin.setPlayHead (&host);
    plugin.releaseResources();
    const int largest = *std::max_element (script.blocks.begin(), script.blocks.end());
    plugin.prepareToPlay (script.rate, largest);
    setComponentState (plugin, makeChunk ({}, false, songXml));

    host.tempoMap = script.tempoMap;
    host.rampReport = script.rampReport;
    // The reference host reports its positions exactly: it is the host as it should be.
    host.ppqResolution = splitting ? 0.0 : script.ppqResolution;
    host.wholeSamplesAt = ! splitting && script.wholeSamples ? script.rate : 0.0;
    host.loop = script.loop;
    host.looping = script.loop.has_value();
    host.startAt (script.from);
    const juce::int64 startTime = script.startTime;
    host.timeInSamples = startTime;
    host.timeNeverBelowZero = script.timeNeverBelowZero;
    host.positionFromSampleTime = script.positionFromSampleTime && ! splitting && script.tempoMap.size() <= 1;

    Result result;
    juce::int64 clock = 0;
    size_t nextBlock = 0, nextLocate = 0;

    const auto hostBlock = [&] (int size)
    {
        for (int done = 0; done < size;)
        {
            int n = size - done;

            if (host.playing)
            {
                n = host.samplesBeforeLoopEnd (n, script.rate);
                if (splitting)
                    n = host.samplesAtOneTempo (n, script.rate);
            }

            const double fromBeat = *host.ppq;
            const double reported = host.bpm.value_or (0.0);
            playHostBlock (plugin, n, clock, result.events);
            host.advance (n, script.rate);

            if (host.playing)
                result.blocks.push_back ({ clock, n, fromBeat, *host.ppq, reported });

            clock += n;
            done += n;

            // A looping host goes on from its loop's start where it reaches the loop's end; its
            // sample time goes back with it.
            if (host.playing && host.looping && *host.ppq >= host.loop->second - 1.0e-9 && fromBeat < host.loop->second)
            {
                host.startAt (host.loop->first);
                host.timeInSamples = startTime - 1;
                result.relocations.push_back (clock);
            }
        }
    };

    // Standing still first, as hosts run their plug-ins.
    for (int i = 0; i < 3; ++i)
        hostBlock (script.blocks.front());

    result.events.clear();
    result.blocks.clear();
    clock = 0;
    host.playing = true;

    while (clock < script.playSamples)
    {
        if (nextLocate < script.locates.size() && *host.ppq >= script.locates[nextLocate].first)
        {
            // A locate moves the host: to its target, or on from there, on the host's grid, where it
            // moves the song.
            const double from = *host.ppq;
            const auto movesTheSong = [&] (double to)
            {
                if (std::abs (to - from) < 0.25)
                    return false;
                for (double loop : script.loops)
                {
                    const double inLoop = std::fmod (std::abs (to - from), loop);
                    if (inLoop < 0.05 || loop - inLoop < 0.05)
                        return false;
                }
                return true;
            };

            double target = script.locates[nextLocate++].second;
            for (int tries = 0; tries < 100 && ! movesTheSong (target); ++tries)
                target = std::round ((target + 0.137) * 1920.0) / 1920.0;

            host.startAt (target);
            host.timeInSamples += 777777;
            result.relocations.push_back (clock);
        }

        hostBlock (script.blocks[nextBlock++ % script.blocks.size()]);
    }

    result.stoppedAt = clock;
    result.relocations.push_back (clock);
    host.playing = false;
    for (int i = 0; i < 3; ++i)
        hostBlock (script.blocks.front());

    plugin.setPlayHead (nullptr);
    return result;
}

// Each note number's notes, in the order struck.
inline std::map<int, std::vector<PairedNote>> notesByNumber (const std::vector<TimedEvent>& events,
                                                            juce::StringArray& problems)
{
    std::map<int, std::vector<PairedNote>> notes;
    for (auto& n : pairNoteEvents (events, problems))
        notes[n.note].push_back (n);
    for (auto& [number, list] : notes)
        std::sort (list.begin(), list.end(), [] (const PairedNote& a, const PairedNote& b) { return a.on < b.on; });
    return notes;
}

// What a host that does not split its blocks heard, against what one that splits them heard.
struct Comparison
{
    std::map<int, double> beatsOf;   // each note number's written length, in beats
    double shortestLoop = 1.0;       // beats after which a track's notes repeat, the shortest of the song
};

// The problems of heard against reference: a note struck more or fewer times, struck twice on
// one sample or before its last strike ended, left sounding after the host stopped, struck
// further from its place than the blocks reach, or given a length outside what the tempi of the
// map give its written length (unless the host or the next strike of its note ended it).
//
// The strikes are counted between the host's relocations (loop returns, locates, the stop), where
// the two may differ by what a host that does not split its blocks cannot give: the stretch the
// last block before a relocation did not reach at the tempo the host reported for it is never
// played; a host that reports a tempo faster than it moves has its blocks play ahead of it (a
// block's reach at most), and what they played of the stretch the host then leaves is never
// reached; and a host that rounds its position may reach a note a few samples before a relocation
// that the exact one reaches only as it relocates.
inline juce::StringArray compare (const Result& heard, const Result& reference, const Script& script,
                                  const Comparison& song)
{
    juce::StringArray problems, referenceProblems;
    const auto notes = notesByNumber (heard.events, problems);
    const auto expected = notesByNumber (reference.events, referenceProblems);

    for (auto& p : referenceProblems)
        problems.add ("the splitting host: " + p);

    double slowest = 1.0e9, fastest = 0.0;
    for (auto& change : script.tempoMap)
    {
        slowest = juce::jmin (slowest, change.bpm);
        fastest = juce::jmax (fastest, change.bpm);
    }
    if (script.tempoMap.empty())
        slowest = fastest = 120.0;

    const double tick = script.ppqResolution;

    // How far a block was reckoned to reach: at the tempo the host reported for it, or, where the
    // host had moved at another while reporting that one, at the tempo it moved at over the blocks
    // just before (what the plug-in takes then); the least and the most of those.
    std::vector<std::pair<double, double>> reckoned;
    for (size_t k = 0; k < heard.blocks.size(); ++k)
    {
        const auto& b = heard.blocks[k];
        const double reported = b.samples / script.rate * b.reportedBpm / 60.0;
        double least = reported, most = reported;
        juce::int64 since = b.at;

        for (size_t back = 1; back <= 3 && back <= k; ++back)
        {
            const auto& before = heard.blocks[k - back];
            const bool continues = before.at + before.samples == since && before.reportedBpm == b.reportedBpm
                                   && std::find (heard.relocations.begin(), heard.relocations.end(), since)
                                          == heard.relocations.end();
            if (! continues)
                break;

            since = before.at;
            const double moved = (b.fromBeat - before.fromBeat) / (double) (b.at - before.at) * b.samples;
            least = juce::jmin (least, moved);
            most = juce::jmax (most, moved);
        }

        reckoned.push_back ({ least, most });
    }

    const auto indexOf = [&] (const Block& b) { return (size_t) (&b - heard.blocks.data()); };
    const auto reckonedBeats = [&] (const Block& b) { return reckoned[indexOf (b)].first; };
    const auto reckonedAtMost = [&] (const Block& b) { return reckoned[indexOf (b)].second; };

    int largest = 0;
    bool skipsALoop = false;
    for (auto& block : heard.blocks)
    {
        largest = juce::jmax (largest, block.samples);
        skipsALoop = skipsALoop || block.toBeat - block.fromBeat - reckonedBeats (block) >= song.shortestLoop;
    }

    // A position rounded to the host's ticks puts an event up to a tick from where the host
    // splitting elsewhere puts it; and a sample of rounding either way.
    const double tolerance = script.rate * 60.0 / slowest * tick + 2.0;
    const double reach = largest * fastest / slowest + tolerance;

    // The stretches between relocations, each with where strikes may be more or fewer.
    struct Segment
    {
        double from, to;
        double extraFrom;          // heard strikes from this sample on may be more
        double missingFromBeat;    // expected strikes of the host's beats from this one on may be missing
    };

    // The beat the exact host stood at on a sample of its run.
    const auto beatAt = [&] (double sample)
    {
        const auto after = std::upper_bound (reference.blocks.begin(), reference.blocks.end(), sample,
                                             [] (double s, const Block& b) { return s < (double) b.at; });
        if (after == reference.blocks.begin())
            return -HUGE_VAL;
        const auto& b = *(after - 1);
        return b.fromBeat + (b.toBeat - b.fromBeat) * juce::jmin (1.0, (sample - (double) b.at) / b.samples);
    };

    std::vector<Segment> segments;
    size_t first = 0;

    for (size_t i = 0; i < heard.blocks.size(); ++i)
    {
        const auto& block = heard.blocks[i];
        const auto end = block.at + block.samples;

        if (std::find (heard.relocations.begin(), heard.relocations.end(), end) == heard.relocations.end())
            continue;

        Segment segment { (double) heard.blocks[first].at, (double) end, HUGE_VAL, HUGE_VAL };

        if (block.toBeat - block.fromBeat - reckonedBeats (block) > 2.0 * tick + 1.0e-9)
            segment.missingFromBeat = block.fromBeat + reckonedBeats (block) - tick;

        for (size_t k = first; k <= i; ++k)
        {
            const auto& b = heard.blocks[k];
            if (b.fromBeat + reckonedAtMost (b) > block.toBeat + 2.0 * tick)
            {
                segment.extraFrom = (double) b.at;
                break;
            }
        }

        // A host that rounds its position reaches a note a rounding before the exact one.
        segment.extraFrom = juce::jmin (segment.extraFrom, (double) end - tolerance);
        segment.missingFromBeat = juce::jmin (segment.missingFromBeat, beatAt ((double) end - tolerance));

        segments.push_back (segment);
        first = i + 1;
    }

    const auto endedByHost = [&] (juce::int64 off)
    {
        return std::any_of (heard.relocations.begin(), heard.relocations.end(),
                            [&] (juce::int64 r) { return std::abs ((double) (off - r)) <= 1.0; });
    };

    std::vector<PairedNote> none;

    for (auto& [number, allExpected] : expected)
    {
        const auto found = notes.find (number);
        const auto& allHeard = found != notes.end() ? found->second : none;
        const double written = song.beatsOf.count (number) > 0 ? song.beatsOf.at (number) : 0.0;

        for (auto& segment : segments)
        {
            const auto within = [&] (const std::vector<PairedNote>& list)
            {
                std::vector<PairedNote> in;
                for (auto& n : list)
                    if (n.on >= segment.from && n.on < segment.to)
                        in.push_back (n);
                return in;
            };
            const auto countFrom = [] (const std::vector<PairedNote>& list, double from)
            { return (int) std::count_if (list.begin(), list.end(), [from] (const PairedNote& n) { return n.on >= from; }); };

            const auto heardNotes = within (allHeard), expectedNotes = within (allExpected);
            const int h = (int) heardNotes.size(), e = (int) expectedNotes.size();
            const int mayBeMore = countFrom (heardNotes, segment.extraFrom);
            const int mayBeFewer = (int) std::count_if (expectedNotes.begin(), expectedNotes.end(), [&] (const PairedNote& n)
                                                        { return beatAt ((double) n.on) >= segment.missingFromBeat; });

            // Every strike counts: one never sent is a note missing. One block that skips more
            // than a loop sends one pass of it.
            if (h - e > mayBeMore || (e - h > mayBeFewer && ! skipsALoop))
            {
                size_t i = 0;
                while (i < heardNotes.size() && i < expectedNotes.size()
                       && std::abs ((double) (heardNotes[i].on - expectedNotes[i].on)) <= reach)
                    ++i;

                const auto onAt = [] (const std::vector<PairedNote>& list, size_t index)
                { return index < list.size() ? juce::String (list[index].on) : juce::String ("-"); };

                problems.add ("note " + juce::String (number) + " struck " + juce::String (h) + " times from "
                              + juce::String ((juce::int64) segment.from) + " to " + juce::String ((juce::int64) segment.to)
                              + ", " + juce::String (e) + " expected; the strike " + juce::String ((int) i + 1) + " at "
                              + onAt (heardNotes, i) + " against " + onAt (expectedNotes, i));
                continue;
            }

            // The strikes that can be told apart one by one: none past a pass sent once. Each heard
            // one goes with the nearest expected one left within what a block reaches (the host may
            // have skipped some); those the blocks may have played ahead of the host are left out.
            std::vector<std::pair<size_t, size_t>> pairs;   // heard, expected

            if (! skipsALoop)
            {
                size_t next = 0;
                for (size_t hi = 0; hi < heardNotes.size() && (double) heardNotes[hi].on < segment.extraFrom; ++hi)
                {
                    const double on = (double) heardNotes[hi].on;

                    // Expected ones it is past by more than a block reaches were skipped by the host.
                    while (next < expectedNotes.size() && (double) expectedNotes[next].on < on - reach)
                        ++next;

                    std::optional<size_t> best;
                    for (size_t k = next; k < expectedNotes.size() && (double) expectedNotes[k].on <= on + reach; ++k)
                        if (! best || std::abs ((double) expectedNotes[k].on - on) < std::abs ((double) expectedNotes[*best].on - on))
                            best = k;

                    if (best)
                    {
                        pairs.push_back ({ hi, *best });
                        next = *best + 1;
                    }
                }
            }

            for (auto [hi, ei] : pairs)
            {
                const auto& en = expectedNotes[ei];
                const auto& hn = heardNotes[hi];
                const int note = number;
                const auto describe = [&]
                {
                    return "note " + juce::String (note) + " " + juce::String (hn.on) + ".." + juce::String (hn.off)
                           + ", expected " + juce::String (en.on) + ".." + juce::String (en.off);
                };

                if (std::abs ((double) (hn.on - en.on)) > reach)
                {
                    problems.add (describe() + ": struck further away than a block reaches");
                    continue;
                }

                const bool endedByNext = hi + 1 < heardNotes.size() && std::abs ((double) (heardNotes[hi + 1].on - hn.off)) <= 1.0;
                const bool expectedEndedByNext = ei + 1 < expectedNotes.size()
                                                 && std::abs ((double) (expectedNotes[ei + 1].on - en.off)) <= 1.0;

                // What the host's relocation ended sounds no longer than that; one played ahead of
                // the host may have ended on its own before.
                if (endedByHost (en.off) || endedByHost (hn.off))
                {
                    if (endedByHost (en.off) && (double) hn.off > (double) en.off + tolerance)
                        problems.add (describe() + ": sounds past where the host ended it");
                    continue;
                }

                // A note the host moved under (a locate within its rounding) sounds as long as it did.
                const auto spansRelocation = [&] (const PairedNote& n)
                {
                    return std::any_of (heard.relocations.begin(), heard.relocations.end(),
                                        [&] (juce::int64 r) { return n.on < r && r < n.off; });
                };

                if (endedByNext || expectedEndedByNext || spansRelocation (hn) || spansRelocation (en))
                    continue;

                // A drift within what a host's rounding explains (1/480 beat) moves a note's on and
                // not its off.
                const double drift = script.rate * 60.0 / slowest / 480.0;
                const double length = (double) (hn.off - hn.on);
                const double shortest = written * 60.0 / fastest * script.rate - tolerance - drift;
                const double longest = written * 60.0 / slowest * script.rate + tolerance + drift;

                if (length < shortest || length > longest)
                    problems.add (describe() + ": length " + juce::String (length, 0) + " not between "
                                  + juce::String (shortest, 0) + " and " + juce::String (longest, 0));
            }
        }
    }

    // A key the host that splits never reached: only where blocks may have played ahead of the host.
    for (auto& [number, heardNotes] : notes)
    {
        if (expected.count (number) > 0)
            continue;

        const auto playedAhead = [&] (const PairedNote& n)
        {
            return std::any_of (segments.begin(), segments.end(), [&] (const Segment& segment)
                                { return n.on >= segment.from && n.on < segment.to && (double) n.on >= segment.extraFrom; });
        };

        if (! std::all_of (heardNotes.begin(), heardNotes.end(), playedAhead))
            problems.add ("note " + juce::String (number) + " struck " + juce::String ((int) heardNotes.size())
                          + " times, never expected");
    }

    return problems;
}

// What a script plays, for a failing case's trace.
inline juce::String describe (const HostRun::Script& s)
{
    juce::String text;
    text << s.rate << " Hz, blocks";
    for (int b : s.blocks)
        text << " " << b;
    text << ", map";
    for (auto& c : s.tempoMap)
        text << " " << (c.ramp ? "~" : "") << c.bpm << "@" << c.beat;
    text << (s.rampReport == FakePlayHead::RampReport::sectionStart ? " (ramps reported by section)" : "");
    if (s.wholeSamples)
        text << ", positions in whole samples";
    else if (s.ppqResolution > 0.0)
        text << ", positions in 1/" << juce::roundToInt (1.0 / s.ppqResolution) << " beat";
    else
        text << ", exact positions";
    text << ", from " << s.from;
    if (s.loop)
        text << ", loop " << s.loop->first << ".." << s.loop->second;
    for (auto& l : s.locates)
        text << ", locate " << l.first << "->" << l.second;
    text << ", " << (int) s.playSamples << " samples";
    return text;
}
}
