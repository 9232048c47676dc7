#include "PluginHost.h"
#include "StateChunks.h"
#include "ProcessorHarness.h"

#include "core/files/SharedLog.h"
#include "core/platform/Platform.h"
#include "support/FreeHeapMemory.h"
#include "support/MemoTexts.h"
#include "support/NotUtf8.h"
#include "plugin/SongBackups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The song in the host's project: the state chunk, its restore and the dated backups.

namespace
{
juce::File backupFolder()
{
    return Platform::getUserDataFolder ("Tolvane").getChildFile ("backup");
}

juce::Array<juce::File> backupsIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.sng");
    files.sort();
    return files;
}

// A backup folder holding only these files, each older than the one after it.
void fillBackupFolder (const juce::File& folder, const juce::StringArray& names)
{
    folder.deleteRecursively();
    folder.createDirectory();
    const auto oldest = juce::Time (2020, 0, 1, 0, 0);

    for (int i = 0; i < names.size(); ++i)
    {
        auto file = folder.getChildFile (names[i]);
        ASSERT_TRUE (file.replaceWithText ("<Tolvane/>"));
        ASSERT_TRUE (file.setLastModificationTime (oldest + juce::RelativeTime::minutes (i)));
    }
}

// A file named by these bytes, whatever they are, last modified at that time.
void writeNamedBytes (const std::string& path, juce::Time modified)
{
    ASSERT_TRUE (std::ofstream (path) << "<Tolvane/>");
    const auto seconds = (time_t) (modified.toMilliseconds() / 1000);
    const timespec times[2] { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ (::utimensat (AT_FDCWD, path.c_str(), times, 0), 0);
}

// Beside the backups, every name of NotUtf8::names() as a song file older than any of them and
// as a file with no extension; the paths of the song files.
std::vector<std::string> addNamesThatAreNoUtf8 (const juce::File& folder)
{
    std::vector<std::string> songs;
    const auto root = folder.getFullPathName().toStdString() + "/";

    for (const auto& name : NotUtf8::names())
    {
        songs.push_back (root + name.bytes + ".sng");
        writeNamedBytes (songs.back(), juce::Time (2019, 0, 1, 0, 0));
        writeNamedBytes (root + name.bytes, juce::Time (2019, 0, 1, 0, 0));
    }

    return songs;
}

bool onDisk (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0;
}

// HOME named "M\xfcller" (Latin-1), inside the test's own home, for as long as this lives.
struct HomeNamedInLatin1
{
    HomeNamedInLatin1() : previous (std::getenv ("HOME")), path (previous + "/M\xfcller")
    {
        set = ::mkdir (path.c_str(), 0700) == 0 && ::setenv ("HOME", path.c_str(), 1) == 0;
    }

    ~HomeNamedInLatin1()
    {
        ::setenv ("HOME", previous.c_str(), 1);
        juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str()))).deleteRecursively();
    }

    bool isSet() const noexcept { return set; }

    const std::string previous, path;
    bool set = false;
};

juce::StringArray datedNames (int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add ((juce::Time (2020, 0, 1, 0, 0) + juce::RelativeTime::minutes (i)).toISO8601 (false) + ".sng");
    return names;
}
}

//==============================================================================
TEST (PluginStateBundle, TheChunkHoldsPathModifiedFlagAndSong)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto chunk = componentStateOf (*plugin);
    ASSERT_GT (chunk.getSize(), 8u);
    EXPECT_EQ (chunk[0], 0);   // no file yet
    EXPECT_EQ (chunk[1], 0);   // not modified

    // The song runs from there to the end of the chunk; JUCE's wrapper appends its own data,
    // which starts with a zero byte and ends with its magic word.
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto songEnd = std::find (bytes + 2, bytes + chunk.getSize(), 0);
    const auto song = juce::String::fromUTF8 (bytes + 2, (int) (songEnd - bytes - 2));
    EXPECT_TRUE (song.startsWith ("<?xml"));
    auto xml = juce::parseXML (song);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Tolvane");
    const juce::String magic ("JUCEPrivateData");
    ASSERT_GT (chunk.getSize(), (size_t) magic.length());
    EXPECT_EQ (juce::String::fromUTF8 (bytes + chunk.getSize() - (size_t) magic.length(), magic.length()), magic);
}

// A state whose text is no song leaves the song here as it was; the host is given that state
// back as it came (it is the host's), or the song here when the state held no text at all.
TEST (PluginStateBundle, ARestoreWhoseSongDoesNotReadChangesNothing)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto before = componentStateOf (*plugin);

    for (auto& chunk : { makeChunk ("/x/y.sng", true, "not a song"), makeChunk ("/x/y.sng", true, "<Other/>") })
    {
        setComponentState (*plugin, chunk);
        const auto after = componentStateOf (*plugin);
        ASSERT_GE (after.getSize(), chunk.getSize());
        EXPECT_EQ (juce::MemoryBlock (after.getData(), chunk.getSize()), chunk);
    }

    for (auto& chunk : { juce::MemoryBlock ("/x", 2), juce::MemoryBlock ("\xff\xc3\x00\x01\x00", 5) })
    {
        setComponentState (*plugin, chunk);
        const auto after = componentStateOf (*plugin);
        ASSERT_GT (after.getSize(), 2u);
        EXPECT_EQ (after[0], 0);
        EXPECT_EQ (after[1], 0);
        EXPECT_EQ (after, before);
    }
}

// A later Save writes to the path a restore keeps: one outside the plug-in's song folders is not
// kept, whatever the project says.
TEST (PluginStateBundle, ARestoredPathOutsideTheSongFoldersIsNotKept)
{
    const auto userData = Platform::getProgramDataFolder().getChildFile ("userdata");
    ASSERT_TRUE (userData.createDirectory());
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("tolvane-outside-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (userData.getChildFile ("Away"), true));

    const std::pair<juce::String, bool> cases[] = {
        { outside.getChildFile ("victim.txt").getFullPathName(), false },
        { outside.getChildFile ("victim.sng").getFullPathName(), false },
        { userData.getFullPathName() + "/Away/victim.sng", false },
        { userData.getFullPathName() + "/../victim.sng", false },
        { userData.getChildFile ("Song.sng").getFullPathName(), true },
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (auto& [path, kept] : cases)
    {
        SCOPED_TRACE (path);
        setComponentState (*plugin, makeChunk (path, true, silentSong()));
        const auto chunk = componentStateOf (*plugin);
        ASSERT_GT (chunk.getSize(), 2u);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData())), kept ? path : juce::String());
    }

    userData.getChildFile ("Away").deleteFile();
    outside.deleteRecursively();
}

// A host hands the path over as bytes, whatever they are, and they are kept as they are where
// they name a song of the song folders, as any path is: a file inside them named so, and a link
// there leading to it. A path outside the song folders leaves the song unnamed.
TEST (PluginStateBundle, ARestoredPathThatIsNoUtf8IsKeptWhereItNamesASongInTheSongFolders)
{
    const auto userData = Platform::getProgramDataFolder().getChildFile ("userdata");
    ASSERT_TRUE (userData.createDirectory());
    const auto folder = userData.getFullPathName().toStdString() + "/";
    const auto song = silentSong().replace ("<Memo/>", "<Memo>restored</Memo>");
    const auto link = folder + "link.sng";

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const auto& sequence : NotUtf8::sequences())
    {
        SCOPED_TRACE (sequence.family);
        const auto named = folder + "a" + NotUtf8::inName (sequence.bytes) + ".sng";
        ASSERT_TRUE (std::ofstream (named) << song.toStdString());
        ASSERT_EQ (::symlink (named.c_str(), link.c_str()), 0);

        const std::pair<std::string, bool> paths[] = {
            { "/" + NotUtf8::repeated (sequence.bytes, 300) + ".sng", false }, { named, true }, { link, true }
        };

        for (const auto& [path, kept] : paths)
        {
            SCOPED_TRACE (juce::String::toHexString (path.data(), (int) path.size()));
            setComponentState (*plugin, makeChunkWithPathBytes (path, true, song));
            const auto chunk = componentStateOf (*plugin);
            ASSERT_GT (chunk.getSize(), 2u);
            EXPECT_EQ (std::string (static_cast<const char*> (chunk.getData())), kept ? path : std::string());
            EXPECT_TRUE (songOfChunk (chunk).contains ("<Memo>restored</Memo>"));
        }

        ::unlink (link.c_str());
        ::unlink (named.c_str());
    }
}

// A home folder named in bytes that are no UTF-8, as an older system named it ("M\xfcller"): the
// plug-in keeps its dated backups there whenever the host asks for its state, and a song saved
// in its song folders keeps its path through a restore, as in any home.
TEST (PluginStateBundle, AHomeNamedInBytesThatAreNoUtf8GetsItsBackupsAndKeepsTheSongsPath)
{
    const HomeNamedInLatin1 home;
    ASSERT_TRUE (home.isSet());

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto folder = backupFolder();
    ASSERT_EQ (folder.getFullPathName().toStdString().rfind (home.path + "/", 0), 0u);

    // (The host may have asked for a state when it loaded the plug-in. Backups are named by
    // the millisecond.)
    const auto before = backupsIn (folder).size();
    juce::Thread::sleep (2);
    componentStateOf (*plugin);
    EXPECT_EQ (backupsIn (folder).size(), before + 1);
    juce::Thread::sleep (2);
    componentStateOf (*plugin);
    EXPECT_EQ (backupsIn (folder).size(), before + 2);
    for (auto& backup : backupsIn (folder))
        EXPECT_NE (juce::parseXML (backup), nullptr) << backup.getFileName();

    const auto userData = Platform::getProgramDataFolder().getChildFile ("userdata");
    ASSERT_TRUE (userData.createDirectory());
    const auto song = userData.getChildFile ("Groove.sng");
    ASSERT_TRUE (song.replaceWithText (silentSong()));
    setComponentState (*plugin, makeChunk (song.getFullPathName(), false, silentSong()));
    juce::Thread::sleep (2);
    const auto chunk = componentStateOf (*plugin);
    ASSERT_GT (chunk.getSize(), 2u);
    EXPECT_EQ (std::string (static_cast<const char*> (chunk.getData())), song.getFullPathName().toStdString());
    EXPECT_EQ (backupsIn (folder).size(), before + 3);
}

// A memo reads back from the plug-in's state as it was written, whatever it holds (blanks, tabs
// and line ends alone or around text, nothing, text given as CDATA), and the state's song is the
// same from the first state the plug-in gives on.
TEST (PluginStateBundle, AMemoReadsBackAsItWasWrittenWhateverItHolds)
{
    auto plugin = loadPlugin(), another = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (another, nullptr);

    for (const auto& c : MemoTexts::cases())
    {
        SCOPED_TRACE (c.what);
        const auto given = MemoTexts::songHolding (c.element);
        setComponentState (*plugin, makeChunk ({}, false, juce::String::fromUTF8 (given.data(), (int) given.size())));
        const auto state = componentStateOf (*plugin);
        const auto song = songOfChunk (state);
        const auto written = c.writtenElement();
        EXPECT_TRUE (song.contains (juce::String::fromUTF8 (written.data(), (int) written.size()))) << song;

        setComponentState (*another, state);
        EXPECT_EQ (songOfChunk (componentStateOf (*another)), song);
    }
}

// States whose song the plug-in does not take: 100,000 empty tracks (800 KB) would need more
// memory than a song may use, and 30,000 (240 KB) would come back from the plug-in as 137 MB,
// every attribute and modifier of every track written, which no instance reads. Each is
// refused when it is restored, and the host is given back the state it gave, not the song the
// plug-in kept, so its project still holds the song; another instance does the same. A state
// that reads ends it.
TEST (PluginStateBundle, AStateWhoseSongIsRefusedIsGivenBackAsItCameUntilAnotherSongIsRestored)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto before = componentStateOf (*plugin);

    for (const int numTracks : { 100000, 30000 })
    {
        SCOPED_TRACE (numTracks);
        juce::String tracks = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"8\" uuid=\"p\">";
        tracks << juce::String::repeatedString ("<Track/>", numTracks) << "</Pattern></Patterns></Tolvane>";
        const auto given = makeChunk ("/x/y.sng", true, tracks);
        setComponentState (*plugin, given);

        // The wrapper adds its own trailer after the plug-in's chunk.
        const auto kept = componentStateOf (*plugin);
        ASSERT_GE (kept.getSize(), given.getSize());
        EXPECT_EQ (juce::MemoryBlock (kept.getData(), given.getSize()), given);
        EXPECT_EQ (songOfChunk (componentStateOf (*plugin)), tracks);

        if (numTracks == 100000)
        {
            auto another = loadPlugin();
            ASSERT_NE (another, nullptr);
            setComponentState (*another, kept);
            EXPECT_EQ (songOfChunk (componentStateOf (*another)), tracks);
        }
    }

    setComponentState (*plugin, before);
    EXPECT_EQ (songOfChunk (componentStateOf (*plugin)), songOfChunk (before));
}

TEST (PluginStateBundle, EverySaveLeavesADatedBackupAndTheFolderKeepsTheNewest100)
{
    // Hosts ask for the state while loading too; each request leaves a backup.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto folder = backupFolder();
    auto names = datedNames (105);
    fillBackupFolder (folder, names);
    auto other = folder.getChildFile ("keep.txt");
    other.replaceWithText ("not a song");
    // Song files are told by their extension in any letter case, as the framework lists them.
    auto upperCase = folder.getChildFile ("20190101T000000.000Z.SNG");
    upperCase.replaceWithText ("<Tolvane/>");
    upperCase.setLastModificationTime (juce::Time (2019, 0, 1, 0, 0));

    const auto chunk = componentStateOf (*plugin);

    auto backups = backupsIn (folder);
    ASSERT_EQ (backups.size(), 100);
    // The seven oldest went; the 99 newest stay, with the new one.
    for (int i = 0; i < 105; ++i)
        EXPECT_EQ (folder.getChildFile (names[i]).existsAsFile(), i >= 6) << names[i];
    EXPECT_FALSE (upperCase.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (folder.getSiblingFile ("userdata").isDirectory());

    juce::File newest;
    for (auto& file : backups)
        if (! names.contains (file.getFileName()))
            newest = file;
    ASSERT_TRUE (newest.existsAsFile());
    // Named after the moment of the save: 20250401T093005.250+0900.sng or ...Z.sng.
    EXPECT_TRUE (newest.getFileName().matchesWildcard ("????????T??????.???*.sng", false)) << newest.getFileName();
    auto xml = juce::parseXML (newest);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Tolvane");

    // The next save still keeps 100: the oldest remaining one goes.
    juce::Thread::sleep (2);
    componentStateOf (*plugin);
    EXPECT_EQ (backupsIn (folder).size(), 100);
    EXPECT_FALSE (folder.getChildFile (names[6]).existsAsFile());
    EXPECT_TRUE (newest.existsAsFile());
}

// A save in the host lists the backup folder through the bundle's own copy of the framework,
// whatever the names there: song files named in bytes that are no UTF-8 (an old archive unpacked
// there) are pruned by their age as any other, and other files stay.
TEST (PluginStateBundle, ASaveWithNamesThatAreNoUtf8InTheBackupFolderPrunesThemAsAnyOther)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto folder = backupFolder();
    const auto names = datedNames (99);
    fillBackupFolder (folder, names);
    const auto oldest = addNamesThatAreNoUtf8 (folder);

    componentStateOf (*plugin);

    EXPECT_EQ (backupsIn (folder).size(), 100);
    for (auto& name : names)
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
    for (auto& path : oldest)
        EXPECT_FALSE (onDisk (path)) << path;
    for (const auto& name : NotUtf8::names())
        EXPECT_TRUE (onDisk (folder.getFullPathName().toStdString() + "/" + name.bytes)) << name.family;

    EXPECT_TRUE (folder.deleteRecursively());
}

//==============================================================================
TEST (PluginState, BackupNamesFollowTheLocalTimeAndItsOffset)
{
    const auto* previous = std::getenv ("TZ");
    const std::string saved = previous != nullptr ? previous : "";

    const std::pair<const char*, const char*> cases[] = {
        { "UTC", "20250401T093005.250Z.sng" },
        { "JST-9", "20250401T093005.250+0900.sng" },
        { "EST5", "20250401T093005.250-0500.sng" },
    };

    for (auto& [zone, expected] : cases)
    {
        setenv ("TZ", zone, 1);
        tzset();
        const auto time = juce::Time (2025, 3, 1, 9, 30, 5, 250, true);
        EXPECT_EQ (SongBackups::fileFor (juce::File ("/b"), time).getFullPathName(), juce::String ("/b/") + expected) << zone;
    }

    if (previous != nullptr)
        setenv ("TZ", saved.c_str(), 1);
    else
        unsetenv ("TZ");
    tzset();
}

TEST (PluginState, PruningKeepsTheNewestSongFilesOnly)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("prune-test");
    const auto names = datedNames (5);
    fillBackupFolder (folder, names);
    folder.getChildFile ("notes.txt").replaceWithText ("x");

    SongBackups::prune (folder, 10);
    EXPECT_EQ (backupsIn (folder).size(), 5);

    SongBackups::prune (folder, 2);
    EXPECT_EQ (backupsIn (folder).size(), 2);
    EXPECT_TRUE (folder.getChildFile (names[4]).existsAsFile());
    EXPECT_TRUE (folder.getChildFile (names[3]).existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

    SongBackups::prune (folder, 0);
    EXPECT_EQ (backupsIn (folder).size(), 0);
    folder.deleteRecursively();
}

// Song files are told by their extension, whatever the bytes of the name before it: one named in
// bytes that are no UTF-8 is pruned by its age as any other; files of other names stay.
TEST (PluginState, PruningTakesSongFilesWhoseNamesAreNoUtf8AsAnyOther)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("prune-not-utf8-test");
    const auto names = datedNames (3);
    fillBackupFolder (folder, names);
    const auto oldest = addNamesThatAreNoUtf8 (folder);

    SongBackups::prune (folder, 3);
    EXPECT_EQ (backupsIn (folder), juce::Array<juce::File> ({ folder.getChildFile (names[0]), folder.getChildFile (names[1]),
                                                              folder.getChildFile (names[2]) }));
    for (auto& path : oldest)
        EXPECT_FALSE (onDisk (path)) << path;

    SongBackups::prune (folder, 0);
    EXPECT_EQ (backupsIn (folder).size(), 0);
    for (const auto& name : NotUtf8::names())
        EXPECT_TRUE (onDisk (folder.getFullPathName().toStdString() + "/" + name.bytes)) << name.family;

    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_FALSE (folder.exists());
}

TEST (PluginState, StateCallsFromAHostThreadWhileTheAudioThreadRuns)
{
    ProcessorHarness run;
    RefreshCounter listener (run.document());
    run.host.playing = true;

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (0, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            midi.clear();
            run.processor.processBlock (buffer, midi);
            std::this_thread::yield();
        }
    });

    std::atomic<bool> hostDone { false };
    juce::MemoryBlock saved;
    std::thread host ([&]
    {
        for (int i = 0; i < 5; ++i)
        {
            run.processor.getStateInformation (saved);
            const auto refused = makeChunk ("/x/y.sng", true, "not a song");
            run.processor.setStateInformation (refused.getData(), (int) refused.getSize());
            run.processor.setStateInformation (nullptr, 0);
        }
        hostDone = true;
    });

    // The host thread's calls wait for the message thread, which keeps turning meanwhile.
    while (! hostDone.load())
        pumpMessages (5);
    host.join();
    pumpMessages();
    stop = true;
    audio.join();

    ASSERT_GT (saved.getSize(), 2u);
    EXPECT_EQ (saved[0], 0);
    EXPECT_EQ (saved[1], 0);
    EXPECT_TRUE (run.document().getFilePath().isEmpty());
    EXPECT_FALSE (run.document().isModified());
    EXPECT_EQ (std::count (listener.all.begin(), listener.all.end(), (int) DocInfoFlag::all), 10);
}

// A song that has grown past what a state may hold (here a memo written as 136 MB) is not given
// to the host: it gets the last state the plug-in gave, which restores, and no backup is left of
// a song no instance could open. The log says why.
TEST (PluginState, ASongTooLargeToRestoreLeavesTheHostItsLastStateAndNoBackup)
{
    ProcessorHarness run;
    juce::MemoryBlock good;
    run.processor.getStateInformation (good);
    ASSERT_GT (good.getSize(), 2u);
    const auto backups = backupsIn (backupFolder()).size();

    run.document().memo = juce::String::repeatedString (juce::String::fromUTF8 ("\xe3\x81\x82"), 17000000);
    run.document().markChanged();

    juce::MemoryBlock given;
    run.processor.getStateInformation (given);
    EXPECT_EQ (given, good);
    EXPECT_EQ (backupsIn (backupFolder()).size(), backups);
    EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().contains (
        "The song was not given to the host's project: it would take 130 MB, more than the 128 MB a sequence may have."));

    ProcessorHarness restored;
    restored.processor.setStateInformation (given.getData(), (int) given.getSize());
    juce::MemoryBlock again;
    restored.processor.getStateInformation (again);
    EXPECT_EQ (again, good);
}

// The heap is the host's, and its audio thread allocates from it while the plug-in restores: a
// restore never gives the heap's free memory back (that walks every arena, holding each one's
// lock), not even in a process that allows it and with much free memory in the heap.
TEST (PluginState, ARestoreNeverTrimsTheHostsHeap)
{
    Platform::allowReleasingFreeMemory();
    const FreeHeapMemory leftBefore (96 << 20);
    ProcessorHarness run;
    const auto before = Platform::countFreeMemoryReleases();

    for (const auto& song : { juce::String ("<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\">"
                                            "<Track uuid=\"t\" size=\"16\" subdiv=\"4\" name=\"T\"/></Pattern></Patterns>"
                                            "<Songs><Song/></Songs></Tolvane>"),
                              juce::String ("not a song") })
    {
        const auto chunk = makeChunk ({}, false, song);
        run.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    EXPECT_EQ (Platform::countFreeMemoryReleases(), before);
}

namespace
{
// A song whose memo, pattern and track (names and uuids) hold the given bytes.
std::string songHolding (const std::string& bytes)
{
    return "<Tolvane xmlver=\"1\" bpm=\"120\"><Memo>" + bytes + "</Memo><Patterns>"
           "<Pattern numBeats=\"4\" uuid=\"" + bytes + "\" name=\"" + bytes + "\">"
           "<Track uuid=\"" + bytes + "\" size=\"16\" subdiv=\"4\" name=\"" + bytes + "\"/>"
           "</Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}

void expectEveryFieldHolds (TrevantDocument& document, const juce::String& text)
{
    auto& pattern = *document.getPatterns().front();
    auto& track = *pattern.getTracks().front();
    EXPECT_EQ (document.memo, text);
    EXPECT_EQ (pattern.getUuid(), text);
    EXPECT_EQ (pattern.getName(), text);
    EXPECT_EQ (track.getUuid(), text);
    EXPECT_EQ (track.getName(), text);
}

juce::MemoryBlock rawChunk (const std::string& song)
{
    juce::MemoryOutputStream out;
    out.writeString ({});
    out.writeBool (false);
    out.write (song.data(), song.size());
    return out.getMemoryBlock();
}
}

// Bytes the reader takes although they are no UTF-8 (a surrogate's code point alone or as a
// pair, overlong forms) and references with many leading zeros, in a memo, names and uuids:
// each is read as text that is written so that it reads again as the same text, in a song file
// and in the plug-in's state, and nothing after such bytes is lost.
TEST (PluginState, EveryTextTheReaderTakesIsWrittenSoThatItReadsAgain)
{
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    const std::pair<std::string, juce::String> cases[] = {
        { "a\xed\xa0\x80" "b", "a" + replacement + "b" },
        { "a\xed\xb0\x80" "b", "a" + replacement + "b" },
        { "a\xed\xa0\xbd\xed\xb8\x80" "b", "a" + juce::String::charToString ((juce::juce_wchar) 0x1f600) + "b" },
        { "a\xc0\x80" "b", "a" + replacement + "b" },
        { "a\xc1\x81" "b", "a" + replacement + "b" },
        { "a&#000000000065;&#x0000000000042;b", "aABb" },
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tolvane-texts-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    const auto given = folder.getChildFile ("given.sng");
    const auto first = folder.getChildFile ("first.sng"), second = folder.getChildFile ("second.sng");
    TrevantDocument document, reopened;
    TrevantPluginAudioProcessor plugin, another;

    for (const auto& [bytes, read] : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
        const auto song = songHolding (bytes);

        // A song file, opened, saved, opened and saved again.
        ASSERT_TRUE (given.replaceWithData (song.data(), song.size()));
        ASSERT_TRUE (document.loadFromFile (given));
        expectEveryFieldHolds (document, read);

        ASSERT_TRUE (document.saveToFile (first, false));
        ASSERT_TRUE (reopened.loadFromFile (first));
        expectEveryFieldHolds (reopened, read);
        ASSERT_TRUE (reopened.saveToFile (second, false));
        EXPECT_EQ (first.loadFileAsString(), second.loadFileAsString());

        // The plug-in's state, restored, given, restored in another instance and given again.
        const auto chunk = rawChunk (song);
        plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectEveryFieldHolds (plugin.getDocument(), read);

        juce::MemoryBlock state, stateAgain;
        plugin.getStateInformation (state);
        another.setStateInformation (state.getData(), (int) state.getSize());
        expectEveryFieldHolds (another.getDocument(), read);
        another.getStateInformation (stateAgain);
        EXPECT_EQ (stateAgain, state);
    }

    folder.deleteRecursively();
}
