#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "support/NoteBalance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// A host reporting a tempo past any tempo a song is played at, through the built bundle: the
// notes that sound end, none starts, and a block costs what a stopped one costs, until the
// host comes back to a tempo the plug-in follows; it then plays from where the host stands.

namespace
{
using PluginHost::rate;

// A 4-beat pattern of the given tracks (on channels 1 and up), each with notesPerTrack notes
// spread evenly over its 16 steps: notes 60, 61 ..., each 0.9 of the time to the next.
juce::String fastTempoSong (bool songMode, int tracks, int notesPerTrack)
{
    const int stepsPerNote = 16 / notesPerTrack;
    juce::String notes;
    for (int i = 0; i < notesPerTrack; ++i)
        notes << noteAt (i * stepsPerNote, 60 + i, stepsPerNote * 240 * 9 / 10, 0.8);

    juce::String trackElements;
    for (int t = 0; t < tracks; ++t)
        trackElements << "<Track uuid=\"t" << t << "\" size=\"16\" subdiv=\"4\" name=\"T" << t
                       << "\" midiOutChannel=\"" << t + 1 << "\"><Notes>" << notes << "</Notes></Track>";

    return juce::String ("<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"") + (songMode ? "song" : "pattern")
           + "\"><Memo/><Patterns><Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t0\">"
           + trackElements + "</Pattern></Patterns><Songs><Song loop=\"1\">"
           + (songMode ? "<PatternInstance patternUuid=\"p1\" instanceUuid=\"i1\"/>" : "") + "</Song></Songs></Tolvane>";
}

// The bundle playing a song as a host does, in blocks of a plan of sizes, in turn.
struct TempoRun
{
    TempoRun (juce::AudioPluginInstance& p, const juce::String& song, std::vector<int> sizes)
        : plugin (p), plan (std::move (sizes))
    {
        plugin.setPlayHead (&host);
        plugin.releaseResources();
        plugin.prepareToPlay (rate, *std::max_element (plan.begin(), plan.end()));
        setComponentState (plugin, makeChunk ({}, false, song));
        block();   // takes the new song's seek while the host stands
        host.playing = true;
    }

    ~TempoRun() { plugin.setPlayHead (nullptr); }

    std::vector<TimedEvent> block()
    {
        const int n = plan[next++ % plan.size()];
        juce::AudioBuffer<float> audio (plugin.getTotalNumOutputChannels(), n);
        juce::MidiBuffer midi;
        plugin.processBlock (audio, midi);

        std::vector<TimedEvent> events;
        for (const auto metadata : midi)
            events.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes),
                                clock + metadata.samplePosition });
        for (auto& e : events)
            heard.add (e.bytes);

        host.advance (n, rate);
        clock += n;
        return events;
    }

    std::vector<TimedEvent> until (juce::int64 time)
    {
        std::vector<TimedEvent> all;
        while (clock < time)
            for (auto& e : block())
                all.push_back (e);
        return all;
    }

    juce::AudioPluginInstance& plugin;
    std::vector<int> plan;
    size_t next = 0;
    FakePlayHead host;
    juce::int64 clock = 0;
    NoteBalance heard;
};

std::vector<TimedEvent> noteOnsOf (const std::vector<TimedEvent>& events)
{
    std::vector<TimedEvent> ons;
    for (auto& e : events)
        if ((e.bytes[0] & 0xf0) == 0x90)
            ons.push_back (e);
    return ons;
}
}

TEST (FastHostTempo, PastTheFollowedTempoTheNotesEndNoneStartsAndPlayingResumesWhereTheHostStands)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const std::vector<std::vector<int>> plans = { { 512 }, { 509, 4093, 7, 1000 } };

    for (const double fastBpm : { 1000.5, 1.0e6, 1.0e12 })
    {
        for (const bool songMode : { false, true })
        {
            for (auto& plan : plans)
            {
                SCOPED_TRACE (juce::String (fastBpm) + " bpm, " + (songMode ? "song" : "pattern") + " mode, blocks of "
                              + juce::String (plan.front()) + "...");
                TempoRun run (*plugin, fastTempoSong (songMode, 1, 4), plan);

                // At 120 bpm into the second note (61, from beat 1 to 1.9).
                const auto before = run.until (36000);
                EXPECT_EQ (noteOnsOf (before).size(), 2u);

                // Past the followed tempo: the second note ends at once, nothing else is sent.
                run.host.bpm = fastBpm;
                const juce::int64 fastFrom = run.clock;
                std::vector<TimedEvent> fast;
                for (int i = 0; i < 12; ++i)
                    for (auto& e : run.block())
                        fast.push_back (e);

                const std::vector<TimedEvent> noteOffAtOnce { { { 0x80, 61, 0 }, fastFrom } };
                EXPECT_EQ (fast, noteOffAtOnce);

                // Back at 120 bpm the notes come from where the host then stands: the next beats'.
                run.host.bpm = 120.0;
                const double from = *run.host.ppq;
                const juce::int64 backAt = run.clock;
                const auto ons = noteOnsOf (run.until (backAt + 8 * 24000));

                std::vector<TimedEvent> expected;
                for (double beat = std::ceil (from); (beat - from) * 24000.0 < 8 * 24000 - 1; beat += 1.0)
                    expected.push_back ({ { 0x90, 60 + (int) std::fmod (beat, 4.0), 102 },
                                          backAt + std::llround ((beat - from) * 24000.0) });

                ASSERT_EQ (ons.size(), expected.size());
                for (size_t i = 0; i < ons.size(); ++i)
                {
                    EXPECT_EQ (ons[i].bytes, expected[i].bytes);
                    EXPECT_NEAR ((double) ons[i].time, (double) expected[i].time, 1.0) << "note-on " << i;
                }

                run.host.playing = false;
                run.block();
                EXPECT_TRUE (run.heard.isSilent()) << run.heard.describe();
            }
        }
    }
}

TEST (FastHostTempo, BlocksPastTheFollowedTempoDoNotStallTheHost)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // 16 tracks of 16 notes at 10^9 bpm kept a host's thread for seconds each block; a stopped
    // block takes microseconds. The deadline, far from both, only ends a run that stalls.
    TempoRun run (*plugin, fastTempoSong (false, 16, 16), { 512 });
    run.host.bpm = 1.0e9;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    int blocks = 0;
    std::vector<TimedEvent> sent;
    for (; blocks < 100 && std::chrono::steady_clock::now() < deadline; ++blocks)
        for (auto& e : run.block())
            sent.push_back (e);

    EXPECT_EQ (blocks, 100) << "the blocks stalled the host";
    EXPECT_TRUE (sent.empty());
}
