/*
 * Tests for MIDI file import: files are built byte by byte with SmfBuilder in a temporary folder,
 * passed to importMidiFiles, and the tracks added to the document's current pattern are then
 * checked. The fixture resets the document to a new song before each test, so the first track of
 * the pattern is always the song's own and importedTracks returns the ones after it. Several tests
 * also call the import's helpers directly: channelFor for the channel rules, pairNotes for
 * matching note-ons to note-offs, and readFile for rejecting files. TearDown closes any alert an
 * import left open before removing the folder.
 */
#include "SmfBuilder.h"

#include "support/NotUtf8.h"
#include "support/TestWindow.h"

#include "core/TrevantDocument.h"
#include "ui/MidiImport.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using B = SmfBuilder;

// Returns the first alert window on the desktop, or null when none is open, such as the one a
// capped import leaves showing.
juce::AlertWindow* findAlert()
{
    return TestWindow::findOnDesktop<juce::AlertWindow> (0);
}

// One present note event of a track, flattened so whole tracks can be compared as lists.
struct Cell
{
    int step, note;
    float velocity;
    int duration;
    // Velocity is a float, so equality allows a tiny difference from rounding, such as 64/127
    // computed in two ways.
    bool operator== (const Cell& o) const
    {
        return step == o.step && note == o.note && std::abs (velocity - o.velocity) < 1.0e-6f && duration == o.duration;
    }
};

// Lets gtest print Cells when an expectation fails.
std::ostream& operator<< (std::ostream& os, const Cell& c)
{
    return os << "{" << c.step << "," << c.note << "," << c.velocity << "," << c.duration << "}";
}

// Walks every step, and every note within each step, so the list comes out ordered by step and
// then by note; absent events are left out.
std::vector<Cell> cellsOf (const Track& track)
{
    std::vector<Cell> cells;
    for (int s = 0; s < track.getNumSteps(); ++s)
        for (int n = 0; n < Track::numNotes; ++n)
            if (auto& e = track.getNoteEvent (s, n); e.present)
                cells.push_back ({ s, n, e.velocity, e.durationTick });
    return cells;
}

class MidiImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only gives a fresh unused path; createDirectory turns it into the folder
        // that the test files go into.
        folder = juce::File::createTempFile ("midi-import");
        folder.createDirectory();
        document.resetToNewSong();
        TestWindow::pump (30);
    }

    // Each exitModalState closes one alert, and findAlert then finds the next, so the loop ends
    // only when the desktop has no alert left.
    void TearDown() override
    {
        while (auto* alert = findAlert())
        {
            alert->exitModalState (0);
            TestWindow::pump (30);
        }
        folder.deleteRecursively();
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& data)
    {
        return B::write (folder.getChildFile (name), data);
    }

    // Requires the pattern to hold at least one track, since the first one is skipped.
    std::vector<std::shared_ptr<Track>> importedTracks()
    {
        auto tracks = document.getCurrentPattern()->getTracks();
        return { tracks.begin() + 1, tracks.end() };   // the new song's own track comes first
    }

    juce::File folder;
    TrevantDocument document;
};

//==============================================================================
TEST_F (MidiImportTest, AFormatOneFileBecomesOneTrackOrOneTrackPerChannel)
{
    // Format 1 at 480 ticks a quarter: track 0 carries only tempo and a name and no notes, track 1
    // has one note on channel 10 and one on channel 2.
    const auto file = write ("song.mid", B::file (1, 480, {
        { B::tempo (0), B::name (0, "Conductor") },
        { B::on (0, 10, 36, 100), B::off (240, 10, 36), B::on (0, 2, 60, 80), B::off (120, 2, 60) },
    }));

    struct Case { bool dissolve; int assignment; std::vector<int> channels; std::vector<size_t> noteCounts; };
    // Without dissolve, both notes stay in one track; with dissolve there is one track per
    // channel, channel 2 before 10. Assignment 0 uses the fixed channel 5, assignment 1 counts up
    // from the start channel 7, and assignment 2 keeps the file's channel. The noteless conductor
    // track never becomes a track.
    const Case cases[] = {
        { false, 2, { 2 }, { 2 } },
        { true, 2, { 2, 10 }, { 1, 1 } },
        { false, 0, { 5 }, { 2 } },
        { true, 1, { 7, 8 }, { 1, 1 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("dissolve ") + (c.dissolve ? "on" : "off") + ", assignment " + juce::String (c.assignment));
        document.resetToNewSong();
        document.dissolveByChannelOnImport = c.dissolve;
        document.channelAssignmentOnImport = c.assignment;
        document.fixedChannelOnImport = 5;
        document.startChannelOnImport = 7;

        EXPECT_EQ (importMidiFiles (document, { file }), (int) c.channels.size());
        auto tracks = importedTracks();
        ASSERT_EQ (tracks.size(), c.channels.size());

        for (size_t i = 0; i < tracks.size(); ++i)
        {
            EXPECT_EQ (tracks[i]->getMidiOutChannel(), c.channels[i]);
            EXPECT_EQ (tracks[i]->getName(), "song.mid1");   // track 1 has no name event
            EXPECT_EQ (cellsOf (*tracks[i]).size(), c.noteCounts[i]);
            // Every new track gets four steps for each beat of the current pattern.
            EXPECT_EQ (tracks[i]->getNumSteps(), document.getCurrentPattern()->getNumBeats() * 4);
        }
    }
}

// Two files of two tracks each, counting from start channel 15: 15 and 16 for the first file, then
// the counter carries on into the second and wraps from 16 back to 1.
TEST_F (MidiImportTest, SequentialChannelsCountOnAndWrapAcrossFiles)
{
    auto twoTracks = [] (const juce::String& first)
    {
        return B::file (1, 96, { { B::name (0, first), B::on (0, 1, 60, 90), B::off (24, 1, 60) },
                                 { B::on (0, 3, 62, 90), B::off (24, 3, 62) } });
    };

    const auto a = write ("a.mid", twoTracks ("Bass"));
    const auto b = write ("b.mid", twoTracks ("Lead"));
    document.channelAssignmentOnImport = 1;
    document.startChannelOnImport = 15;

    ASSERT_EQ (importMidiFiles (document, { a, b }), 4);
    std::vector<int> channels;
    juce::StringArray names;
    for (auto& track : importedTracks())
    {
        channels.push_back (track->getMidiOutChannel());
        names.add (track->getName());
    }

    EXPECT_EQ (channels, (std::vector<int> { 15, 16, 1, 2 }));
    // A track with a name event takes that name; one without is named after its file plus its
    // track index.
    EXPECT_EQ (names, juce::StringArray ({ "Bass", "a.mid1", "Lead", "b.mid1" }));
}

TEST_F (MidiImportTest, ChannelsFromTheSettingsAreBroughtIntoRange)
{
    // The source's fourth value, 9, is the channel the file gave, which assignment 2 returns.
    const MidiImportSource source { "x.mid", 0, 0, 9, "" };
    struct Case { int assignment, fixed, start, created, expected; };
    // Assignment 0 clamps the fixed channel to 1..16 (99 to 16, -5 to 1). Assignment 1 adds the
    // tracks created so far to the start and wraps into 1..16: 16 + 1 gives 1, 3 + 33 = 36 gives
    // 4. Assignments outside 0..2 fall back to the last argument, 12.
    const Case cases[] = {
        { 0, 0, 1, 0, 1 }, { 0, 99, 1, 0, 16 }, { 0, -5, 1, 3, 1 }, { 1, 1, 0, 0, 1 }, { 1, 1, 99, 0, 16 },
        { 1, 1, 16, 1, 1 }, { 1, 1, 3, 33, 4 }, { 2, 1, 1, 0, 9 }, { 7, 1, 1, 0, 12 }, { -1, 1, 1, 0, 12 },
    };

    for (auto& c : cases)
        EXPECT_EQ (MidiImport::channelFor (source, c.assignment, c.fixed, c.start, c.created, 12), c.expected)
            << c.assignment << " " << c.fixed << " " << c.start << " " << c.created;
}

TEST_F (MidiImportTest, NotesAreQuantisedToTheGridWithTheirLengthsAndVelocities)
{
    // Three empty tracks come first, so the notes sit in track 3 and the track is named
    // groove.mid3; the empty tracks make no tracks of their own.
    const auto file = write ("groove.mid", B::file (1, 480, {
        {}, {}, {},
        {
            B::on (59, 1, 40, 127), B::off (10, 1, 40),            // tick 59: step 0
            B::on (1, 1, 41, 64), B::off (240, 1, 41),             // tick 60: step 1, 240 ticks long
            B::on (0, 1, 42, 0x7f), B::off (0, 1, 42),             // its note-off sorts before it: no note
            B::on (7380, 1, 43, 50), B::off (100, 1, 43),          // tick 7680: step 64, past the 64 steps
            B::on (0, 1, 44, 1), B::off (1, 1, 44),                // tick 7780: step 64.8 -> 65
        },
    }));

    // 16 beats give 64 steps; at 480 ticks a quarter a step is 120 ticks, so tick 59 (0.49 step)
    // rounds to step 0 and tick 60 (0.5 step) to step 1.
    document.getCurrentPattern()->setNumBeats (16);
    ASSERT_EQ (importMidiFiles (document, { file }), 1);
    auto track = importedTracks().front();

    EXPECT_EQ (track->getName(), "groove.mid3");
    // Velocity 127 maps to 1.0. Lengths come out at 960 units a quarter: 10 ticks of 480 become 20
    // and 240 ticks become 480. Notes at step 64 or later are dropped.
    EXPECT_EQ (cellsOf (*track), (std::vector<Cell> {
        { 0, 40, 1.0f, 20 },
        { 1, 41, 64.0f / 127.0f, 480 },
    }));
}

// The events are added out of time order; the sequence keeps them sorted by timestamp, and the
// results come back ordered by their onTick.
TEST_F (MidiImportTest, NotesArePairedInOnePassWithoutStrayNumbers)
{
    juce::MidiMessageSequence sequence;
    auto add = [&sequence] (juce::MidiMessage m, double t) { m.setTimeStamp (t); sequence.addEvent (m); };

    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);     // ends the first
    add (juce::MidiMessage::noteOff (1, 60), 20);
    add (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 70), 5);      // another channel
    add (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 0), 25);      // velocity 0 ends it
    add (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 80), 30);     // never ended
    add (juce::MidiMessage::noteOff (1, 62), 31);                      // ends nothing
    add (juce::MidiMessage (0x90, 192, 100), 32);                      // note 192 as a file can hold it
    add (juce::MidiMessage (0x80, 192, 0), 33);

    // A second note-on of the same note and channel closes the open note at its own tick, velocity
    // 0 counts as a note-off, and channels are paired apart. A note never closed, a note-off with
    // no open note, and note number 192 all produce nothing, so three notes remain.
    const auto notes = MidiImport::pairNotes (sequence);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].onTick, 0.0);  EXPECT_EQ (notes[0].offTick, 10.0); EXPECT_EQ (notes[0].velocity, 100);
    EXPECT_EQ (notes[1].onTick, 5.0);  EXPECT_EQ (notes[1].offTick, 25.0); EXPECT_EQ (notes[1].channel, 2);
    EXPECT_EQ (notes[2].onTick, 10.0); EXPECT_EQ (notes[2].offTick, 20.0); EXPECT_EQ (notes[2].velocity, 90);
}

//==============================================================================
// Files the import leaves out, silently, while the others go in.
TEST_F (MidiImportTest, FilesThatCannotBeReadAreSkipped)
{
    // Each case below must fail readFile, change nothing in the document, and leave no undo step,
    // while a good file imported next to it still adds its track.
    const B::Track notes { B::on (0, 1, 60, 100), B::off (96, 1, 60) };
    const auto good = write ("good.mid", B::file (0, 96, { notes }));

    auto truncated = B::file (0, 96, { notes });
    // Cutting three bytes leaves the track chunk shorter than the length its header declares.
    truncated.setSize (truncated.getSize() - 3);

    const auto vanished = write ("vanished.mid", B::file (0, 96, { notes }));
    vanished.deleteFile();

    const auto fifo = folder.getChildFile ("fifo.mid");
    // A named pipe at a .mid path, so the import meets a path that is no regular file.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Appending these bytes pushes the file just past MidiImport::maxFileBytes, while its start is
    // still a valid MIDI file.
    juce::MemoryBlock huge (MidiImport::maxFileBytes + 1);
    auto bigFile = B::file (0, 96, { notes });
    bigFile.append (huge.getData(), huge.getSize());

    struct Case { const char* what; juce::File file; };
    const Case cases[] = {
        { "time format 0", write ("zero.mid", B::file (0, 0, { notes })) },
        { "SMPTE frames", write ("smpte.mid", B::file (0, (int) (short) 0xe728, { notes })) },
        { "truncated chunk", write ("truncated.mid", truncated) },
        { "two tracks declared, one there", write ("short.mid", B::file (1, 96, { notes }, 2)) },
        { "not MIDI", write ("text.mid", juce::MemoryBlock ("hello", 5)) },
        { "empty", write ("empty.mid", {}) },
        { "vanished", vanished },
        { "a folder", folder },
        { "a pipe", fifo },
        { "over 4 MiB", write ("huge.mid", bigFile) },
        { "no path", juce::File() },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        document.resetToNewSong();
        TestWindow::pump (30);
        ASSERT_FALSE (document.isModified());

        EXPECT_FALSE (MidiImport::readFile (c.file).has_value());
        EXPECT_EQ (importMidiFiles (document, { c.file }), 0);
        EXPECT_FALSE (document.isModified());
        EXPECT_FALSE (document.getActionManager().canUndo());
        // Still only the new song's own track.
        EXPECT_EQ (document.getCurrentPattern()->getTracks().size(), 1u);

        // The good file next to it still goes in.
        EXPECT_EQ (importMidiFiles (document, { c.file, good }), 1);
    }
}

// Bytes that are no UTF-8, of every family. In a track's name event they are read one character
// a byte, as a name written in an 8-bit code page is. In a file's own name, as a drop or a chooser
// hands it over, they name that file, which is imported as any other.
TEST_F (MidiImportTest, NamesThatAreNoUtf8)
{
    // The name is wrapped in plain "a" and "b" so that the bytes before and after each sequence
    // are checked too.
    const B::Track notes { B::on (0, 1, 60, 100), B::off (96, 1, 60) };

    for (const auto& sequence : NotUtf8::sequences())
    {
        SCOPED_TRACE (sequence.family);
        const auto name = "a" + sequence.bytes + "b";
        auto named = notes;
        named.insert (named.begin(), B::nameBytes (0, name));

        document.resetToNewSong();
        ASSERT_EQ (importMidiFiles (document, { write ("named.mid", B::file (0, 96, { named })) }), 1);
        juce::String byteByByte;
        // The expected name maps each byte to the character of the same number, 0 to 255.
        for (auto byte : name)
            byteByByte += juce::String::charToString ((juce::juce_wchar) (juce::uint8) byte);
        EXPECT_EQ (importedTracks().front()->getName(), byteByByte);

        // The raw bytes go into the file's path itself, and std::ofstream writes it under exactly
        // those bytes.
        const auto path = folder.getFullPathName().toStdString() + "/file" + NotUtf8::inName (sequence.bytes) + ".mid";
        const auto data = B::file (0, 96, { notes });
        ASSERT_TRUE (std::ofstream (path).write (static_cast<const char*> (data.getData()), (std::streamsize) data.getSize()));
        // The path is rebuilt from the raw bytes through fromUTF8, as a drop or a file chooser
        // would pass it.
        const auto handedOver = juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (path.data(), (int) path.size()));

        document.resetToNewSong();
        EXPECT_EQ (importMidiFiles (document, { handedOver }), 1);
        EXPECT_EQ (document.getCurrentPattern()->getTracks().size(), 2u);
        ::unlink (path.c_str());
    }
}

TEST_F (MidiImportTest, StrayBytesAndFarAwayTicksChangeNothingElse)
{
    // A note-on and note-off with note byte 192, a note with velocity byte 200, and a note after
    // the largest delta four variable-length bytes hold, twice over.
    const auto file = write ("odd.mid", B::file (0, 96, { {
        { 0, { 0x90, 0xc0, 0x40 } }, { 10, { 0x80, 0xc0, 0x00 } },      // note 192
        { 0, { 0x90, 0x30, 0xc8 } }, { 24, { 0x80, 0x30, 0x00 } },      // velocity byte 200
        { 0x0fffffff, { 0x90, 0x31, 0x40 } }, { 0x0fffffff, { 0x80, 0x31, 0x00 } },
    } }));

    ASSERT_EQ (importMidiFiles (document, { file }), 1);
    // Only note 0x30 survives, with its velocity clamped to 1.0 and its 24 ticks of 96 becoming
    // 240 units; the far-away note falls past the pattern's steps.
    EXPECT_EQ (cellsOf (*importedTracks().front()), (std::vector<Cell> { { 0, 0x30, 1.0f, 240 } }));
}

TEST_F (MidiImportTest, AtMost64TracksAreMadeAndTheUserIsTold)
{
    // 32767 tracks, the most a signed 16-bit header count holds, each with one note, so each would
    // make a track.
    std::vector<B::Track> tracks (32767, B::Track { B::on (0, 1, 60, 100), B::off (24, 1, 60) });
    const auto file = write ("many.mid", B::file (1, 96, tracks));

    // The import stops at maxNewTracks and opens an alert whose text gives the number of tracks
    // the file had.
    ASSERT_EQ (importMidiFiles (document, { file }), MidiImport::maxNewTracks);
    EXPECT_EQ (importedTracks().size(), (size_t) MidiImport::maxNewTracks);
    ASSERT_NE (findAlert(), nullptr);
    EXPECT_TRUE (findAlert()->getDescription().contains ("32767")) << findAlert()->getDescription();

    // All of them in one undo step.
    document.getActionManager().undo();
    // Undo removes all the imported tracks together, and nothing is left to undo, so the import
    // was the only action since the reset.
    EXPECT_EQ (document.getCurrentPattern()->getTracks().size(), 1u);
    EXPECT_FALSE (document.getActionManager().canUndo());
}

TEST_F (MidiImportTest, OneUndoStepTakesTheImportBackAndRedoBringsItAgain)
{
    // Three named drum tracks on channel 10; with assignment 2 each track keeps channel 10 from
    // the file.
    const auto file = write ("three.mid", B::file (1, 96, {
        { B::name (0, "Kick"), B::on (0, 10, 36, 100), B::off (24, 10, 36) },
        { B::name (0, "Snare"), B::on (96, 10, 38, 100), B::off (24, 10, 38) },
        { B::name (0, "Hat"), B::on (48, 10, 42, 60), B::off (12, 10, 42), B::on (36, 10, 42, 60), B::off (12, 10, 42) },
    }));

    document.channelAssignmentOnImport = 2;
    const int stepsBefore = document.getActionManager().getNumActions();
    ASSERT_EQ (importMidiFiles (document, { file }), 3);
    EXPECT_TRUE (document.isModified());
    // The whole import adds exactly one action to the undo manager.
    EXPECT_EQ (document.getActionManager().getNumActions(), stepsBefore + 1);

    auto names = [this]
    {
        juce::StringArray result;
        for (auto& track : document.getCurrentPattern()->getTracks())
            result.add (track->getName());
        return result;
    };

    const auto hatCells = cellsOf (*importedTracks()[2]);
    EXPECT_EQ (names(), juce::StringArray ({ "Track1", "Kick", "Snare", "Hat" }));
    // The hat track has two notes and a schedule of two.
    EXPECT_EQ (importedTracks()[2]->getScheduleSize(), 2);   // built once, with the notes in it

    document.getActionManager().undo();
    EXPECT_EQ (names(), juce::StringArray ({ "Track1" }));

    document.getActionManager().redo();
    EXPECT_EQ (names(), juce::StringArray ({ "Track1", "Kick", "Snare", "Hat" }));
    // Redo brings back the same notes as the first import.
    EXPECT_EQ (cellsOf (*importedTracks()[2]), hatCells);
    EXPECT_EQ (importedTracks()[0]->getMidiOutChannel(), 10);
}

// The listener ORs together every flag it receives, so the check sees whether any update during
// the import carried trackOrder.
TEST_F (MidiImportTest, NewTracksTellTheirListenersSettingsAndLayout)
{
    struct Listener : DocInfoUpdateListener
    {
        void docInfoUpdated (int flags) override { all |= flags; }
        int all = 0;
    } listener;

    document.addDocInfoListener (&listener);
    const auto file = write ("one.mid", B::file (0, 96, { { B::on (0, 1, 60, 100), B::off (24, 1, 60) } }));
    ASSERT_EQ (importMidiFiles (document, { file }), 1);
    EXPECT_NE (listener.all & DocInfoFlag::trackOrder, 0);
    document.removeDocInfoListener (&listener);
}
}
