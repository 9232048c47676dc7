#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>

// Songs whose loops do not fit the blocks the host plays them in: a track longer or shorter
// than its pattern, a loop shorter than a block, a song shifted by a hair against the host. The
// built bundle must send the same notes for every block size, each once and with its note-off,
// and leave nothing sounding when the host stops.

namespace
{
using PluginHost::rate;

struct LoopCase
{
    const char* name;
    juce::String song;
    double bpm;
    double beats;                      // how long the host plays
    double cycle;                      // the notes repeat every cycle beats ...
    std::vector<std::pair<double, int>> notes;   // ... at these beats of each cycle, these notes
    double shift = 0.0;                // the song's shift against the host, in beats
    double ppqResolution = 0.0;        // the host's grid (0: exact positions)
};

juce::String trackXml (int steps, int perBeat, double noteBeats, int firstNote, bool everyStep)
{
    juce::String notes;
    for (int step = 0; step < steps; ++step)
        if (everyStep || step % perBeat == 0)
            notes << "<Note Index=\"" << step << "\" NoteNo=\"" << (firstNote + step) << "\" DurationTick=\""
                  << juce::roundToInt (noteBeats * 960.0) << "\" Velocity=\"0.8\" SubstepDiv=\"1\"/>";

    return "<Track uuid=\"t1\" size=\"" + juce::String (steps) + "\" subdiv=\"" + juce::String (perBeat)
           + "\" name=\"T1\" midiOutChannel=\"1\"><Notes>" + notes + "</Notes></Track>";
}

juce::String songXml (int patternBeats, const juce::String& track, bool songMode = false, double shift = 0.0)
{
    return "<Tolvane xmlver=\"1\" bpm=\"120\" shiftPpq=\"" + juce::String (shift, 17) + "\" viewMode=\""
           + (songMode ? "song" : "pattern") + "\"><Memo/><Patterns><Pattern numBeats=\""
           + juce::String (patternBeats) + "\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">" + track
           + "</Pattern></Patterns><Songs><Song loop=\"1\">"
           + (songMode ? "<PatternInstance patternUuid=\"p1\" instanceUuid=\"i1\"/>" : "")
           + "</Song></Songs></Tolvane>";
}

// Every step of a track holds a note, 60 + step; the track loops on its own length.
LoopCase everyStep (const char* name, int patternBeats, int steps, int perBeat, double bpm, double beats,
                    bool songMode = false)
{
    LoopCase c { name, songXml (patternBeats, trackXml (steps, perBeat, 0.5 / perBeat, 60, true), songMode),
                 bpm, beats, (double) steps / perBeat, {} };
    for (int step = 0; step < steps; ++step)
        c.notes.push_back ({ (double) step / perBeat, 60 + step });
    return c;
}

// One note a beat (60, 61, ...) in a four-beat pattern, in a song shifted against the host.
LoopCase shifted (const char* name, double shift, const juce::String& modifiers = {})
{
    auto track = trackXml (16, 4, 0.25, 60, false);
    if (modifiers.isNotEmpty())
        track = track.replace ("</Notes>", "</Notes>" + modifiers);

    LoopCase c { name, songXml (4, track, false, shift), 120.0, 16.0, 4.0, {}, shift };
    for (int beat = 0; beat < 4; ++beat)
        c.notes.push_back ({ (double) beat, 60 + beat * 4 });
    return c;
}

// A timing transformation whose sine is a rounding below 0 at the first note (offset half its
// interval: sin (-pi)); an interval of 0 is refused and reads as the default 16 steps. The
// notes of steps 4 and 12 move a step earlier and later.
LoopCase timingWave()
{
    auto c = shifted ("a timing transformation of interval 0 and offset 8", 0.0,
                      "<Modulators><Modulator name=\"TransformationTiming\" intensity=\"1\" interval=\"0\" "
                      "offset=\"8\" functype=\"1\" bypassed=\"0\"/></Modulators>");
    c.notes = { { 0.0, 60 }, { 0.75, 64 }, { 2.0, 68 }, { 3.25, 72 } };
    return c;
}

// A looping song of patterns of the given beats, each with a note on each of its steps at 10
// a beat (40 + step, from 40 again in each pattern), the first silent when asked: notes of
// instances after the first, some on a block's first sample.
LoopCase tenStepsABeatSong (const char* name, std::vector<int> patternBeats, bool firstSilent, double bpm, double beats)
{
    juce::String patterns, instances;
    LoopCase c { name, {}, bpm, beats, 0.0, {} };

    for (size_t i = 0; i < patternBeats.size(); ++i)
    {
        const int steps = patternBeats[i] * 10;
        const auto id = juce::String ((int) i + 1);
        const bool silent = i == 0 && firstSilent;
        patterns << "<Pattern numBeats=\"" << patternBeats[i] << "\" uuid=\"p" << id << "\" name=\"P" << id
                 << "\" lastSelectedTrack=\"t" << id << "\">"
                 << (silent ? "<Track uuid=\"t1\" size=\"" + juce::String (steps) + "\" subdiv=\"10\" name=\"T1\" "
                                                                                     "midiOutChannel=\"1\"><Notes/></Track>"
                            : trackXml (steps, 10, 0.05, 40, true).replace ("uuid=\"t1\"", "uuid=\"t" + id + "\""))
                 << "</Pattern>";
        instances << "<PatternInstance patternUuid=\"p" << id << "\" instanceUuid=\"i" << id << "\"/>";

        for (int step = 0; step < steps && ! silent; ++step)
            c.notes.push_back ({ c.cycle + step / 10.0, 40 + step });
        c.cycle += patternBeats[i];
    }

    c.song = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"song\"><Memo/><Patterns>" + patterns
             + "</Patterns><Songs><Song loop=\"1\">" + instances + "</Song></Songs></Tolvane>";
    return c;
}

struct Run
{
    std::vector<TimedEvent> events;
    juce::int64 stoppedAt = 0;
};

Run play (juce::AudioPluginInstance& plugin, const LoopCase& c, int blockSize)
{
    FakePlayHead host;
    plugin.setPlayHead (&host);
    plugin.releaseResources();
    plugin.prepareToPlay (rate, blockSize);
    setComponentState (plugin, makeChunk ({}, false, c.song));

    host.bpm = c.bpm;
    host.ppq = 0.0;
    host.ppqResolution = c.ppqResolution;

    Run run;
    juce::int64 clock = 0;
    const auto block = [&]
    {
        playHostBlock (plugin, blockSize, clock, run.events);
        host.advance (blockSize, rate);
        clock += blockSize;
    };

    // Standing still first, as hosts run their plug-ins; then from beat 0 for the case's beats.
    for (int i = 0; i < 3; ++i)
        block();

    run.events.clear();
    clock = 0;
    host.playing = true;
    const double samplesPerBeat = rate * 60.0 / c.bpm;

    while ((double) clock < c.beats * samplesPerBeat)
        block();

    run.stoppedAt = clock;
    host.playing = false;
    for (int i = 0; i < 3; ++i)
        block();

    plugin.setPlayHead (nullptr);
    return run;
}

struct Heard
{
    int note;
    juce::int64 on;
};

// Pairs note-ons with note-offs; a note-on of a sounding note, a note-off of a silent one and a
// note left sounding are problems.
std::vector<Heard> heardNotes (const Run& run, juce::StringArray& problems, int& offs)
{
    std::map<int, juce::int64> sounding;
    std::vector<Heard> heard;
    offs = 0;

    for (auto& e : run.events)
    {
        const int kind = e.bytes[0] & 0xf0, note = e.bytes[1];
        const bool isSounding = sounding.count (note) > 0;

        if (kind == 0x90)
        {
            if (isSounding)
                problems.add ("note-on of sounding note " + juce::String (note) + " at " + juce::String (e.time));
            sounding[note] = e.time;
            heard.push_back ({ note, e.time });
        }
        else if (kind == 0x80)
        {
            ++offs;
            if (! isSounding)
                problems.add ("note-off of silent note " + juce::String (note) + " at " + juce::String (e.time));
            sounding.erase (note);
        }
    }

    for (auto& [note, since] : sounding)
        problems.add ("note " + juce::String (note) + " left sounding since " + juce::String (since));

    return heard;
}

// The notes due while the host played: those starting before it stopped. One starting within
// the tolerance of the stop may or may not be heard.
std::vector<Heard> dueNotes (const LoopCase& c, juce::int64 stoppedAt, double tolerance, int& mayMiss)
{
    const double samplesPerBeat = rate * 60.0 / c.bpm;
    std::vector<Heard> due;
    mayMiss = 0;

    for (int pass = 0;; ++pass)
    {
        for (auto& [beat, note] : c.notes)
        {
            const double on = (pass * c.cycle + beat - c.shift) * samplesPerBeat;

            if (on >= (double) stoppedAt + tolerance)
                return due;

            if (on >= (double) stoppedAt - tolerance)
                ++mayMiss;

            due.push_back ({ note, (juce::int64) std::llround (juce::jmax (0.0, on)) });
        }
    }
}
}

TEST (LoopPasses, EveryBlockSizeHearsEachNoteOnceWithItsOffAndNothingLeftSounding)
{
    const LoopCase cases[] = {
        // A track longer or shorter than its pattern loops on its own length.
        everyStep ("20 steps at 4 a beat in a 4-beat pattern", 4, 20, 4, 120.0, 16.0),
        everyStep ("15 steps at 4 a beat in a 4-beat pattern", 4, 15, 4, 120.0, 16.0),
        everyStep ("13 steps at 3 a beat in a 4-beat pattern", 4, 13, 3, 120.0, 16.0),
        everyStep ("2 steps at 4 a beat in a 1-beat pattern", 1, 2, 4, 120.0, 16.0),
        // Loops shorter than a block: every pass that falls into the block.
        everyStep ("a 1-beat pattern of 4 notes at 400 bpm", 1, 4, 4, 400.0, 40.0),
        everyStep ("a 1-beat pattern of 4 notes at 999 bpm", 1, 4, 4, 999.0, 40.0),
        everyStep ("a looping song of one 1-beat pattern at 400 bpm", 1, 4, 4, 400.0, 40.0, true),
        // Notes on a block's first sample in a song's second instance.
        tenStepsABeatSong ("a song of a silent 3-beat pattern and a 1-beat one", { 3, 1 }, true, 100.0, 16.0),
        tenStepsABeatSong ("a song of 3-, 5- and 7-beat patterns", { 3, 5, 7 }, false, 100.0, 60.0),
        // A shift of a hair keeps the first note-on with its off.
        shifted ("a shift of 1e-12 beat", 1.0e-12),
        shifted ("a shift of 1e-5 beat", 1.0e-5),
        timingWave(),
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (auto c : cases)
    for (const double resolution : { 0.0, 1.0 / 1920.0 })
    {
        c.ppqResolution = resolution;
        const auto caseName = juce::String (c.name) + (resolution > 0.0 ? ", host grid 1/1920" : ", exact host");
        SCOPED_TRACE (caseName);
        juce::String counts;

        for (const int blockSize : { 64, 512, 1001, 4096, 8192 })
        {
            SCOPED_TRACE ("blocks of " + juce::String (blockSize));
            const auto run = play (*plugin, c, blockSize);

            juce::StringArray problems;
            int offs = 0;
            const auto heard = heardNotes (run, problems, offs);
            // A position rounded to the host's grid is up to half a grid step off.
            const double tolerance = 1.0 + resolution / 2.0 * rate * 60.0 / c.bpm;
            int mayMiss = 0;
            const auto due = dueNotes (c, run.stoppedAt, tolerance, mayMiss);
            counts << " " << blockSize << ": " << (int) heard.size() << "/" << offs << "/" << (int) due.size();

            if (heard.size() > due.size() || heard.size() + (size_t) mayMiss < due.size())
                problems.add (juce::String ((int) heard.size()) + " note-ons heard, " + juce::String ((int) due.size())
                              + " due");

            for (size_t i = 0; i < juce::jmin (heard.size(), due.size()); ++i)
            {
                if (heard[i].note != due[i].note || std::abs ((double) (heard[i].on - due[i].on)) > tolerance)
                {
                    problems.add ("note-on " + juce::String ((int) i) + ": " + juce::String (heard[i].note) + " at "
                                  + juce::String (heard[i].on) + ", due " + juce::String (due[i].note) + " at "
                                  + juce::String (due[i].on));
                    break;
                }
            }

            EXPECT_EQ (countHangingNotes (run.events), 0);
            EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems, the first: "
                                             << problems.joinIntoString ("\n", 0, 5);
        }

        // Note-ons / note-offs / due, per block size: what the closing notes quote.
        std::cout << "[ counts   ] " << caseName << ":" << counts << std::endl;
    }

    plugin->releaseResources();
}
