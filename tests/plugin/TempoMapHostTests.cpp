#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

// Hosts that do not split a block where their tempo map changes tempo (Ardour) report the tempo
// at the block's start and move their position within the block by the map: the next block then
// starts off from where the plug-in reckoned it would. The built bundle must take that for the
// tempo change it is, not for a relocation: every note is sent once, none is cut, a note struck
// in the block holding the change may keep the length that block's tempo gives it, and nothing
// else differs from what a host that splits its block at the change hears. A real relocation (a
// loop back) still ends what sounds.

namespace
{
struct TempoSong
{
    const char* name;
    juce::String xml;
    std::map<int, double> beatsOf;   // each note number's length in beats
};

struct TempoStepNote
{
    int step, note, ticks;
};

// A pattern of beats with one track of steps at perBeat a beat.
struct TempoPattern
{
    int beats, steps, perBeat;
    std::vector<TempoStepNote> notes;
};

// The first pattern plays in pattern mode; in song mode a looping song holds each once.
TempoSong tempoSong (const char* name, bool songMode, const std::vector<TempoPattern>& patterns)
{
    TempoSong song { name, {}, {} };
    juce::String patternsXml, instances;

    for (size_t i = 0; i < patterns.size(); ++i)
    {
        const auto& p = patterns[i];
        const auto id = juce::String ((int) i + 1);
        juce::String notes;

        for (auto& n : p.notes)
        {
            notes << "<Note Index=\"" << n.step << "\" NoteNo=\"" << n.note << "\" DurationTick=\"" << n.ticks
                  << "\" Velocity=\"0.8\" SubstepDiv=\"1\"/>";
            song.beatsOf[n.note] = n.ticks / 960.0;
        }

        patternsXml << "<Pattern numBeats=\"" << p.beats << "\" uuid=\"p" << id << "\" name=\"P" << id
                    << "\" lastSelectedTrack=\"t" << id << "\"><Track uuid=\"t" << id << "\" size=\"" << p.steps
                    << "\" subdiv=\"" << p.perBeat << "\" name=\"T\" midiOutChannel=\"1\"><Notes>" << notes
                    << "</Notes></Track></Pattern>";
        instances << "<PatternInstance patternUuid=\"p" << id << "\" instanceUuid=\"i" << id << "\"/>";
    }

    song.xml = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"" + juce::String (songMode ? "song" : "pattern")
               + "\"><Memo/><Patterns>" + patternsXml + "</Patterns><Songs><Song loop=\"1\">"
               + (songMode ? instances : juce::String()) + "</Song></Songs></Tolvane>";
    return song;
}

// A note on every step, note number first + step (or first on each), each of the given ticks.
std::vector<TempoStepNote> everyStepFrom (int steps, int first, int ticks, bool samePitch = false)
{
    std::vector<TempoStepNote> notes;
    for (int step = 0; step < steps; ++step)
        notes.push_back ({ step, samePitch ? first : first + step, ticks });
    return notes;
}

std::vector<TempoSong> tempoSongs()
{
    return {
        // A note a beat, of the lengths the notes have.
        tempoSong ("one note a beat", false,
                   { { 4, 16, 4, { { 0, 36, 120 }, { 4, 37, 320 }, { 8, 38, 640 }, { 12, 39, 240 } } } }),
        tempoSong ("ten steps a beat", false, { { 4, 40, 10, everyStepFrom (40, 40, 48) } }),
        // A track looping on a length of its own, 3.75 beats in a 4-beat pattern.
        tempoSong ("a track of 15 steps in a 4-beat pattern", false, { { 4, 15, 4, everyStepFrom (15, 60, 120) } }),
        // A loop shorter than what a steep rise of the tempo skips in one block.
        tempoSong ("a 1-beat pattern of 4 steps", false, { { 1, 4, 4, everyStepFrom (4, 60, 200) } }),
        // The same note on every step, each ending where the next begins.
        tempoSong ("a legato line of one note", false, { { 4, 16, 4, everyStepFrom (16, 50, 240, true) } }),
        tempoSong ("a song of a 3- and a 5-beat pattern, ten steps a beat", true,
                   { { 3, 30, 10, everyStepFrom (30, 40, 48) }, { 5, 50, 10, everyStepFrom (50, 70, 48) } }),
    };
}

struct TempoMapCase
{
    const char* name;
    std::vector<FakePlayHead::TempoChange> changes;
};

const TempoMapCase tempoMaps[] = {
    { "120 -> 145 at beat 4", { { 0.0, 120.0 }, { 4.0, 145.0 } } },
    { "120 -> 150 at beat 4", { { 0.0, 120.0 }, { 4.0, 150.0 } } },
    { "97 -> 150 at beat 4", { { 0.0, 97.0 }, { 4.0, 150.0 } } },
    { "150 -> 120 at beat 4", { { 0.0, 150.0 }, { 4.0, 120.0 } } },
    { "150 -> 97 at beat 4", { { 0.0, 150.0 }, { 4.0, 97.0 } } },
    { "150 -> 60 at beat 4", { { 0.0, 150.0 }, { 4.0, 60.0 } } },
    // Just after a block of 4096 samples at 48 kHz starts: the tempo falls so far inside it that
    // the next block lies wholly in the stretch the change's block already played.
    { "150 -> 60 at beat 3.93", { { 0.0, 150.0 }, { 3.93, 60.0 } } },
    { "a ramp from 100 to 160 over beats 3 to 6", { { 0.0, 100.0 }, { 3.0, 100.0 }, { 6.0, 160.0, true } } },
    { "a ramp from 160 to 90 over beats 3 to 6", { { 0.0, 160.0 }, { 3.0, 160.0 }, { 6.0, 90.0, true } } },
    // Steep enough that the block after the change starts more than half a short loop, or more
    // than a whole one, from where the change's block was reckoned to end.
    { "97 -> 999 at beat 4", { { 0.0, 97.0 }, { 4.0, 999.0 } } },
    { "999 -> 97 at beat 4", { { 0.0, 999.0 }, { 4.0, 97.0 } } },
    { "240 -> 30 at beat 4", { { 0.0, 240.0 }, { 4.0, 30.0 } } },
    { "a ramp from 60 to 240 over beats 2 to 6", { { 0.0, 60.0 }, { 2.0, 60.0 }, { 6.0, 240.0, true } } },
    { "a ramp from 240 to 60 over beats 2 to 6", { { 0.0, 240.0 }, { 2.0, 240.0 }, { 6.0, 60.0, true } } },
    { "30 -> 240 at beat 2.5", { { 0.0, 30.0 }, { 2.5, 240.0 } } },
};

struct TempoRun
{
    std::vector<TimedEvent> events;
    std::vector<std::pair<juce::int64, juce::int64>> changeBlocks;   // host blocks the tempo changed in
    std::vector<juce::int64> relocations;                             // where the host looped back or stopped
};

// The host plays from beat 2 through the change to beat 7, loops back to beat 3, plays through
// the change again to beat 6 and stops; its positions are rounded to 1/1920 beat, as Ardour's.
// A host that splits its blocks plays each block in parts of one tempo.
TempoRun playThroughTempoMap (juce::AudioPluginInstance& plugin, const TempoSong& song, const TempoMapCase& map,
                              double rate, int blockSize, bool splitAtChanges)
{
    FakePlayHead host;
    plugin.setPlayHead (&host);
    plugin.releaseResources();
    plugin.prepareToPlay (rate, blockSize);
    setComponentState (plugin, makeChunk ({}, false, song.xml));

    host.tempoMap = map.changes;
    host.ppqResolution = 1.0 / 1920.0;
    host.startAt (2.0);

    TempoRun run;
    juce::int64 clock = 0;

    const auto hostBlock = [&]
    {
        const double from = *host.ppq;

        for (int done = 0; done < blockSize;)
        {
            const int n = splitAtChanges && host.playing ? host.samplesAtOneTempo (blockSize - done, rate)
                                                         : blockSize - done;
            playHostBlock (plugin, n, clock + done, run.events);
            host.advance (n, rate);
            done += n;
        }

        if (host.playing && host.tempoAt (from) != host.tempoAt (*host.ppq))
            run.changeBlocks.push_back ({ clock, clock + blockSize });

        clock += blockSize;
    };

    // Standing still first, as hosts run their plug-ins.
    for (int i = 0; i < 3; ++i)
        hostBlock();

    run.events.clear();
    clock = 0;
    host.playing = true;

    while (*host.ppq < 7.0)
        hostBlock();

    run.relocations.push_back (clock);
    host.startAt (3.0);

    while (*host.ppq < 6.0)
        hostBlock();

    run.relocations.push_back (clock);
    host.playing = false;
    for (int i = 0; i < 3; ++i)
        hostBlock();

    plugin.setPlayHead (nullptr);
    return run;
}

// Each note number's notes, in the order struck.
std::map<int, std::vector<PairedNote>> notesByNumber (const std::vector<TimedEvent>& events, juce::StringArray& problems)
{
    std::map<int, std::vector<PairedNote>> notes;
    for (auto& n : pairNoteEvents (events, problems))
        notes[n.note].push_back (n);
    return notes;
}
}

TEST (TempoMapHost, ATempoChangeInsideAHostBlockIsNoRelocation)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const std::tuple<double, int> configs[] = { { 48000.0, 1024 }, { 44100.0, 1024 }, { 48000.0, 4096 }, { 44100.0, 1001 }, { 48000.0, 8192 } };
    const auto songs = tempoSongs();

    for (auto& [rate, blockSize] : configs)
    for (auto& map : tempoMaps)
    for (auto& song : songs)
    {
        const auto caseName = juce::String (song.name) + ", " + map.name + ", " + juce::String (rate) + " Hz, blocks of "
                              + juce::String (blockSize);
        SCOPED_TRACE (caseName);

        const auto heard = playThroughTempoMap (*plugin, song, map, rate, blockSize, false);
        const auto reference = playThroughTempoMap (*plugin, song, map, rate, blockSize, true);

        juce::StringArray problems, referenceProblems;
        const auto notes = notesByNumber (heard.events, problems);
        const auto expected = notesByNumber (reference.events, referenceProblems);
        ASSERT_TRUE (referenceProblems.isEmpty()) << referenceProblems.joinIntoString ("\n", 0, 5);
        ASSERT_FALSE (expected.empty());

        double slowest = map.changes.front().bpm, fastest = slowest;
        for (auto& change : map.changes)
        {
            slowest = juce::jmin (slowest, change.bpm);
            fastest = juce::jmax (fastest, change.bpm);
        }

        // Positions rounded to the host's grid put an event up to a tick from where a host
        // splitting its blocks elsewhere puts it; and a sample of rounding.
        const double samplesPerBeatSlowest = rate * 60.0 / slowest, samplesPerBeatFastest = rate * 60.0 / fastest;
        const double tolerance = samplesPerBeatSlowest / 1920.0 + 2.0;

        const auto inChangeBlock = [&] (double sample)
        {
            // A note the change's block could not place yet goes out at the next one's start.
            for (auto& [start, end] : heard.changeBlocks)
                if (sample >= (double) start - tolerance && sample <= (double) end + tolerance)
                    return true;
            return false;
        };

        const auto endedByRelocation = [&] (const PairedNote& n)
        {
            return std::any_of (heard.relocations.begin(), heard.relocations.end(),
                                [&] (juce::int64 r) { return std::abs (n.off - (double) r) <= 1.0 && n.on < (double) r; });
        };

        for (auto& [note, expectedNotes] : expected)
        {
            const auto found = notes.find (note);
            const auto count = found != notes.end() ? found->second.size() : (size_t) 0;

            // What the change's block did not play goes out at once at the next block's start, one
            // pass of the loop at most, each strike only where it can sound whole: one that the next
            // strike of its note would end early (several of one note there, or one the next block
            // strikes again soon after) is passed over.
            size_t collapsible = 0;
            const double reach = blockSize * fastest / slowest + tolerance;
            for (auto& block : heard.changeBlocks)
            {
                const auto start = (double) block.first, end = (double) block.second;
                for (size_t i = 0; i + 1 < expectedNotes.size(); ++i)
                    if (expectedNotes[i].on >= start - tolerance && expectedNotes[i].on <= end + tolerance
                        && expectedNotes[i + 1].on - expectedNotes[i].on <= reach)
                        ++collapsible;
            }

            if (count > expectedNotes.size() || count + collapsible < expectedNotes.size())
            {
                problems.add ("note " + juce::String (note) + " sounded " + juce::String ((int) count) + " times, "
                              + juce::String ((int) expectedNotes.size()) + " expected");
                continue;
            }

            // Strikes sounded once: the rest cannot be told apart one by one.
            if (count != expectedNotes.size())
                continue;

            const double written = song.beatsOf.at (note);

            for (size_t i = 0; i < count; ++i)
            {
                const auto& e = expectedNotes[i];
                const auto& h = found->second[i];
                const int number = note;   // a structured binding cannot be captured in C++17
                const auto describe = [&] { return "note " + juce::String (number) + " " + juce::String (h.on) + ".."
                                                   + juce::String (h.off) + ", expected " + juce::String (e.on) + ".."
                                                   + juce::String (e.off); };

                if (! (inChangeBlock (e.on) || inChangeBlock (e.off) || inChangeBlock (h.on) || inChangeBlock (h.off)))
                {
                    if (std::abs (h.on - e.on) > tolerance || std::abs (h.off - e.off) > tolerance)
                        problems.add (describe() + ": not as a host splitting its blocks sends it");
                    continue;
                }

                // Placed at the tempo of the change's block, or late at the start of the next: the
                // block's length is played in up to fastest / slowest the time the host takes.
                if (std::abs (h.on - e.on) > blockSize * fastest / slowest + tolerance)
                    problems.add (describe() + ": struck further away than the change's block reaches");

                // The change's block places its notes at its own tempo: a note keeps a length
                // between the ones the two tempi give it. One the host's loop or stop ended ends
                // where it ends for the host that splits; one the next of its note follows at once
                // ends where that one begins.
                const bool endedByHost = e.off - e.on < written * samplesPerBeatFastest - tolerance;
                const bool endedByNext = i + 1 < count && std::abs (found->second[i + 1].on - h.off) <= 1.0;

                if (endedByHost || endedByNext)
                {
                    if (std::abs (h.off - e.off) > (endedByHost ? tolerance : blockSize * fastest / slowest + tolerance))
                        problems.add (describe() + ": not ended where the host's own ends it");
                }
                else if (! endedByRelocation (h)
                         && (h.off - h.on < written * samplesPerBeatFastest - tolerance
                             || h.off - h.on > written * samplesPerBeatSlowest + tolerance))
                {
                    problems.add (describe() + ": length " + juce::String (h.off - h.on) + " not between "
                                  + juce::String (written * samplesPerBeatFastest, 0) + " and "
                                  + juce::String (written * samplesPerBeatSlowest, 0));
                }
            }
        }

        for (auto& [note, heardNotes] : notes)
            if (expected.count (note) == 0)
                problems.add ("note " + juce::String (note) + " sounded " + juce::String ((int) heardNotes.size())
                              + " times, never expected");

        EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                         << problems.joinIntoString ("\n", 0, 5);
    }

    plugin->releaseResources();
}
