/*
 * Tests the plug-in state chunk a document writes and reads, along with its song-file saves. The
 * chunk holds the file path as zero-ended text, one modified byte, then the song text up to the
 * chunk's end. The helpers capture a document's chunk or song text, or build a chunk by hand in
 * that layout. The tests check that a chunk that does not read leaves the document unchanged but
 * still refreshes the views on the message thread. They also check which restored paths are kept,
 * what ordinary and backup saves change, and that the song is built outside the model lock.
 */
#include "TrackTestSupport.h"

#include "core/devices/DeviceManager.h"
#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
// Records every notification in two parallel vectors, so entry i of each describes the same call:
// its flags and whether it came on the message thread.
struct ThreadRecordingListener : DocInfoUpdateListener
{
    void docInfoUpdated (int flags) override
    {
        received.push_back (flags);
        onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread());
    }

    std::vector<int> received;
    std::vector<bool> onMessageThread;
};

// Writing into an outside block, the stream is flushed so the block holds every written byte
// before it is returned.
juce::MemoryBlock chunkOf (TrevantDocument& document)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    EXPECT_TRUE (document.writePluginState (out));
    out.flush();
    return block;
}

juce::String songTextOf (TrevantDocument& document)
{
    juce::MemoryOutputStream out;
    document.writeSong (out);
    return out.toString();
}

// Builds a chunk by hand: writeString puts the path's UTF-8 bytes and a zero byte, writeBool one
// byte, and << adds the song text with no terminator.
juce::MemoryBlock makeChunk (const juce::String& path, bool modified, const juce::String& song)
{
    juce::MemoryOutputStream out;
    out.writeString (path);
    out.writeBool (modified);
    out << song;
    return out.getMemoryBlock();
}

using TrackTest::pumpMessages;
}

TEST (PluginState, ChunkHoldsPathModifiedFlagAndSongUpToItsEnd)
{
    TrevantDocument document (true);
    const auto song = songTextOf (document);

    const auto chunk = chunkOf (document);
    // With no path the chunk starts with the zero that ends the empty path, then 0 for not
    // modified, so it is 2 bytes longer than the song.
    ASSERT_EQ (chunk.getSize(), 2 + song.getNumBytesAsUTF8());
    EXPECT_EQ (chunk[0], 0);
    EXPECT_EQ (chunk[1], 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData() + 2, (int) chunk.getSize() - 2), song);
}

TEST (PluginState, PathAndModifiedFlagAreWrittenAsTextAndOneByte)
{
    TrevantDocument document (true);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("state-test.sng");
    ASSERT_TRUE (document.saveToFile (file, false));
    // Marked changed after the save so that the modified byte reads 1 rather than 0.
    document.markChanged();

    const auto chunk = chunkOf (document);
    const auto path = file.getFullPathName();
    const auto pathBytes = path.getNumBytesAsUTF8();
    // The chunk is the path's bytes, the zero ending the path, the modified byte, and at least one
    // song byte.
    ASSERT_GT (chunk.getSize(), pathBytes + 2);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) chunk.getData(), (int) pathBytes), path);
    EXPECT_EQ (chunk[pathBytes], 0);
    EXPECT_EQ (chunk[pathBytes + 1], 1);
    // The song text begins as XML, so its first byte is '<'.
    EXPECT_EQ (chunk[pathBytes + 2], '<');
    file.deleteFile();
    pumpMessages (30);
}

TEST (PluginState, ARestoreWhoseSongDoesNotReadChangesNothing)
{
    TrevantDocument document (true);
    ThreadRecordingListener listener;
    document.addDocInfoListener (&listener);
    const auto patternBefore = document.getCurrentPattern();
    const auto songBefore = songTextOf (document);

    // Three chunks have a whole header but a song that is not XML, the wrong root, or empty; the
    // rest end inside the path, are empty, or are stray bytes.
    const juce::MemoryBlock chunks[] = {
        makeChunk ("/x/y.sng", true, "this is not XML"),
        makeChunk ("/x/y.sng", true, "<Other/>"),
        makeChunk ("/x/y.sng", true, ""),
        juce::MemoryBlock ("/x/y", 4),          // cut short inside the path
        juce::MemoryBlock(),
        juce::MemoryBlock ("\xff\xfe\xc3\x00\x01\x00\xf0", 7),
    };

    for (auto& chunk : chunks)
    {
        // Cleared each round so that every chunk's notifications are checked on their own.
        listener.received.clear();
        juce::MemoryInputStream in (chunk, false);
        EXPECT_FALSE (document.readPluginState (in));

        EXPECT_TRUE (document.getFilePath().isEmpty());
        EXPECT_FALSE (document.isModified());
        EXPECT_EQ (document.getCurrentPattern(), patternBefore);
        EXPECT_EQ (songTextOf (document), songBefore);
        // The views are refreshed all the same, at once on the message thread.
        EXPECT_EQ (listener.received, (std::vector<int> { DocInfoFlag::all }));
    }

    document.removeDocInfoListener (&listener);
}

TEST (PluginState, ARestoreFromAnotherThreadRefreshesTheViewsOnTheMessageThread)
{
    TrevantDocument document (true);
    ThreadRecordingListener listener;
    document.addDocInfoListener (&listener);

    const auto chunk = makeChunk ({}, false, "not a song");
    // The restore runs on a thread other than the message thread, as a host may call it.
    std::thread host ([&]
    {
        juce::MemoryInputStream in (chunk, false);
        document.readPluginState (in);
    });
    host.join();

    // Nothing has arrived once the thread is joined: the refresh waits on the message thread until
    // its messages are pumped.
    EXPECT_TRUE (listener.received.empty());
    pumpMessages (30);
    EXPECT_EQ (listener.received, (std::vector<int> { DocInfoFlag::all }));
    EXPECT_EQ (listener.onMessageThread, (std::vector<bool> { true }));
    document.removeDocInfoListener (&listener);
}

// A project can name any path; a later Save writes to the path kept. Only a song file inside the
// program's own song folders is kept, as written and with links followed (a save checks such a
// path again); anything else makes the song unnamed.
TEST (PluginState, ARestoredPathIsKeptOnlyForASongFileInsideTheSongFolders)
{
    // Lays out the song folders plus a random folder outside them, with links in both directions,
    // so that each case in the table below can be tried against real files.
    const auto data = Platform::getProgramDataFolder();
    const auto userData = data.getChildFile (userDataFolderName);
    const auto backups = data.getChildFile (backupFolderName);
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("tolvane-outside-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (userData.getChildFile ("Drums").createDirectory());
    ASSERT_TRUE (backups.createDirectory());
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (userData.getChildFile ("Groove.sng").replaceWithText ("<Tolvane/>"));
    ASSERT_TRUE (userData.getChildFile ("notes.txt").replaceWithText ("text"));
    ASSERT_TRUE (outside.getChildFile ("victim.sng").replaceWithText ("precious"));
    // createSymbolicLink makes the link at its argument, so Link.sng inside the user data points
    // out at victim.sng.
    ASSERT_TRUE (outside.getChildFile ("victim.sng").createSymbolicLink (userData.getChildFile ("Link.sng"), true));
    // Away inside the user data is a folder link to the outside folder; Inward, made two lines
    // below, is an outside link back into the user data.
    ASSERT_TRUE (outside.createSymbolicLink (userData.getChildFile ("Away"), true));
    ASSERT_TRUE (userData.getChildFile ("Groove.sng").createSymbolicLink (userData.getChildFile ("Alias.sng"), true));
    ASSERT_TRUE (userData.createSymbolicLink (outside.getChildFile ("Inward"), true));

    // Joins with a plain "/", so "..", "." and links stay in the path string exactly as a project
    // could name them.
    const auto in = [] (const juce::File& folder, const juce::String& rest) { return folder.getFullPathName() + "/" + rest; };

    const std::pair<juce::String, bool> cases[] = {
        { in (userData, "Groove.sng"), true },
        { in (userData, "Drums/New.sng"), true },              // not saved there yet
        { in (userData, "Drums/~New.sng"), true },             // a "~" first is a name as any other
        { in (userData, "Alias.sng"), true },                  // a link to a song inside
        { in (backups, "20250401T093005.250+0900.sng"), true },
        { in (outside, "victim.txt"), false },
        { in (outside, "victim.sng"), false },
        { in (userData, "notes.txt"), false },
        { in (userData, ".sng"), false },
        { in (userData, "Missing/New.sng"), false },
        { in (userData, "../Groove.sng"), false },
        { in (userData, "Drums/../Groove.sng"), false },
        { in (userData, "./Groove.sng"), false },
        { in (userData, "Link.sng"), false },                  // a link leading out
        { in (userData, "Away/victim.sng"), false },           // a folder link leading out
        { in (userData, "Away/New.sng"), false },
        { in (outside, "Inward/Groove.sng"), false },          // a link from outside leading in
        { in (outside, "Inward/Drums/New.sng"), false },
        { userData.getFullPathName(), false },
        { "Groove.sng", false },
        { "userdata/Groove.sng", false },
        { "C:\\Songs\\Groove.sng", false },
    };

    for (auto& [path, kept] : cases)
    {
        SCOPED_TRACE (path);
        TrevantDocument document (true);
        // The song is a fresh document's own text, so every read succeeds and only the path
        // decides the outcome.
        const auto chunk = makeChunk (path, true, songTextOf (document));
        juce::MemoryInputStream stream (chunk, false);
        ASSERT_TRUE (document.readPluginState (stream));

        EXPECT_EQ (document.getFilePath(), kept ? path : juce::String());
        // The restored modified flag holds whether or not the path was kept.
        EXPECT_TRUE (document.isModified());
    }

    // None of the restores wrote through a path, the links leading out included.
    EXPECT_EQ (outside.getChildFile ("victim.sng").loadFileAsString(), "precious");
    userData.deleteRecursively();
    outside.deleteRecursively();
    pumpMessages (30);
}

//==============================================================================
TEST (SongFile, ABackupWritesTheSongAndLeavesTheDocumentAlone)
{
    TrevantDocument document (true);
    ThreadRecordingListener listener;
    document.addDocInfoListener (&listener);
    document.markChanged();
    // Pumped and cleared so the notification from markChanged is not counted against the save.
    pumpMessages (30);
    listener.received.clear();

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("backup-test");
    folder.createDirectory();
    const auto file = folder.getChildFile ("20250401T093005.250Z.sng");
    // The file already exists with other text, to show that a backup replaces it.
    file.replaceWithText ("old");

    EXPECT_TRUE (document.saveToFile (file, true));
    EXPECT_EQ (file.loadFileAsString(), songTextOf (document));
    EXPECT_TRUE (document.getFilePath().isEmpty());
    EXPECT_TRUE (document.isModified());
    EXPECT_TRUE (listener.received.empty());
    // Only the backup is left in the folder; the save leaves no other file beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    document.removeDocInfoListener (&listener);
    folder.deleteRecursively();
}

TEST (SongFile, AnOrdinarySaveTakesThePathAndClearsTheModifiedFlag)
{
    TrevantDocument document (true);
    ThreadRecordingListener listener;
    document.addDocInfoListener (&listener);
    document.markChanged();
    pumpMessages (30);
    listener.received.clear();

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ordinary-save.sng");
    EXPECT_TRUE (document.saveToFile (file, false));
    EXPECT_EQ (document.getFilePath(), file.getFullPathName());
    EXPECT_FALSE (document.isModified());
    // One notification carries both flags together instead of two separate calls.
    EXPECT_EQ (listener.received, (std::vector<int> { DocInfoFlag::fileName | DocInfoFlag::modifiedState }));
    EXPECT_EQ (file.loadFileAsString(), songTextOf (document));

    document.removeDocInfoListener (&listener);
    file.deleteFile();
}

TEST (SongFile, ASaveThatCannotBeWrittenFailsAndChangesNothing)
{
    TrevantDocument document (true);
    document.markChanged();
    pumpMessages (30);

    // A folder under /proc cannot be created, so the write fails.
    const auto file = juce::File ("/proc/no-such-folder/song.sng");
    EXPECT_FALSE (document.saveToFile (file, false));
    // A backup save of the same file fails as well.
    EXPECT_FALSE (document.saveToFile (file, true));
    EXPECT_TRUE (document.getFilePath().isEmpty());
    EXPECT_TRUE (document.isModified());
}

// The state's song is read and built while the host's audio thread can still run its blocks:
// only the exchange of the songs holds the model lock. Every track of the song looks up its
// output while it is built, which is where this looks.
TEST (PluginState, TheSongIsBuiltWithoutHoldingTheModelLock)
{
    // The first open of an output happens while the song is being built, and that is where this
    // backend probes the model lock.
    struct ProbingBackend final : MidiDeviceBackend
    {
        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return { juce::MidiDeviceInfo ("Probe", "probe") }; }

        std::unique_ptr<MidiInputPort> openInput (const juce::String&, juce::MidiInputCallback*) override { return {}; }

        std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override
        {
            ++opens;
            // The probe runs on another thread because a CriticalSection can be re-entered by the
            // thread that holds it, so a tryEnter from the building thread would succeed anyway;
            // get() waits for the answer.
            lockFreeWhileBuilding = std::async (std::launch::async, [this]
            {
                if (! modelLock->tryEnter())
                    return false;
                modelLock->exit();
                return true;
            }).get();
            // Returns no port; the probe has already run, and the test needs nothing more.
            return {};
        }

        const juce::CriticalSection* modelLock = nullptr;
        int opens = 0;
        bool lockFreeWhileBuilding = false;
    };

    TrevantDocument source;
    // Gives the first track the probe's output, so that building the restored song opens it.
    source.getCurrentPattern()->getTracks().front()->setMidiOutput ("probe", nullptr);
    const auto chunk = chunkOf (source);

    auto backend = std::make_unique<ProbingBackend>();
    auto* probe = backend.get();
    DeviceManager devices (nullptr, std::move (backend));

    TrevantDocument document;
    document.deviceManager = &devices;
    // The lock pointer is set before the read, since openOutput dereferences it.
    probe->modelLock = &document.modelLock;

    juce::MemoryInputStream in (chunk, false);
    ASSERT_TRUE (document.readPluginState (in));
    // At least one open shows that the probe ran; without it, the flag below would prove nothing.
    ASSERT_GE (probe->opens, 1);
    EXPECT_TRUE (probe->lockFreeWhileBuilding);
    document.deviceManager = nullptr;
}
