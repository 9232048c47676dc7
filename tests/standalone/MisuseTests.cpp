// What a person does to the program by accident: closing the window over unsaved changes,
// dropping files that are not MIDI files, saving where the disk is full or the folder cannot be
// written. Nothing of the song may be lost. The real program runs in the test process; mouse
// and keys go through its windows' peers.

#include "core/FileDialogResult.h"
#include "editors/UpperBar.h"
#include "support/ProgramSession.h"
#include "support/SessionSteps.h"
#include "support/SongBuilder.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"
#include "ui/widgets/SVGButton.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An edit through the window: the common bar's engine switch is saved with the song.
void switchTheEngine (ProgramSession& session)
{
    ProgramSession::click (session.mainComponent().getCommonBar().getBypassButton());
}

// A song of the session saved under userdata, as a person would have it before the mishap.
juce::File saveSongOf (ProgramSession& session, const juce::String& relativePath)
{
    const auto file = userDataFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (session.document().saveToFile (file, false));
    return file;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}
}

//==============================================================================
TEST (ClosingTheWindow, AnUnchangedSongClosesWithoutAQuestion)
{
    ProgramSession session (FakeMidiSystem::create());
    session.closeWindow();

    EXPECT_EQ (session.quitRequests(), 1);
    EXPECT_EQ (ProgramSession::numAlerts(), 0);
}

TEST (ClosingTheWindow, EveryAnswerToTheQuestionKeepsOrSavesTheSong)
{
    enum class Answer { yesButton, noButton, returnKey };
    struct Case
    {
        const char* what;
        bool songHasAFile;
        Answer answer;
        bool quits;
        bool fileTakesTheChange;
    };

    const Case cases[] {
        { "Yes saves to the song's file and quits", true, Answer::yesButton, true, true },
        { "Return is Yes", true, Answer::returnKey, true, true },
        { "No quits and leaves the file as it was", true, Answer::noButton, true, false },
        { "No on a song without a file quits", false, Answer::noButton, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramSession session (FakeMidiSystem::create());
        juce::File file;
        juce::String before;

        if (c.songHasAFile)
        {
            file = saveSongOf (session, "Closing.sng");
            before = file.loadFileAsString();
        }

        switchTheEngine (session);
        ASSERT_TRUE (session.document().isModified());
        const auto changed = SongBuilder::textOf (session.document());

        session.closeWindow();
        auto* question = ProgramSession::findAlert ("Confirmation");
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (ProgramSession::messageOf (*question), "Do you want to save this sequence ?");
        EXPECT_EQ (session.quitRequests(), 0);

        switch (c.answer)
        {
            case Answer::yesButton: ASSERT_TRUE (ProgramSession::answer (*question, "Yes")); break;
            case Answer::noButton: ASSERT_TRUE (ProgramSession::answer (*question, "No")); break;
            case Answer::returnKey: ProgramSession::key (*question, juce::KeyPress (juce::KeyPress::returnKey)); break;
        }
        // The answer's callback comes in a message after the click.
        TestWindow::pumpUntil ([&] { return ProgramSession::numAlerts() == 0 && session.quitRequests() == (c.quits ? 1 : 0); });

        EXPECT_EQ (ProgramSession::numAlerts(), 0);
        EXPECT_EQ (session.quitRequests(), c.quits ? 1 : 0);

        if (c.songHasAFile)
            EXPECT_EQ (file.loadFileAsString(), c.fileTakesTheChange ? changed : before);
        else
            EXPECT_EQ (namesIn (userDataFolder()), juce::StringArray());

        userDataFolder().deleteRecursively();
    }
}

// Yes on a song that has no file yet asks where to save it; closing that dialog without saving
// keeps the program and the song.
TEST (ClosingTheWindow, YesWithoutAFileOpensTheFileDialogAndEscapeThereKeepsTheSong)
{
    ProgramSession session (FakeMidiSystem::create());
    switchTheEngine (session);
    const auto changed = SongBuilder::textOf (session.document());

    session.closeWindow();
    auto* question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (ProgramSession::answer (*question, "Yes"));

    auto* dialog = ProgramSession::findDialog ("File");
    ASSERT_NE (dialog, nullptr);
    auto* chooser = session.document().getFileChooser();
    EXPECT_TRUE (dialog->isParentOf (chooser));
    EXPECT_EQ (chooser->getMode(), CategorizedFileChooserSaver::saveOrDiscard);
    EXPECT_EQ (session.quitRequests(), 0);

    ProgramSession::key (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr; }));

    EXPECT_EQ (session.quitRequests(), 0);
    EXPECT_TRUE (session.window().isShowing());
    EXPECT_TRUE (session.document().isModified());
    EXPECT_EQ (SongBuilder::textOf (session.document()), changed);

    // And the person can still go on: the next close asks again.
    session.closeWindow();
    question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (ProgramSession::answer (*question, "No"));
    EXPECT_EQ (session.quitRequests(), 1);
}

// Escape is how a person backs out of a question: back to the program, the song kept.
TEST (ClosingTheWindow, EscapeOnTheQuestionGoesBackToTheProgram)
{
    ProgramSession session (FakeMidiSystem::create());
    switchTheEngine (session);

    session.closeWindow();
    auto* question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ProgramSession::key (*question, juce::KeyPress (juce::KeyPress::escapeKey));
    TestWindow::pump (50);
    TestWindow::pumpUntil ([] { return ProgramSession::numAlerts() == 0; });   // the alert goes in a message

    EXPECT_EQ (ProgramSession::numAlerts(), 0);
    EXPECT_EQ (session.quitRequests(), 0);
    EXPECT_TRUE (session.document().isModified());
}

//==============================================================================
// A song saved from the "File" dialog under the name of another song: the other song stays
// unless the person says to replace it, whether the open song has a file yet or not.
TEST (SavingOverAnotherSong, AsksFirstAndCancelKeepsBothSongs)
{
    struct Case
    {
        const char* what;
        bool songHasAFile;
        bool fromQuit;   // the dialog the quit question's Yes opens, else the upper bar's
        const char* button;
    };

    const Case cases[] {
        { "an unnamed song, Cancel", false, false, "Cancel" },
        { "an unnamed song, OK", false, false, "OK" },
        { "an unnamed song on quit, Cancel", false, true, "Cancel" },
        { "an unnamed song on quit, OK", false, true, "OK" },
        { "a song with its own file, Cancel", true, false, "Cancel" },
    };

    const juce::String overwriteQuestion { "You are about to overwrite a file that is different from the currently opened one. Continue ?" };
    const juce::String preciousText { "<?xml version=\"1.0\"?><Tolvane xmlver=\"1\" memo=\"precious\"/>" };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramSession session (FakeMidiSystem::create());
        auto& document = session.document();
        const auto precious = userDataFolder().getChildFile ("precious.sng");
        userDataFolder().createDirectory();
        ASSERT_TRUE (precious.replaceWithText (preciousText));
        const auto ownFile = c.songHasAFile ? saveSongOf (session, "mine.sng") : juce::File();

        switchTheEngine (session);
        ASSERT_TRUE (document.isModified());
        const auto changed = SongBuilder::textOf (document);

        if (c.fromQuit)
        {
            session.closeWindow();
            auto* quitQuestion = ProgramSession::findAlert ("Confirmation");
            ASSERT_NE (quitQuestion, nullptr);
            ASSERT_TRUE (ProgramSession::answer (*quitQuestion, "Yes"));
        }
        else
        {
            ProgramSession::click (session.mainComponent().getUpperBar().getOpenSaveButton());
        }

        ASSERT_NE (ProgramSession::findDialog ("File"), nullptr);
        auto* chooser = document.getFileChooser();
        SessionSteps::typeInto (chooser->getNameField(), "precious");
        ProgramSession::click (chooser->getSaveButton());

        // The question a named song gets, before anything is written.
        auto* question = ProgramSession::findAlert();
        ASSERT_NE (question, nullptr) << "saved without asking";
        EXPECT_EQ (question->getName(), "");
        EXPECT_EQ (ProgramSession::messageOf (*question), overwriteQuestion);
        EXPECT_NE (ProgramSession::buttonOf (*question, "OK"), nullptr);
        EXPECT_NE (ProgramSession::buttonOf (*question, "Cancel"), nullptr);
        EXPECT_EQ (precious.loadFileAsString(), preciousText);

        ASSERT_TRUE (ProgramSession::answer (*question, c.button));
        ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr; }));

        const bool replaces = juce::String (c.button) == "OK";
        EXPECT_EQ (SongBuilder::textOf (document), changed);
        EXPECT_EQ (document.isModified(), ! replaces);
        EXPECT_EQ (precious.loadFileAsString(), replaces ? changed : preciousText);
        EXPECT_EQ (document.getFilePath(), replaces ? precious.getFullPathName() : ownFile.getFullPathName());
        EXPECT_EQ (session.quitRequests(), c.fromQuit && replaces ? 1 : 0);
        EXPECT_TRUE (session.window().isShowing());

        session.end();
        userDataFolder().deleteRecursively();
    }
}

//==============================================================================
TEST (DroppingFiles, WhatIsNotAMidiFileIsRefusedAndChangesNothing)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();

    const auto make = [&folder] (const juce::String& name, const juce::String& text)
    {
        const auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f.getFullPathName();
    };

    const auto midi = make ("groove.mid", "MThd");
    const juce::StringArray cases[] {
        { make ("notes.txt", "a shopping list") },
        { make ("Song.sng", "<?xml version=\"1.0\"?><Tolvane xmlver=\"1\"/>") },
        { make ("LOOP.MID", "MThd") },                 // the extension test is case-sensitive
        { midi, make ("cover.png", "not a picture") }, // one stranger refuses the whole drop
        { folder.getFullPathName() },
    };

    ProgramSession session (FakeMidiSystem::create());
    const auto before = SongBuilder::textOf (session.document());
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    for (auto& files : cases)
    {
        SCOPED_TRACE (files.joinIntoString (", "));
        EXPECT_FALSE (session.dropFiles (files));
        EXPECT_EQ (ProgramSession::numAlerts(), 0);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);   // no dialog either
        EXPECT_FALSE (session.document().isModified());
        EXPECT_EQ (SongBuilder::textOf (session.document()), before);
    }

    folder.deleteRecursively();
}

//==============================================================================
// Saving where it cannot be written. The folder is a small file system of its own, mounted in a
// user and mount namespace where the system allows that without privileges: a real full disk
// and a real read-only folder. Elsewhere the disk is full by a file-size limit and the folder
// read-only by its permissions (which do not bind root: such a run skips that case).
namespace
{
constexpr const char* childRoleVariable = "TOLVANE_UNWRITABLE_CHILD";
constexpr const char* childMountsVariable = "TOLVANE_UNWRITABLE_CHILD_MOUNTS";

bool namespacesWork()
{
    juce::ChildProcess probe;
    return probe.start (juce::StringArray { "unshare", "-rm", "true" }, 0) && probe.waitForProcessToFinish (10000)
           && probe.getExitCode() == 0;
}

// Runs one case in a child process of this test program; its own output on failure.
void runUnwritableCase (const juce::String& role)
{
    const bool mounts = namespacesWork();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    juce::StringArray command;
    if (mounts)
        command.addArray ({ "unshare", "-rm" });
    command.addArray ({ self, "--gtest_filter=SavingWhereItCannotBeWritten.Child" });

    setenv (childRoleVariable, role.toRawUTF8(), 1);
    setenv (childMountsVariable, mounts ? "1" : "0", 1);
    juce::ChildProcess child;
    const bool started = child.start (command);
    unsetenv (childRoleVariable);
    unsetenv (childMountsVariable);
    ASSERT_TRUE (started);

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (120000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

void mountSmallFileSystem (const juce::File& folder, const char* options)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::mount ("tolvane-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options), 0)
        << strerror (errno);
}

// Fills the file system under folder to the last byte, then gives back `room` bytes.
void fill (const juce::File& folder, juce::int64 room)
{
    const auto filler = folder.getChildFile ("filler");
    {
        std::unique_ptr<juce::FileOutputStream> out (filler.createOutputStream());
        ASSERT_NE (out, nullptr);
        const juce::HeapBlock<char> block (4096, true);
        while (out->getStatus().wasOk() && out->write (block, 4096))
            out->flush();
    }
    if (room > 0)
        ASSERT_EQ (::truncate (filler.getFullPathName().toRawUTF8(), (off_t) juce::jmax ((juce::int64) 0, filler.getSize() - room)), 0);
}

enum class Mishap { noRoom, littleRoom, readOnly, readOnlySong };

Mishap mishapNamed (const juce::String& name)
{
    return name == "noroom" ? Mishap::noRoom : name == "littleroom" ? Mishap::littleRoom
         : name == "readonlysong" ? Mishap::readOnlySong : Mishap::readOnly;
}

// Makes the song's folder unwritable after the song was saved in it, and writable again.
struct UnwritableFolder
{
    Mishap mishap = Mishap::noRoom;
    bool mounts = false;
    juce::File folder;
    rlimit previousLimit {};

    // Space for less than one song.
    static constexpr juce::int64 littleRoom = 4096;

    void prepare()
    {
        if (mounts)
            mountSmallFileSystem (folder, mishap == Mishap::readOnly ? "size=1m,mode=0777" : "size=256k,mode=0777");
        else
            folder.createDirectory();
    }

    void happen (const juce::File& song)
    {
        ASSERT_GT (song.getSize(), littleRoom);

        // The song alone made read-only (0444), in a folder that can be written: its permission
        // bits say no, to root as well.
        if (mishap == Mishap::readOnlySong)
        {
            ASSERT_EQ (::chmod (song.getFullPathName().toRawUTF8(), 0444), 0);
            return;
        }

        if (mishap == Mishap::readOnly)
        {
            if (mounts)
                ASSERT_EQ (::mount ("tolvane-test", folder.getFullPathName().toRawUTF8(), "tmpfs",
                                    MS_REMOUNT | MS_RDONLY, nullptr),
                           0)
                    << strerror (errno);
            else
                folder.setReadOnly (true, false), song.setReadOnly (true, false);
            return;
        }

        const auto room = mishap == Mishap::littleRoom ? littleRoom : 0;

        if (mounts)
        {
            fill (folder, room);
            return;
        }

        // No file of this process grows past `room` bytes.
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previousLimit);
        rlimit limit = previousLimit;
        limit.rlim_cur = (rlim_t) room;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    void undo (const juce::File& song)
    {
        if (mishap == Mishap::readOnlySong)
            ::chmod (song.getFullPathName().toRawUTF8(), 0644);
        else if (mishap == Mishap::readOnly)
        {
            if (mounts)
                ::mount ("tolvane-test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, nullptr);
            else
                folder.setReadOnly (false, false), song.setReadOnly (false, false);
        }
        else if (mounts)
            folder.getChildFile ("filler").deleteFile();
        else
            setrlimit (RLIMIT_FSIZE, &previousLimit);
    }

    ~UnwritableFolder()
    {
        if (mounts)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
};
}

TEST (SavingWhereItCannotBeWritten, ADiskWithNoRoomKeepsTheSongOpenAndTheOldFileWhole)
{
    runUnwritableCase ("noroom");
}

TEST (SavingWhereItCannotBeWritten, ADiskWithRoomForPartOfTheSongKeepsTheSongOpenAndTheOldFileWhole)
{
    runUnwritableCase ("littleroom");
}

TEST (SavingWhereItCannotBeWritten, AReadOnlyFolderKeepsTheSongOpenAndTheOldFileWhole)
{
    runUnwritableCase ("readonly");
}

TEST (SavingWhereItCannotBeWritten, AReadOnlySongKeepsTheSongOpenAndTheOldFileWhole)
{
    runUnwritableCase ("readonlysong");
}

// The case itself, in the child process the tests above start.
TEST (SavingWhereItCannotBeWritten, Child)
{
    const juce::String role (std::getenv (childRoleVariable) != nullptr ? std::getenv (childRoleVariable) : "");
    if (role.isEmpty())
        GTEST_SKIP() << "runs as a child of the unwritable-folder tests";

    UnwritableFolder unwritable;
    unwritable.mishap = mishapNamed (role);
    unwritable.mounts = juce::String (std::getenv (childMountsVariable)) == "1";
    unwritable.folder = userDataFolder().getChildFile (role);

    if (! unwritable.mounts && unwritable.mishap == Mishap::readOnly && geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root and no mount namespace is available";

    userDataFolder().createDirectory();
    unwritable.prepare();

    ProgramSession session (FakeMidiSystem::create());
    // A song longer than the room left on a nearly full disk: its memo, written before the mishap.
    session.document().memo = juce::String::repeatedString ("Verse, chorus, verse. ", 400);
    const auto song = saveSongOf (session, unwritable.folder.getFileName() + "/Groove.sng");
    const auto onDisk = song.loadFileAsString();
    ASSERT_TRUE (onDisk.isNotEmpty());

    unwritable.happen (song);
    switchTheEngine (session);
    const auto changed = SongBuilder::textOf (session.document());

    session.closeWindow();
    auto* question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (ProgramSession::answer (*question, "Yes"));

    // A clear message; the program, the song and the old file stay; no half-written file is left.
    auto* error = ProgramSession::findAlert ("Error");
    ASSERT_NE (error, nullptr);
    EXPECT_EQ (ProgramSession::messageOf (*error),
               "The sequence could not be saved to " + song.getFullPathName() + ". It is still open.");
    EXPECT_EQ (session.quitRequests(), 0);
    EXPECT_TRUE (session.document().isModified());
    EXPECT_EQ (session.document().getFilePath(), song.getFullPathName());
    EXPECT_EQ (SongBuilder::textOf (session.document()), changed);
    EXPECT_EQ (song.loadFileAsString(), onDisk);
    auto names = namesIn (unwritable.folder);
    names.removeString ("filler");
    EXPECT_EQ (names, juce::StringArray ({ "Groove.sng" }));
    ASSERT_TRUE (ProgramSession::answer (*error, "OK"));
    EXPECT_TRUE (session.window().isShowing());

    // Once there is room again (or the folder is writable), the same answer saves and quits.
    unwritable.undo (song);
    session.closeWindow();
    question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (ProgramSession::answer (*question, "Yes"));
    EXPECT_EQ (session.quitRequests(), 1);
    EXPECT_EQ (ProgramSession::numAlerts(), 0);
    EXPECT_EQ (song.loadFileAsString(), changed);
}

// The song's folder replaced by a link to a folder outside after the song was saved in it: the
// save is refused as one that cannot be written, on quit and from the "File" dialog alike;
// nothing is written outside and the song stays open.
TEST (SavingWhereItCannotBeWritten, AFolderReplacedByALinkLeadingOutKeepsTheSongOpenAndWritesNothingThere)
{
    for (const bool fromTheDialog : { false, true })
    {
        SCOPED_TRACE (fromTheDialog ? "Save in the File dialog" : "Yes on quit");
        const auto folder = userDataFolder().getChildFile ("Sub");
        const auto moved = userDataFolder().getChildFile ("Sub moved");
        const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("tolvane-outside-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (outside.getChildFile ("Groove.sng").replaceWithText ("precious"));

        ProgramSession session (FakeMidiSystem::create());
        const auto song = saveSongOf (session, "Sub/Groove.sng");
        const auto onDisk = song.loadFileAsString();
        switchTheEngine (session);
        const auto changed = SongBuilder::textOf (session.document());

        if (fromTheDialog)
            ProgramSession::click (session.mainComponent().getUpperBar().getOpenSaveButton());

        ASSERT_TRUE (folder.moveFileTo (moved));
        ASSERT_TRUE (outside.createSymbolicLink (folder, true));

        if (fromTheDialog)
        {
            ASSERT_NE (ProgramSession::findDialog ("File"), nullptr);
            auto* chooser = session.document().getFileChooser();
            ASSERT_EQ (chooser->getNameFieldText(), "Groove");
            ProgramSession::click (chooser->getSaveButton());
        }
        else
        {
            session.closeWindow();
            auto* question = ProgramSession::findAlert ("Confirmation");
            ASSERT_NE (question, nullptr);
            ASSERT_TRUE (ProgramSession::answer (*question, "Yes"));
        }

        auto* error = ProgramSession::findAlert ("Error");
        ASSERT_NE (error, nullptr);
        EXPECT_EQ (ProgramSession::messageOf (*error),
                   "The sequence could not be saved to " + song.getFullPathName() + ". It is still open.");
        EXPECT_EQ (session.quitRequests(), 0);
        EXPECT_TRUE (session.document().isModified());
        EXPECT_EQ (session.document().getFilePath(), song.getFullPathName());
        EXPECT_EQ (SongBuilder::textOf (session.document()), changed);
        EXPECT_EQ (namesIn (outside), juce::StringArray ({ "Groove.sng" }));
        EXPECT_TRUE (outside.getChildFile ("Groove.sng").loadFileAsString() == "precious");
        EXPECT_EQ (moved.getChildFile ("Groove.sng").loadFileAsString(), onDisk);
        ASSERT_TRUE (ProgramSession::answer (*error, "OK"));
        EXPECT_TRUE (session.window().isShowing());

        session.end();
        folder.deleteFile();
        userDataFolder().deleteRecursively();
        outside.deleteRecursively();
    }
}
