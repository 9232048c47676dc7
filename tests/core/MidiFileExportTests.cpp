#include "TrackTestSupport.h"

#include "core/files/MidiFileExport.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes toBytes (const juce::MemoryBlock& block)
{
    auto* data = static_cast<const uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

Bytes readFileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return toBytes (block);
}

// One event of the written track: its absolute tick and its bytes with the status restored.
struct FileEvent
{
    int tick = 0;
    Bytes bytes;

    bool operator== (const FileEvent& other) const { return tick == other.tick && bytes == other.bytes; }
};

std::ostream& operator<< (std::ostream& os, const FileEvent& e)
{
    os << "{" << e.tick << ":";
    for (auto b : e.bytes)
        os << " " << std::hex << (int) b << std::dec;
    return os << "}";
}

uint32_t readVariableLength (const Bytes& data, size_t& pos)
{
    uint32_t value = 0;

    for (;;)
    {
        const auto byte = data.at (pos++);
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0)
            return value;
    }
}

// Decodes the single track of a format-0 file written by the export (note events, meta events,
// running status); fails the test when the chunks are not laid out as expected.
std::vector<FileEvent> decodeTrack (const Bytes& data)
{
    std::vector<FileEvent> events;
    const Bytes header { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xc0 };

    EXPECT_GE (data.size(), 22u);
    if (data.size() < 22 || ! std::equal (header.begin(), header.end(), data.begin()))
    {
        ADD_FAILURE() << "not a format-0 file of one track at 960 ticks";
        return events;
    }

    EXPECT_TRUE (std::equal (data.begin() + 14, data.begin() + 18, Bytes { 'M', 'T', 'r', 'k' }.begin()));
    const size_t length = (size_t) data[18] << 24 | (size_t) data[19] << 16 | (size_t) data[20] << 8 | data[21];
    EXPECT_EQ (length, data.size() - 22);

    size_t pos = 22;
    int tick = 0;
    uint8_t status = 0;

    while (pos < data.size())
    {
        tick += (int) readVariableLength (data, pos);

        if (data.at (pos) & 0x80)
            status = data[pos++];

        FileEvent event { tick, { status } };

        if (status == 0xff)
        {
            event.bytes.push_back (data.at (pos++));
            const auto size = readVariableLength (data, pos);
            event.bytes.push_back ((uint8_t) size);
            for (uint32_t i = 0; i < size; ++i)
                event.bytes.push_back (data.at (pos++));
        }
        else
        {
            event.bytes.push_back (data.at (pos++));
            event.bytes.push_back (data.at (pos++));
        }

        events.push_back (event);
    }

    return events;
}

const Bytes nameEventBytes { 0xff, 0x03, 0x07, 'T', 'o', 'l', 'v', 'a', 'n', 'e' };
const Bytes endOfTrackBytes { 0xff, 0x2f, 0x00 };

// Only the notes, without the name and end-of-track events.
std::vector<FileEvent> noteEvents (const std::vector<FileEvent>& events)
{
    std::vector<FileEvent> notes;
    for (auto& e : events)
        if (e.bytes.front() != 0xff)
            notes.push_back (e);
    return notes;
}

FileEvent on (int tick, int channel, int note, int velocity)
{
    return { tick, { (uint8_t) (0x90 | (channel - 1)), (uint8_t) note, (uint8_t) velocity } };
}

FileEvent off (int tick, int channel, int note)
{
    return { tick, { (uint8_t) (0x80 | (channel - 1)), (uint8_t) note, 0 } };
}

using TrackTest::noteData;

juce::File exportFolder()
{
    return Platform::getProgramDataFolder().getChildFile (MidiFileExport::folderName);
}

int folderMode (const juce::File& folder)
{
    struct stat info {};
    if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;
    return (int) (info.st_mode & 07777);
}

// A document whose current pattern holds the one selected track "Track1" (8 beats, 4 steps a
// beat), emptied; every test starts from an export folder that does not exist yet.
class MidiFileExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeExportFolder();
        track = document.getCurrentPattern()->getTracks().front();
        track->clearSteps (0, -1);
        track->updateSchedule (true);
    }

    void TearDown() override { removeExportFolder(); }

    static void removeExportFolder()
    {
        auto folder = exportFolder();
        if (folder.isDirectory() && ! folder.isSymbolicLink())
            ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively (false);
        folder.deleteFile();
    }

    std::shared_ptr<Pattern> makePattern (const juce::String& name, int beats)
    {
        auto pattern = std::make_shared<Pattern> (&document, name, beats);
        auto t = std::make_shared<Track> (&document, pattern.get(), beats, name + "-T", 0);
        pattern->appendTrack (t);
        return pattern;
    }

    void appendInstance (const std::shared_ptr<Pattern>& pattern)
    {
        auto& song = document.getSong();
        song.insertInstance (song.getNumInstances(), pattern);
    }

    Bytes exportedBytes()
    {
        return toBytes (MidiFileExport::createFileData (MidiFileExport::collectEvents (document)));
    }

    TrevantDocument document;
    std::shared_ptr<Track> track;
};

//==============================================================================
TEST_F (MidiFileExportTest, SmallPatternMatchesTheHandWrittenFile)
{
    // Channel 2; a two-note chord on step 0 lasting half a beat, and a quieter note on step 2
    // (tick 480) lasting a quarter of a beat.
    track->setMidiOutChannel (2);
    track->setNote (0, 60, noteData (1.0f, 480), false);
    track->setNote (0, 64, noteData (1.0f, 480), false);
    track->setNote (2, 67, noteData (0.5f, 240), false);

    const Bytes expected {
        // Header chunk: "MThd", length 6, format 0, one track, 960 ticks per quarter note.
        0x4d, 0x54, 0x68, 0x64,  0x00, 0x00, 0x00, 0x06,  0x00, 0x00,  0x00, 0x01,  0x03, 0xc0,
        // Track chunk: "MTrk", 39 bytes of events.
        0x4d, 0x54, 0x72, 0x6b,  0x00, 0x00, 0x00, 0x27,
        // Tick 0: sequence name, FF 03, 7 bytes "Tolvane".
        0x00,  0xff, 0x03, 0x07,  0x54, 0x6f, 0x6c, 0x76, 0x61, 0x6e, 0x65,
        // Tick 0: note-on channel 2 (0x91), note 60, velocity 1.0 x 127 = 127.
        0x00,  0x91, 0x3c, 0x7f,
        // Tick 0: note-on of 64, running status: the 0x91 is left out.
        0x00,  0x40, 0x7f,
        // Tick 480 (delta 480 = 3 x 128 + 96: 0x83 0x60): note-off of 60 (0x81), velocity 0.
        0x83, 0x60,  0x81, 0x3c, 0x00,
        // Tick 480: note-off of 64, running status.
        0x00,  0x40, 0x00,
        // Tick 480: note-on of 67 (added after the note-offs of equal time), velocity
        // 0.5 x 127 = 63.5, halves to even: 64.
        0x00,  0x91, 0x43, 0x40,
        // Tick 720 (delta 240 = 1 x 128 + 112: 0x81 0x70): note-off of 67.
        0x81, 0x70,  0x81, 0x43, 0x00,
        // Tick 720: end of track.
        0x00,  0xff, 0x2f, 0x00,
    };

    EXPECT_EQ (exportedBytes(), expected);

    // The document's entry point writes the same bytes into the private folder.
    const auto file = document.exportMidiFile();
    EXPECT_EQ (file, exportFolder().getChildFile ("file.mid"));
    EXPECT_EQ (readFileBytes (file), expected);
    EXPECT_EQ (folderMode (exportFolder()), 0700);
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0)
        << "no temporary file is left behind";
}

TEST_F (MidiFileExportTest, TheNewSongsTrackWithTheDefaultModifiers)
{
    document.resetToNewSong();

    // Note 36 on steps 0, 8, 16, 24 (beats 0, 2, 4, 6), 120 ticks, velocity 90/127, channel 1.
    const Bytes expected {
        0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x03, 0xc0,
        0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x32,
        0x00, 0xff, 0x03, 0x07, 0x54, 0x6f, 0x6c, 0x76, 0x61, 0x6e, 0x65,
        0x00, 0x90, 0x24, 0x5a,  0x78, 0x80, 0x24, 0x00,                 // 0 .. 120
        0x8e, 0x08, 0x90, 0x24, 0x5a,  0x78, 0x80, 0x24, 0x00,           // 1920 (delta 1800) .. 2040
        0x8e, 0x08, 0x90, 0x24, 0x5a,  0x78, 0x80, 0x24, 0x00,           // 3840 .. 3960
        0x8e, 0x08, 0x90, 0x24, 0x5a,  0x78, 0x80, 0x24, 0x00,           // 5760 .. 5880
        0x00, 0xff, 0x2f, 0x00,
    };

    EXPECT_EQ (exportedBytes(), expected);
}

TEST_F (MidiFileExportTest, NothingToWriteLeavesTheNameAndTheEnd)
{
    const Bytes onlyNameAndEnd {
        0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x03, 0xc0,
        0x4d, 0x54, 0x72, 0x6b, 0x00, 0x00, 0x00, 0x0f,
        0x00, 0xff, 0x03, 0x07, 0x54, 0x6f, 0x6c, 0x76, 0x61, 0x6e, 0x65,
        0x00, 0xff, 0x2f, 0x00,
    };

    struct Case
    {
        const char* name;
        std::function<void (TrevantDocument&, Track&)> prepare;
    };

    const std::vector<Case> cases {
        { "no selected track", [] (TrevantDocument&, Track& t) { t.setSelected (false); } },
        { "the selected track muted", [] (TrevantDocument&, Track& t) { t.setMute (1); } },
        { "another track soloed", [] (TrevantDocument&, Track& t) { t.setAnySolo (1); } },
        { "song mode, empty song", [] (TrevantDocument& d, Track&) { d.patternMode.store (false); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        document.resetToNewSong();
        auto& t = *document.getCurrentPattern()->getTracks().front();
        c.prepare (document, t);
        EXPECT_EQ (exportedBytes(), onlyNameAndEnd);
    }
}

TEST_F (MidiFileExportTest, PatternModeTakesTheSelectedAudibleTracksInOrder)
{
    auto pattern = document.getCurrentPattern();
    auto second = std::make_shared<Track> (&document, pattern.get(), 8, "Second", 1);
    auto third = std::make_shared<Track> (&document, pattern.get(), 8, "Third", 2);
    pattern->appendTrack (second);
    pattern->appendTrack (third);

    track->setNote (0, 50, noteData (1.0f, 240), false);
    second->setNote (0, 51, noteData (1.0f, 240), false);
    second->setMidiOutChannel (3);
    third->setNote (0, 52, noteData (1.0f, 240), false);

    second->setSelected (true);
    third->setSelected (false);   // unselected: left out in pattern mode

    EXPECT_EQ (noteEvents (decodeTrack (exportedBytes())),
               (std::vector<FileEvent> { on (0, 1, 50, 127), on (0, 3, 51, 127), off (240, 1, 50), off (240, 3, 51) }));

    // A soloed track is heard even when muted; the others are then silent.
    second->setMute (1);
    second->setSolo (1);
    for (auto& t : pattern->getTracks())
        t->setAnySolo (1);

    EXPECT_EQ (noteEvents (decodeTrack (exportedBytes())),
               (std::vector<FileEvent> { on (0, 3, 51, 127), off (240, 3, 51) }));
}

TEST_F (MidiFileExportTest, SongModeWritesEveryInstanceAtItsStart)
{
    auto patternA = document.getCurrentPattern();                    // 8 beats
    track->setNote (4, 60, noteData (1.0f, 960), false);              // beat 1
    track->setSelected (false);                                       // song mode ignores selection

    auto patternB = makePattern ("B", 2);
    auto& trackB = *patternB->getTracks().front();
    trackB.setNote (0, 70, noteData (1.0f, 480), false);
    auto mutedB = std::make_shared<Track> (&document, patternB.get(), 2, "Muted", 1);
    patternB->appendTrack (mutedB);
    mutedB->setNote (0, 71, noteData (1.0f, 480), false);
    mutedB->setMute (1);

    appendInstance (patternA);   // starts at 0
    appendInstance (patternB);   // starts at 8
    appendInstance (patternA);   // starts at 10: the same pattern written again
    document.patternMode.store (false);

    EXPECT_EQ (noteEvents (decodeTrack (exportedBytes())),
               (std::vector<FileEvent> {
                   on (960, 1, 60, 127), off (1920, 1, 60),
                   on (7680, 1, 70, 127), off (8160, 1, 70),
                   on (10560, 1, 60, 127), off (11520, 1, 60),
               }));
}

TEST_F (MidiFileExportTest, TheFileFollowsTheScheduleOfSubNotesAndModifiers)
{
    auto split = noteData (0.8f, 480);
    split.substepDiv = 3;
    split.ssDivMethod = true;     // three sub-notes sharing the note's own length
    track->setNote (4, 62, split, false);

    auto quiet = noteData (0.25f, 100);
    quiet.probability = 0.0f;     // written whatever its chance of playing
    track->setNote (9, 65, quiet, false);

    track->getModulators()[4]->setIntensity (0.5);   // shift: half a step later
    track->updateSchedule (true);

    const auto schedule = track->getScheduleCopy();
    ASSERT_EQ (schedule.size(), 4u);

    std::vector<FileEvent> expected;
    for (auto& entry : schedule)
    {
        expected.push_back (on (juce::roundToInt (entry.time * 960.0), 1, entry.note, velocityToByte (entry.velocity)));
        expected.push_back (off (juce::roundToInt ((entry.time + entry.length) * 960.0), 1, entry.note));
    }
    std::stable_sort (expected.begin(), expected.end(), [] (auto& a, auto& b) { return a.tick < b.tick; });

    const auto written = noteEvents (decodeTrack (exportedBytes()));
    EXPECT_EQ (written, expected);

    // Shifted by half a step (120 ticks) and split into thirds of 480 ticks.
    // Each sub-note ends on the tick the next one starts, its note-off first, even where the
    // real times differ by a rounding error (the third sub-note starts at 1400 - epsilon).
    const auto velocity = velocityToByte (schedule.front().velocity);
    EXPECT_EQ (std::vector<FileEvent> (written.begin(), written.begin() + 6),
               (std::vector<FileEvent> { on (1080, 1, 62, velocity), off (1240, 1, 62),
                                         on (1240, 1, 62, velocity), off (1400, 1, 62),
                                         on (1400, 1, 62, velocity), off (1560, 1, 62) }));
}

TEST_F (MidiFileExportTest, NotesBeforeThePatternStartShiftTheFileByWholeBeats)
{
    track->setNote (0, 60, noteData (1.0f, 240), false);
    track->setNote (8, 61, noteData (1.0f, 240), false);
    track->getModulators()[4]->setIntensity (-1.0);   // shift: one step (240 ticks) earlier
    track->updateSchedule (true);

    // The earliest event at -240 moves to 720; the name event, at 0 before, moves with it.
    EXPECT_EQ (decodeTrack (exportedBytes()),
               (std::vector<FileEvent> {
                   on (720, 1, 60, 127),
                   { 960, nameEventBytes },
                   off (960, 1, 60),
                   on (2640, 1, 61, 127), off (2880, 1, 61),
                   { 2880, endOfTrackBytes },
               }));
}

// The test is on the real times: a note less than half a tick early, which lands on tick 0,
// still shifts the file by a beat.
TEST_F (MidiFileExportTest, ANoteAFractionOfATickEarlyShiftsTheFileToo)
{
    track->setNote (0, 60, noteData (1.0f, 240), false);
    track->getModulators()[4]->setIntensity (-0.3 / 240.0);   // shift: 0.3 ticks earlier
    track->updateSchedule (true);

    EXPECT_EQ (decodeTrack (exportedBytes()),
               (std::vector<FileEvent> {
                   { 960, nameEventBytes },
                   on (960, 1, 60, 127),
                   off (1200, 1, 60),
                   { 1200, endOfTrackBytes },
               }));
}

TEST_F (MidiFileExportTest, ZeroAndNegativeLengthsKeepTheNoteOffAfterItsNoteOn)
{
    document.bypassAllMod.store (true);   // the grid's lengths reach the schedule unchanged
    track->setNote (0, 60, noteData (1.0f, 0), false);
    track->setNote (4, 61, noteData (1.0f, -300), false);
    track->setNote (4, 62, noteData (1.0f, 240), false);

    EXPECT_EQ (noteEvents (decodeTrack (exportedBytes())),
               (std::vector<FileEvent> {
                   on (0, 1, 60, 127), off (0, 1, 60),
                   on (960, 1, 61, 127), off (960, 1, 61),
                   on (960, 1, 62, 127), off (1200, 1, 62),
               }));
}

TEST_F (MidiFileExportTest, VelocityAndChannelBytes)
{
    struct Case
    {
        float velocity;
        int channel;
        uint8_t noteOnStatus;
        uint8_t velocityByte;
    };

    const std::vector<Case> cases {
        { 1.0f, 1, 0x90, 127 },
        { 0.0f, 1, 0x90, 1 },       // a note-on of velocity 0 would read as a note-off
        { 0.5f, 16, 0x9f, 64 },     // 63.5: halves to even
        { 0.3f, 10, 0x99, 38 },     // 38.1
        { 0.7f, 0, 0x90, 89 },      // channel 0 clamps to the first nibble
        { 0.9f, 17, 0x9f, 114 },    // 114.3; channel 17 clamps to the last
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        track->midiOutChannel.store (c.channel);
        track->setNote (0, 60, noteData (c.velocity, 240), false);

        const auto notes = noteEvents (decodeTrack (exportedBytes()));
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0].bytes, (Bytes { c.noteOnStatus, 60, c.velocityByte }));
        EXPECT_EQ (notes[1].bytes, (Bytes { (uint8_t) (c.noteOnStatus - 0x10), 60, 0 }));
    }
}

//==============================================================================
TEST_F (MidiFileExportTest, TheExportFolderIsPrivateToItsOwner)
{
    // Created with owner-only rights.
    ASSERT_NE (document.exportMidiFile(), juce::File());
    EXPECT_EQ (folderMode (exportFolder()), 0700);

    // A folder made with wider rights (an older version, a user) is narrowed again.
    ::chmod (exportFolder().getFullPathName().toRawUTF8(), 0755);
    ASSERT_NE (document.exportMidiFile(), juce::File());
    EXPECT_EQ (folderMode (exportFolder()), 0700);

    // Every export replaces the file whole.
    track->setNote (0, 60, noteData (1.0f, 240), false);
    const auto file = document.exportMidiFile();
    EXPECT_EQ (noteEvents (decodeTrack (readFileBytes (file))),
               (std::vector<FileEvent> { on (0, 1, 60, 127), off (240, 1, 60) }));
}

TEST_F (MidiFileExportTest, AnUnusableFolderOrTargetReportsFailure)
{
    const auto folder = exportFolder();
    auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tolvane-elsewhere", "");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };

    std::vector<Case> cases {
        { "a file where the folder goes", [&] { folder.replaceWithText ("not a folder"); } },
        { "a link where the folder goes", [&] { elsewhere.createSymbolicLink (folder, true); } },
        { "a folder where the file goes", [&] {
              ASSERT_TRUE (folder.getChildFile ("file.mid").getChildFile ("inside").createDirectory().wasOk());
          } },
    };

    // Only a superuser can hand a folder to another user.
    if (::geteuid() == 0)
        cases.push_back ({ "another user's folder", [&] {
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 12345, (gid_t) -1), 0);
        } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeExportFolder();
        c.prepare();

        EXPECT_EQ (document.exportMidiFile(), juce::File());
        EXPECT_FALSE (elsewhere.getChildFile ("file.mid").exists()) << "nothing is written through a link";
        EXPECT_NE (folderMode (elsewhere), 0700) << "a link's target keeps its rights";
    }

    elsewhere.deleteRecursively();
}

TEST_F (MidiFileExportTest, AFailedWriteKeepsThePreviousFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tolvane-write", "");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("file.mid");

    const juce::MemoryBlock first ("first", 5);
    ASSERT_TRUE (MidiFileExport::writeFileData (first, target));
    EXPECT_EQ (target.loadFileAsString(), "first");

    // A target in a folder that is gone, and an empty target.
    EXPECT_FALSE (MidiFileExport::writeFileData (first, folder.getChildFile ("gone").getChildFile ("file.mid")));
    EXPECT_FALSE (MidiFileExport::writeFileData (first, juce::File()));

    // A folder that refuses new files: the previous file stays as it was. The owner's rights
    // are not enforced for a superuser, so this part needs an ordinary user.
    if (::geteuid() != 0)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0500);
        EXPECT_FALSE (MidiFileExport::writeFileData (juce::MemoryBlock ("second", 6), target));
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        EXPECT_EQ (target.loadFileAsString(), "first");
    }

    folder.deleteRecursively();
}
}
