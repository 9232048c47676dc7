#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "core/platform/Platform.h"
#include "support/NoteBalance.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

// Real songs through the built bundle: kept in the host's project, restored and played.

namespace
{
using PluginHost::rate;
using PluginHost::samplesPerBeat;

// Runs host blocks of blockSize samples up to total, with the host moving on after each;
// returns every note message at its time from the start of the run.
std::vector<TimedEvent> play (juce::AudioPluginInstance& plugin, FakePlayHead& host, int total,
                              int blockSize = 512, juce::int64 clockStart = 0,
                              const std::function<void (juce::int64)>& beforeBlock = {})
{
    std::vector<TimedEvent> out;

    for (juce::int64 clock = clockStart; clock < clockStart + total;)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, clockStart + total - clock);

        if (beforeBlock)
            beforeBlock (clock);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> audio (plugin.getTotalNumOutputChannels(), n);
        plugin.processBlock (audio, midi);

        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOnOrOff())
                out.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes), clock + metadata.samplePosition });

        host.advance (n, rate);
        clock += n;
    }

    return out;
}
}

TEST (PluginSong, AStateRestoredIntoAnotherInstanceIsTheSameState)
{
    TrevantDocument source (true);
    SongBuilder::buildRichSong (source);
    const auto song = SongBuilder::textOf (source);

    // A song file of the plug-in's own song folders, so the path is kept.
    const auto path = Platform::getProgramDataFolder().getChildFile ("userdata/rich.sng").getFullPathName();
    Platform::getProgramDataFolder().getChildFile ("userdata").createDirectory();

    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    setComponentState (*first, makeChunk (path, true, song));
    const auto chunkA = componentStateOf (*first);
    EXPECT_EQ (songOfChunk (chunkA), song);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    setComponentState (*second, chunkA);
    const auto chunkB = componentStateOf (*second);

    EXPECT_EQ (songOfChunk (chunkB), song);
    EXPECT_EQ (chunkB, chunkA);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunkB.getData())), path);
}

TEST (PluginSong, ARestoredSongPlaysItsNotesAtTheirSamplesWhileTheHostPlays)
{
    // Beat 0 for a sixteenth, beat 1.5 for half a beat, beat 3.75 across the loop into the next
    // pass; channel 2; velocities 0.5 and 1.0 (64 and 127).
    const auto song = songWithNotes (noteAt (0, 60, 240, 0.5) + noteAt (6, 64, 480, 1.0) + noteAt (15, 67, 480, 0.5), 2);

    for (const int blockSize : { 512, 100, 4800 })
    {
        SCOPED_TRACE (blockSize);
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        setComponentState (*plugin, makeChunk ({}, false, song));

        FakePlayHead host;
        host.playing = true;
        plugin->setPlayHead (&host);
        plugin->prepareToPlay (rate, juce::jmax (512, blockSize));

        const auto out = play (*plugin, host, 2 * 4 * samplesPerBeat, blockSize);

        const auto on = [] (int note, int velocity, juce::int64 time) { return TimedEvent { { 0x91, note, velocity }, time }; };
        const auto off = [] (int note, juce::int64 time) { return TimedEvent { { 0x81, note, 0 }, time }; };
        std::vector<TimedEvent> expected;
        for (int pass = 0; pass < 2; ++pass)
        {
            const juce::int64 start = pass * 4 * samplesPerBeat;
            if (pass == 1)
                expected.push_back (off (67, start + samplesPerBeat / 4));   // the note across the loop
            expected.push_back (on (60, 64, start));
            expected.push_back (off (60, start + samplesPerBeat / 4));
            expected.push_back (on (64, 127, start + samplesPerBeat * 3 / 2));
            expected.push_back (off (64, start + samplesPerBeat * 2));
            expected.push_back (on (67, 64, start + samplesPerBeat * 15 / 4));
        }

        // Events at one sample go out note by note.
        std::sort (expected.begin(), expected.end(),
                   [] (auto& a, auto& b) { return std::tie (a.time, a.bytes[1]) < std::tie (b.time, b.bytes[1]); });
        EXPECT_EQ (out, expected);
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}

// A note-on of velocity 0 is a note-off to every receiver: a note of velocity 0, one whose
// velocity is not a number or does not fit its field (both read as missing, 0) sounds at the
// softest velocity, 1, and ends with its note-off.
TEST (PluginSong, ANoteOfVelocityZeroOrUnreadableSoundsAtTheSoftestVelocity)
{
    juce::String notes;
    const char* velocities[] = { "0", "nan", "1e39", "-0.5", "0.001" };
    for (int i = 0; i < 5; ++i)
        notes << "<Note Index=\"" << i * 2 << "\" NoteNo=\"" << 60 + i << "\" DurationTick=\"120\" Velocity=\""
              << velocities[i] << "\" SubstepDiv=\"1\"/>";

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    setComponentState (*plugin, makeChunk ({}, false, songWithNotes (notes)));

    FakePlayHead host;
    host.playing = true;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (rate, 512);
    const auto out = play (*plugin, host, 4 * samplesPerBeat);
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    std::vector<TimedEvent> expected;
    for (int i = 0; i < 5; ++i)
    {
        const juce::int64 start = i * samplesPerBeat / 2;
        expected.push_back ({ { 0x90, 60 + i, 1 }, start });
        expected.push_back ({ { 0x80, 60 + i, 0 }, start + samplesPerBeat / 8 });
    }
    EXPECT_EQ (out, expected);
}

TEST (PluginSong, ARestoreWhileNotesSoundLeavesNothingHanging)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Long notes of the old song are sounding when the new song comes in.
    setComponentState (*plugin, makeChunk ({}, false, songWithNotes (noteAt (0, 60, 3000, 0.5) + noteAt (1, 62, 3000, 0.5))));

    FakePlayHead host;
    host.playing = true;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (rate, 512);

    auto out = play (*plugin, host, samplesPerBeat);
    ASSERT_EQ (out.size(), 2u);   // both note-ons, the note-offs still waiting

    const auto newSong = songWithNotes (noteAt (8, 48, 240, 0.5), 3);
    juce::int64 restoredAt = -1;
    const auto rest = play (*plugin, host, 4 * samplesPerBeat, 512, samplesPerBeat, [&] (juce::int64 clock)
    {
        if (restoredAt < 0 && clock >= samplesPerBeat + 2048)
        {
            setComponentState (*plugin, makeChunk ({}, false, newSong));
            restoredAt = clock;
        }
    });

    for (auto& e : rest)
        out.push_back (e);

    EXPECT_EQ (countHangingNotes (out), 0);

    // The old notes end in the first block after the restore and nothing of the old song
    // follows; the new song plays on its own channel.
    for (auto& e : rest)
    {
        const int channel = (e.bytes[0] & 0x0f) + 1;
        if (channel == 1)
        {
            EXPECT_EQ (e.bytes[0] & 0xf0, 0x80) << e;
            EXPECT_LT (e.time, restoredAt + 512) << e;
        }
        else
        {
            EXPECT_EQ (channel, 3) << e;
            EXPECT_EQ (e.bytes[1], 48) << e;
        }
    }

    EXPECT_TRUE (std::any_of (rest.begin(), rest.end(), [] (const TimedEvent& e) { return e.bytes[1] == 48; }));
    plugin->setPlayHead (nullptr);
}

// The shift is an editor value of -255..255 beats. A song or state that asks for more reads it
// as none, as other numbers out of their range are: the song plays where the host is, each
// note once, and the state written back says so.
TEST (PluginSong, AShiftBeyondItsRangeReadsAsNone)
{
    struct Case { const char* shift; double read; };
    const Case cases[] = { { "1e17", 0.0 }, { "1e39", 0.0 }, { "-1e39", 0.0 }, { "-1e300", 0.0 }, { "1e15", 0.0 },
                           { "255.5", 0.0 }, { "255", 255.0 }, { "-255", -255.0 } };

    const auto notes = noteAt (0, 60, 240, 0.5) + noteAt (4, 62, 240, 0.5) + noteAt (8, 64, 240, 0.5) + noteAt (12, 65, 240, 0.5);
    const auto folder = juce::File::createTempFile ("far-shift");
    ASSERT_TRUE (folder.createDirectory());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.shift);
        const auto file = folder.getChildFile ("shift.sng");
        ASSERT_TRUE (file.replaceWithText (songWithNotes (notes).replace ("<Tolvane ", "<Tolvane shiftPpq=\"" + juce::String (c.shift) + "\" ")));

        TrevantDocument program;
        ASSERT_TRUE (program.loadFromFile (file));
        EXPECT_EQ (program.shiftPpq.load(), c.read);

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        setComponentState (*plugin, makeChunk ({}, false, file.loadFileAsString()));
        EXPECT_TRUE (songOfChunk (componentStateOf (*plugin)).contains ("shiftPpq=\"" + juce::String (c.read, 1) + "\""));

        FakePlayHead host;
        host.playing = true;
        plugin->setPlayHead (&host);
        plugin->prepareToPlay (rate, 512);

        NoteBalance balance;
        for (auto& e : play (*plugin, host, 8 * samplesPerBeat, 512))
            balance.add (e.bytes);

        EXPECT_EQ (balance.noteOns, 8);
        EXPECT_EQ (balance.noteOffs, 8);
        EXPECT_TRUE (balance.isSilent()) << balance.describe();
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }

    folder.deleteRecursively();
}
