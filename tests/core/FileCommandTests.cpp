/*
 * Exercises the document's file commands end to end under gtest. It covers saving to disk
 * (failures, permissions, owners, links in the song folders), the File and Setting dialogs, Save
 * As, Open and New with their questions, and handing a song replacement to a running audio engine.
 * Most tests use the FileCommands fixture, which gives each test a temporary folder, a changed
 * document already saved there and a second song to open, and clears any alert, dialog and folder
 * lock afterwards. Alerts, dialog results and replacements arrive asynchronously, so the tests
 * drive the JUCE message loop through pump and TestWindow::pumpUntil before checking.
 */
#include "TrackTestSupport.h"

#include "core/Globals.h"
#include "core/files/SharedLog.h"
#include "core/platform/Platform.h"
#include "support/FakeMidiOutput.h"
#include "support/SongBuilder.h"
#include "support/TestWindow.h"
#include "ui/SettingView.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace TrackTest;

namespace
{
// Runs the message loop for ms milliseconds, 60 by default, so that callbacks posted by the
// document get delivered before the next check.
void pump (int ms = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Returns the first desktop component whose dynamic type is WindowType, in desktop order, or
// nullptr when there is none.
template <typename WindowType>
WindowType* findWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<WindowType*> (desktop.getComponent (i)))
            return window;
    return nullptr;
}

// Looks up a dialog by its exact title; the tests use "File" and "Setting". The first match in
// desktop order wins, and nullptr means none is open.
juce::DialogWindow* findDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (dialog->getName() == title)
                return dialog;
    return nullptr;
}

// A non-fatal expectation, so a missing button is reported but the calling test keeps running.
void press (juce::AlertWindow& alert, const juce::String& text)
{
    EXPECT_TRUE (TestWindow::pressAlertButton (alert, text)) << "no button " << text << ", or the alert stayed";
}

// Collects only the direct TextButton children, in child order; answer compares this order
// exactly.
juce::StringArray buttonTexts (juce::AlertWindow& alert)
{
    juce::StringArray texts;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    return texts;
}

// Answers the question on screen, after checking its text and buttons.
void answer (const juce::String& question, const juce::String& button)
{
    // An ASSERT inside a void helper returns only from the helper on failure; the calling test
    // carries on.
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    // Questions carry an empty title, unlike the "Error" alerts that expectError checks.
    EXPECT_EQ (alert->getName(), "");
    // endsWith lets the description hold text in front of the question.
    EXPECT_TRUE (alert->getDescription().endsWith (question)) << alert->getDescription();

    // This literal must stay equal to saveQuestion below. The save question offers three buttons
    // in this order, and every other question offers OK and Cancel.
    if (question == "Do you want to save changes ?")
        EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "Yes", "No", "Cancel" }));
    else
        EXPECT_EQ (buttonTexts (*alert), juce::StringArray ({ "OK", "Cancel" }));

    press (*alert, button);
}

// Dismisses the error shown, after checking it names the file.
void expectError (const juce::File& file)
{
    // Waits for an alert, then checks that it is titled "Error" and names the full path before
    // dismissing it with OK so the flow can continue.
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Error");
    EXPECT_TRUE (alert->getDescription().contains (file.getFullPathName())) << alert->getDescription();
    press (*alert, "OK");
}

// Expected when Save As targets an existing file that is not the document's own.
const juce::String overwriteQuestion { "You are about to overwrite a file that is different from the currently opened one. Continue ?" };
// Expected before New or Open drops a changed song; answer also keys its button check on this
// exact text.
const juce::String saveQuestion { "Do you want to save changes ?" };

// A folder of song files and a document with a changed song saved to "current.sng". Another
// song, "other.sng", has two patterns.
class FileCommands : public ::testing::Test
{
protected:
    // Builds the state every fixture test starts from: current.sng holds the song as saved, the
    // document differs from it and is marked modified, and other.sng holds a song whose text is
    // kept in otherText.
    void SetUp() override
    {
        // A random 64-bit suffix keeps repeated or parallel runs from sharing a folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("tolvane-commands-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        current = folder.getChildFile ("current.sng");
        other = folder.getChildFile ("other.sng");

        {
            // Scoped so the writer document is gone before the test body runs; only its saved text
            // is kept.
            TrevantDocument writer;
            writer.addNewPattern()->setName ("Other");
            ASSERT_TRUE (writer.saveToFile (other, false));
            otherText = SongBuilder::textOf (writer);
        }

        // Saving first gives the document a file path, and the rename after it makes the document
        // differ from that file.
        ASSERT_TRUE (document.saveToFile (current, false));
        document.getCurrentPattern()->setName ("Edited");
        ASSERT_TRUE (document.isModified());
        // Lets notifications raised by the edit settle before the test starts.
        pump();
    }

    // Closes every alert still open, looping because closing one may bring up another. It then
    // closes the file dialog and unlocks the folder, since a locked folder cannot be deleted.
    void TearDown() override
    {
        while (auto* alert = findAlert())
        {
            alert->exitModalState (0);
            pump();
        }
        document.closeFileDialog();
        pump();
        unlock();
        folder.deleteRecursively();
    }

    // True only once the document's serialized text matches other.sng as written in SetUp, that
    // is, after other.sng has replaced the song.
    bool holdsOther() { return SongBuilder::textOf (document) == otherText; }
    // A fresh song is recognised by one pattern named "Pattern1"; SetUp's renamed pattern and any
    // added pattern both make this false.
    bool isNewSong() { return document.getPatterns().size() == 1 && document.getCurrentPattern()->getName() == "Pattern1"; }

    // Makes the folder refuse new files, even to root.
    void lock()
    {
        // The read-only bit stops ordinary users, but root ignores it. When a probe file can still
        // be created, chattr +i (the immutable attribute) is tried, and locked records whether it
        // took.
        folder.setReadOnly (true);
        if (folder.getChildFile ("probe").create().wasOk())
        {
            folder.getChildFile ("probe").deleteFile();
            locked = std::system (("chattr +i " + folder.getFullPathName().quoted() + " 2>/dev/null").toRawUTF8()) == 0;
        }
        // A second probe decides: if a file can still be created, the test is marked skipped.
        if (folder.getChildFile ("probe").create().wasOk())
            GTEST_SKIP() << "this system lets every folder be written";
    }

    // Can be called when nothing is locked, as TearDown and the New test do. The immutable
    // attribute is cleared only if lock set it, then the write bit is restored.
    void unlock()
    {
        if (locked)
            std::system (("chattr -i " + folder.getFullPathName().quoted()).toRawUTF8());
        locked = false;
        folder.setReadOnly (false);
    }

    // The document under test, alive for the whole test.
    TrevantDocument document;
    std::vector<int> results;   // what the file dialogs reported; outlives the test body
    juce::File folder, current, other;
    juce::String otherText;
    // True only while chattr +i is in effect on the folder.
    bool locked = false;
};

//==============================================================================
TEST_F (FileCommands, AFailedSaveKeepsTheOldFileTheFlagAndThePath)
{
    // Locking after the file exists means the old bytes are still readable, so the failed save can
    // be compared against them.
    const auto oldText = current.loadFileAsString();
    lock();

    EXPECT_FALSE (document.saveToFile (current, false));
    EXPECT_EQ (current.loadFileAsString(), oldText);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getFilePath(), current.getFullPathName());

    // A failed save under a new name must neither create that file nor adopt its path.
    EXPECT_FALSE (document.saveToFile (folder.getChildFile ("new.sng"), false));
    EXPECT_EQ (document.getFilePath(), current.getFullPathName());
    EXPECT_FALSE (folder.getChildFile ("new.sng").exists());
}

// A song file the person may not write (no write bit for them; for root, none for the owner)
// is not replaced: the save fails as in a folder that cannot be written. One they may write
// keeps its permissions.
TEST_F (FileCommands, ASaveKeepsTheFilesPermissionsAndLeavesAReadOnlyFileAlone)
{
    // Modes with the owner's write bit (0644, 0600, 0640, 0666, 0200) are expected to be rewritten
    // with the mode kept. Modes without it are expected to be refused: for example 0066 lets group
    // and others write but not the owner.
    struct Case { mode_t mode; bool written; };
    const Case cases[] = { { 0644, true }, { 0600, true }, { 0640, true }, { 0666, true }, { 0200, true },
                           { 0444, false }, { 0400, false }, { 0066, false }, { 0000, false } };

    for (auto& c : cases)
    {
        // The trace shows the mode in hex, so 0644 appears as 1a4 and 0600 as 180.
        SCOPED_TRACE (juce::String::toHexString ((int) c.mode));
        // Re-saving at the start of each case resets the content and the modified flag left by the
        // case before, while the file is still writable.
        ASSERT_TRUE (document.saveToFile (current, false));
        ASSERT_EQ (::chmod (current.getFullPathName().toRawUTF8(), c.mode), 0);
        const auto before = current.loadFileAsString();
        // A name unique to each case makes the next save change the text, so comparing against
        // before tells whether a write happened.
        document.getCurrentPattern()->setName ("Edited " + juce::String ((int) c.mode));

        // A refused save must leave the flag set and keep the path.
        EXPECT_EQ (document.saveToFile (current, false), c.written);
        EXPECT_EQ (document.isModified(), ! c.written);
        EXPECT_EQ (document.getFilePath(), current.getFullPathName());

        struct stat info {};
        ASSERT_EQ (::stat (current.getFullPathName().toRawUTF8(), &info), 0);
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file
        // type bits.
        EXPECT_EQ (info.st_mode & 07777, c.mode);
        // Restored to 0644 before reading, because modes such as 0000 or 0200 would stop a
        // non-root reader.
        ASSERT_EQ (::chmod (current.getFullPathName().toRawUTF8(), 0644), 0);
        EXPECT_EQ (current.loadFileAsString() == before, ! c.written);
        // Only current.sng and other.sng may remain in the folder.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 2);   // no temporary left
    }

    // Saved under that name from the dialog: the error a folder that cannot be written gets,
    // and the dialog stays for another name.
    ASSERT_EQ (::chmod (current.getFullPathName().toRawUTF8(), 0444), 0);
    // Mode 0 with no callback. onSave stands for the user confirming current.sng in the chooser.
    const auto before = current.loadFileAsString();
    document.showFileDialog (nullptr, 0, {});
    document.getFileChooser()->onSave (current.getFullPathName());
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return findAlert() != nullptr; }));
    EXPECT_EQ (findAlert()->getName(), "Error");
    EXPECT_EQ (findAlert()->getDescription(),
               "Error. The sequence could not be saved to " + current.getFullPathName() + ". It is still open.");
    press (*findAlert(), "OK");
    // The dialog stays open after the error so another name can be given.
    EXPECT_NE (findDialog ("File"), nullptr);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (current.loadFileAsString(), before);
    document.closeFileDialog();
    pump();
}

// buildRichSong makes a longer file first. The exact match after saving the fresh song proves the
// second write left no trailing bytes from the first.
TEST_F (FileCommands, SavingALongerSongThenAShorterOneLeavesNoTail)
{
    SongBuilder::buildRichSong (document);
    ASSERT_TRUE (document.saveToFile (current, false));
    document.resetToNewSong();
    ASSERT_TRUE (document.saveToFile (current, false));
    EXPECT_EQ (current.loadFileAsString(), SongBuilder::textOf (document));
}

// Run as root, a save keeps the owner and group of the song it replaces, so its owner can still
// write it; an ordinary user cannot give a file away and the save makes it theirs, as before.
TEST_F (FileCommands, AReplacedSongKeepsItsOwnerAndGroup)
{
    // Only root may chown a file to another user, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";

    struct Case { uid_t owner; gid_t group; };
    // Each owner and group, root or not, in every combination; root may assign any numeric id.
    const Case cases[] = { { 4321, 5432 }, { 0, 5432 }, { 4321, 0 }, { 0, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.owner) + ":" + juce::String ((int) c.group));
        ASSERT_EQ (::chown (current.getFullPathName().toRawUTF8(), c.owner, c.group), 0);
        // Reset each case so the 0644 expectation below holds whatever the previous save did.
        ASSERT_EQ (::chmod (current.getFullPathName().toRawUTF8(), 0644), 0);
        document.getCurrentPattern()->setName ("Owned by " + juce::String ((int) c.owner));

        ASSERT_TRUE (document.saveToFile (current, false));

        struct stat info {};
        ASSERT_EQ (::stat (current.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_uid, c.owner);
        EXPECT_EQ (info.st_gid, c.group);
        // 0644u is unsigned to match the type of st_mode.
        EXPECT_EQ (info.st_mode & 07777, 0644u);
        EXPECT_EQ (current.loadFileAsString(), SongBuilder::textOf (document));
    }
}

// A song path in the song folders was checked when it was taken in; a folder on it may have
// been replaced by a link since. Each write looks again: only where the song folders really
// are (links followed, theirs too) is written; a path outside them is written where it leads.
TEST (SavingIntoTheSongFolders, OnlyWhereTheyReallyAreAtTheMomentOfWriting)
{
    // This test works in the program's real data folder. Each case deletes and recreates its user
    // data folder and creates backup/Old, and the scratch tree sits under the temporary directory.
    const auto data = Platform::getProgramDataFolder();
    const auto userData = data.getChildFile (userDataFolderName);
    const auto backups = data.getChildFile (backupFolderName);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("tolvane-links-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto outside = scratch.getChildFile ("outside");
    const auto elsewhere = scratch.getChildFile ("elsewhere");

    // A folder of the song folders replaced by a link to `to` (a path under scratch, or in the
    // song folders); the user's own songs folder moved to `elsewhere` and linked back when the
    // link stands at "userdata" itself.
    struct Case
    {
        // Shown in the trace for each case.
        const char* name;
        const char* linkAt;    // relative to the program's data folder; empty: no link
        juce::File to;
        const char* target;    // relative to the program's data folder, or absolute
        // Passed as the second argument of saveToFile; such saves leave the flag and path alone.
        bool asBackup;
        // The expected result of saveToFile.
        bool written;
        juce::File landsIn;    // where the written file is to be found
    };

    // "a folder linked within" links userdata/Drums to userdata/Kept, so Groove.sng resolves
    // inside the song folders, is written, and is found in Kept. "a folder linked out" links Drums
    // to scratch/outside, so the write is refused and outside keeps "precious". With an empty
    // target, outside/Groove.sng is used directly and is written over.
    const Case cases[] = {
        { "a plain folder", "", {}, "userdata/Drums/Groove.sng", false, true, userData.getChildFile ("Drums") },
        { "a folder linked out", "userdata/Drums", outside, "userdata/Drums/Groove.sng", false, false, {} },
        { "below a folder linked out", "userdata/Drums", outside, "userdata/Drums/Deeper/Groove.sng", false, false, {} },
        { "a folder linked within", "userdata/Drums", userData.getChildFile ("Kept"), "userdata/Drums/Groove.sng", false, true,
          userData.getChildFile ("Kept") },
        { "a backup folder linked out", "backup/Old", outside, "backup/Old/20250401T093005.250Z.sng", true, false, {} },
        { "the songs folder itself linked", "userdata", elsewhere, "userdata/Drums/Groove.sng", false, true,
          elsewhere.getChildFile ("Drums") },
        { "outside the song folders", "", {}, "", false, true, outside },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh tree for every case: both "precious" files outside and the Drums, Kept and Old
        // folders.
        scratch.deleteRecursively();
        userData.deleteRecursively();
        ASSERT_TRUE (outside.getChildFile ("Deeper").createDirectory());
        ASSERT_TRUE (outside.getChildFile ("Groove.sng").replaceWithText ("precious"));
        ASSERT_TRUE (outside.getChildFile ("Deeper/Groove.sng").replaceWithText ("precious"));
        ASSERT_TRUE (userData.getChildFile ("Drums").createDirectory());
        ASSERT_TRUE (userData.getChildFile ("Kept").createDirectory());
        ASSERT_TRUE (backups.getChildFile ("Old").createDirectory());

        if (juce::String (c.linkAt).isNotEmpty())
        {
            const auto link = data.getChildFile (c.linkAt);

            // When the link stands at userdata itself, the folder is moved to elsewhere so its
            // contents survive behind the link; any other folder is deleted to make room.
            if (link == userData)
                ASSERT_TRUE (userData.moveFileTo (elsewhere));
            else
                ASSERT_TRUE (link.deleteRecursively());

            // Creates a link at `link` pointing to `to`, replacing anything already there.
            ASSERT_TRUE (c.to.createSymbolicLink (link, true));
        }

        // An empty target means a file outside the song folders, taken as it stands.
        const auto target = juce::String (c.target).isEmpty() ? outside.getChildFile ("Groove.sng")
                                                               : data.getChildFile (c.target);
        TrevantDocument document;
        document.getCurrentPattern()->setName ("Linked");

        EXPECT_EQ (document.saveToFile (target, c.asBackup), c.written);
        // A backup save never clears the modified flag, and neither does a refused save.
        EXPECT_EQ (document.isModified(), c.asBackup || ! c.written);
        // A new document has no path; only a written save that is not a backup gives it one.
        EXPECT_EQ (document.getFilePath(), c.written && ! c.asBackup ? target.getFullPathName() : juce::String());

        if (c.written)
            EXPECT_EQ (c.landsIn.getChildFile (target.getFileName()).loadFileAsString(), SongBuilder::textOf (document));
        else
            for (const auto& file : outside.findChildFiles (juce::File::findFiles, true, "*"))
                EXPECT_TRUE (file.loadFileAsString() == "precious") << file.getFullPathName();   // nor a temporary

        // deleteFile removes the link itself, not the folder it points to.
        if (juce::String (c.linkAt).isNotEmpty())
            data.getChildFile (c.linkAt).deleteFile();

        // Moves the real songs folder back so the next case starts from it and the program's data
        // folder ends as it began.
        if (elsewhere.isDirectory())
            ASSERT_TRUE (elsewhere.moveFileTo (userData));
    }

    // Removes what the test added outside its own user data folder.
    scratch.deleteRecursively();
    backups.getChildFile ("Old").deleteRecursively();
}

//==============================================================================
TEST_F (FileCommands, TheFileDialogLendsTheChooserAndReportsHowItClosed)
{
    // A component with this name is put on the desktop, and its child is passed as the dialog's
    // parent.
    juce::Component mainComponent ("TrevantMainComponent");
    juce::Component child;
    mainComponent.addAndMakeVisible (child);
    mainComponent.setSize (900, 600);
    mainComponent.addToDesktop (0);

    // Taken once: the checks below show the same chooser object is reused by every dialog the
    // document opens.
    auto* chooser = document.getFileChooser();

    // The chooser shows the songs of the user's folders: the song lives there.
    const auto inUserData = Platform::getProgramDataFolder().getChildFile ("userdata/current.sng");
    ASSERT_TRUE (document.saveToFile (inUserData, false));

    // The callback appends each reported result, so results records how every dialog closed, in
    // order.
    document.showFileDialog (&child, CategorizedFileChooserSaver::saveOrDiscard, [&] (int r) { results.push_back (r); });
    auto* dialog = findDialog ("File");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getContentComponent(), chooser);
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff1f1f1f));
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (chooser->getMode(), CategorizedFileChooserSaver::saveOrDiscard);
    EXPECT_EQ (chooser->getSelectedFile(), inUserData);
    // The name field shows the selected file's name without its extension.
    EXPECT_EQ (chooser->getNameFieldText(), "current");

    // "Discard": the song is given up on purpose.
    chooser->onClose();
    // onClose in saveOrDiscard mode reports discarded.
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! results.empty(); }));
    EXPECT_EQ (results, (std::vector<int> { FileDialogResult::discarded }));
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("File") == nullptr; }));
    EXPECT_NE (chooser, nullptr);   // the chooser outlives its dialog
    // The chooser is detached from the closed dialog rather than destroyed with it.
    EXPECT_EQ (chooser->getParentComponent(), nullptr);

    // Closed by the document: 0. A song without a file selects "Unnamed".
    document.resetToNewSong();
    // loadOrSave mode, opened on a song that has never been saved.
    document.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, [&] (int r) { results.push_back (r); });
    EXPECT_EQ (chooser->getNameFieldText(), unnamedSongName);
    document.closeFileDialog();
    // closeFileDialog without an argument reports closed to the callback.
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return results.size() == 2; }));
    EXPECT_EQ (results.back(), FileDialogResult::closed);

    // Nothing open: closing does nothing.
    document.closeFileDialog (FileDialogResult::saved);
    pump();
    // No second callback fired, so results still holds two entries.
    EXPECT_EQ (results.size(), 2u);
    // inUserData lies outside the fixture's folder, so it is removed here.
    mainComponent.removeFromDesktop();
    inUserData.deleteFile();
}

TEST_F (FileCommands, TheSettingDialogShowsTheSettingsPages)
{
    // configClicked opens a modal dialog titled "Setting" holding a SettingView.
    document.configClicked (nullptr);
    auto* dialog = findDialog ("Setting");
    ASSERT_NE (dialog, nullptr);
    EXPECT_NE (dynamic_cast<SettingView*> (dialog->getContentComponent()), nullptr);
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff1f1f1f));
    // Unlike the File dialog, the Setting dialog is fixed in size.
    EXPECT_FALSE (dialog->isResizable());
    dialog->exitModalState (0);
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("Setting") == nullptr; }));
}

TEST_F (FileCommands, TheDocumentGoesWithItsDialogsOpen)
{
    // Held on the heap so it can be destroyed while both its dialogs are open; one pump afterwards
    // must leave neither on the desktop.
    auto temporary = std::make_unique<TrevantDocument>();
    temporary->showFileDialog (nullptr, 0, {});
    temporary->configClicked (nullptr);
    ASSERT_NE (findDialog ("File"), nullptr);
    temporary.reset();
    pump();
    EXPECT_EQ (findDialog ("File"), nullptr);
    EXPECT_EQ (findDialog ("Setting"), nullptr);
}

//==============================================================================
TEST_F (FileCommands, SaveAsAsksBeforeOverwritingAnotherExistingFile)
{
    // Each call opens the file dialog with a callback that appends to results.
    auto open = [&] { document.showFileDialog (nullptr, 0, [&] (int r) { results.push_back (r); }); };

    // Cancel: nothing written, the dialog closes.
    open();
    // other.sng exists and is not the document's file, so the overwrite question must come first.
    document.saveSongFileAs (other.getFullPathName());
    answer (overwriteQuestion, "Cancel");
    // Cancel writes nothing, and the dialog closes with the closed result.
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return results.size() == 1; }));
    EXPECT_EQ (results.back(), FileDialogResult::closed);
    EXPECT_EQ (other.loadFileAsString(), otherText);
    EXPECT_TRUE (document.isModified());

    // OK: written, the file becomes the document's.
    open();
    document.saveSongFileAs (other.getFullPathName());
    answer (overwriteQuestion, "OK");
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return results.size() == 2; }));
    // OK writes the file, adopts its path, clears the flag and closes the dialog with saved.
    EXPECT_EQ (results.back(), FileDialogResult::saved);
    EXPECT_EQ (other.loadFileAsString(), SongBuilder::textOf (document));
    EXPECT_EQ (document.getFilePath(), other.getFullPathName());
    EXPECT_FALSE (document.isModified());

    // A name that differs in letter case only is another file.
    const auto upper = folder.getChildFile ("OTHER.sng");
    // OTHER.sng is given content "x" so Cancel can be seen to leave it untouched.
    upper.replaceWithText ("x");
    document.saveSongFileAs (upper.getFullPathName());
    answer (overwriteQuestion, "Cancel");
    EXPECT_EQ (upper.loadFileAsString(), "x");

    // Its own file, or a new one: no question.
    document.saveSongFileAs (other.getFullPathName());
    document.saveSongFileAs (folder.getChildFile ("new.sng").getFullPathName());
    pump();
    // No alert came up for either save.
    EXPECT_EQ (findAlert(), nullptr);
    EXPECT_EQ (document.getFilePath(), folder.getChildFile ("new.sng").getFullPathName());
}

TEST_F (FileCommands, ASaveAsThatFailsSaysSoAndKeepsTheDialogOpen)
{
    // The dialog is opened before locking, so only the save itself fails.
    document.showFileDialog (nullptr, 0, [&] (int r) { results.push_back (r); });
    const auto target = folder.getChildFile ("new.sng");
    lock();

    document.saveSongFileAs (target.getFullPathName());
    // The error must name the target file, not the document's current file.
    expectError (target);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getFilePath(), current.getFullPathName());
    EXPECT_NE (findDialog ("File"), nullptr);
    // No result was reported, because the dialog never closed.
    EXPECT_TRUE (results.empty());
}

//==============================================================================
TEST_F (FileCommands, OpeningAnUnchangedSongLoadsAtOnceAndClosesTheDialog)
{
    // Saving first leaves the document unchanged, so opening another song asks nothing.
    ASSERT_TRUE (document.saveToFile (current, false));
    document.showFileDialog (nullptr, 0, [&] (int r) { results.push_back (r); });

    document.loadSongFile (other.getFullPathName());
    // The hold word is already 1 right after the request, and the load follows asynchronously.
    EXPECT_EQ (document.holdWord.load(), 1);
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return holdsOther(); }));
    // Once the load has run, the hold word is back to 0.
    EXPECT_EQ (document.holdWord.load(), 0);
    EXPECT_EQ (document.getFilePath(), other.getFullPathName());
    EXPECT_FALSE (document.isModified());
    // The dialog closes with the closed result after the load.
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return results == std::vector<int> { FileDialogResult::closed }; }));
}

TEST_F (FileCommands, OpeningAChangedSongAsksFirst)
{
    // withPath saves the reset song to current.sng before editing. savesCurrent expects the edit
    // to reach current.sng, and loads expects other.sng to replace the song.
    struct Case
    {
        const char* button;
        bool withPath;
        bool savesCurrent;
        bool loads;
    };

    const Case cases[] = {
        { "Cancel", true, false, false },
        { "No", true, false, true },
        { "Yes", true, true, true },
        { "Yes", false, false, false },   // no file yet: the dialog stays to name one
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + (c.withPath ? " with a file" : " without a file"));
        // Every case starts from a fresh song, changed after the optional save so the save
        // question comes up.
        document.resetToNewSong();
        if (c.withPath)
            ASSERT_TRUE (document.saveToFile (current, false));
        document.getCurrentPattern()->setName ("Edited");
        pump();
        // current.sng may already hold "Edited" from an earlier case. After the "Yes" with a file
        // case it does, so the last case expects "Edited" even though it saves nothing.
        const auto savedBefore = current.loadFileAsString();

        document.showFileDialog (nullptr, 0, {});
        // Sets the chooser's selection to other.sng, as a user picking it would, before the open
        // is requested.
        document.getFileChooser()->selectFile (other);
        document.loadSongFile (other.getFullPathName());
        answer (saveQuestion, c.button);
        // Gives the load time to run, or the dialog time to stay, before checking.
        pump (250);
        // A load comes when the engine holds, later on a loaded machine.
        TestWindow::pumpUntil ([&] { return holdsOther() == c.loads && (findDialog ("File") != nullptr) == ! c.loads; });

        EXPECT_EQ (holdsOther(), c.loads);
        // The edit is on disk exactly when this case saved it or an earlier case already had.
        EXPECT_EQ (current.loadFileAsString().contains ("name=\"Edited\""), c.savesCurrent || savedBefore.contains ("Edited"));
        EXPECT_EQ (findDialog ("File") != nullptr, ! c.loads);

        // "Yes" on a song without a file leaves the dialog open with "Unnamed" in the name field.
        if (! c.withPath && juce::String (c.button) == "Yes")
            EXPECT_EQ (document.getFileChooser()->getNameFieldText(), unnamedSongName);

        document.closeFileDialog();
        pump();
    }
}

// A host's project naming a file outside the song folders, marked modified: neither New nor
// opening another song, answered Yes, writes to that file; the song counts as never saved.
TEST_F (FileCommands, YesAfterARestoreNamingAFileOutsideTheSongFoldersWritesNothingThere)
{
    // A file outside the song folders whose content must survive both rounds.
    const auto victim = folder.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("precious"));

    for (const bool opensAnother : { false, true })
    {
        SCOPED_TRACE (opensAnother ? "open" : "new");
        // The restored state is built in the order the test writes it: the file path, the modified
        // flag, then the song text.
        juce::MemoryOutputStream chunk;
        chunk.writeString (victim.getFullPathName());
        chunk.writeBool (true);
        chunk << SongBuilder::textOf (document);
        // The stream reads the chunk's memory in place, so chunk must outlive it; both end with
        // this round.
        juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
        ASSERT_TRUE (document.readPluginState (in));
        pump();
        ASSERT_TRUE (document.isModified());
        // Though the restored state names victim.txt, the document is expected to keep no path.
        EXPECT_TRUE (document.getFilePath().isEmpty());

        // The first round goes through New, the second through opening another song.
        if (opensAnother)
        {
            document.showFileDialog (nullptr, 0, {});
            document.loadSongFile (other.getFullPathName());
        }
        else
        {
            document.newFile (nullptr);
        }

        // With no path, "Yes" cannot save straight away.
        answer (saveQuestion, "Yes");
        pump (250);

        // The song is named in the dialog first, as any song without a file.
        EXPECT_NE (findDialog ("File"), nullptr);
        // Nothing was written to victim.txt on either route.
        EXPECT_EQ (victim.loadFileAsString(), "precious");
        EXPECT_TRUE (document.isModified());
        document.closeFileDialog();
        pump();
    }
}

TEST_F (FileCommands, YesWhoseSaveFailsOpensNothing)
{
    // The dialog is opened before locking, so only the save triggered by "Yes" fails.
    document.showFileDialog (nullptr, 0, {});
    lock();

    document.loadSongFile (other.getFullPathName());
    answer (saveQuestion, "Yes");
    // The error names current.sng, the file the failed save targeted.
    expectError (current);
    pump (250);

    // After the failed save, the song is neither replaced nor unmarked, and the engine hold is
    // released.
    EXPECT_FALSE (holdsOther());
    EXPECT_EQ (document.getCurrentPattern()->getName(), "Edited");
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.holdWord.load(), 0);
}

TEST_F (FileCommands, NewAsksFirstAndNeverDropsAnUnsavedSongUnasked)
{
    struct Case
    {
        // failingSave locks the folder after the edit, so the save answered "Yes" fails.
        const char* button;
        bool withPath;
        bool failingSave;
        int dialogResult;   // -1: no dialog expected
        bool startsNew;
    };

    // A song with a file is saved in place by "Yes". A song without a file opens the dialog in
    // saveOrDiscard mode, where discarding or saving starts the new song and closing keeps the old
    // one.
    const Case cases[] = {
        { "Cancel", true, false, -1, false },
        { "No", true, false, -1, true },
        { "Yes", true, false, -1, true },
        { "Yes", true, true, -1, false },
        { "Yes", false, false, FileDialogResult::discarded, true },
        { "Yes", false, false, FileDialogResult::closed, false },
        { "Yes", false, false, FileDialogResult::saved, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + (c.withPath ? " with a file" : " without a file")
                      + (c.failingSave ? ", save fails" : "") + ", dialog " + juce::String (c.dialogResult));
        // A previous case may have left the folder locked.
        unlock();
        document.resetToNewSong();
        if (c.withPath)
            ASSERT_TRUE (document.saveToFile (current, false));
        // Adding a pattern makes isNewSong false until a new song really replaces this one.
        document.addNewPattern()->setName ("Edited");
        pump();
        if (c.failingSave)
            lock();

        // No parent is given for the question.
        document.newFile (nullptr);
        answer (saveQuestion, c.button);

        if (c.failingSave)
            expectError (current);

        if (c.dialogResult >= 0)
        {
            ASSERT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("File") != nullptr; }));
            EXPECT_EQ (document.getFileChooser()->getMode(), CategorizedFileChooserSaver::saveOrDiscard);

            // The three ways the dialog can end: discard, save under named.sng, or close without
            // either.
            if (c.dialogResult == FileDialogResult::discarded)
                document.getFileChooser()->onClose();
            else if (c.dialogResult == FileDialogResult::saved)
                document.getFileChooser()->onSave (folder.getChildFile ("named.sng").getFullPathName());
            else
                document.closeFileDialog();
        }

        // Gives the replacement time to run, or time to fail to run, before waiting on the exact
        // state.
        pump (250);
        // A new song comes when the engine holds, later on a loaded machine.
        TestWindow::pumpUntil ([&] { return isNewSong() == c.startsNew && document.holdWord.load() == 0; });
        // Whatever happened, the engine hold must not be left set.
        EXPECT_EQ (isNewSong(), c.startsNew);
        EXPECT_EQ (document.holdWord.load(), 0);

        if (c.startsNew)
        {
            EXPECT_TRUE (document.getFilePath().isEmpty());
            EXPECT_FALSE (document.isModified());
        }
        else
        {
            EXPECT_TRUE (document.isModified());
        }
    }
}

TEST_F (FileCommands, NewOnAnUnchangedSongStartsAtOnce)
{
    // Two saves around the added pattern leave the document unmodified with two patterns, so
    // isNewSong is false until New has run.
    ASSERT_TRUE (document.saveToFile (current, false));
    document.addNewPattern();
    ASSERT_TRUE (document.saveToFile (current, false));
    RecordingDocListener listener (document);

    document.newFile (nullptr);
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isNewSong(); }));
    EXPECT_EQ (findAlert(), nullptr);
    // Listeners get exactly one notification carrying DocInfoFlag::all.
    EXPECT_EQ (std::count (listener.calls.begin(), listener.calls.end(), (int) DocInfoFlag::all), 1);
    // The new song starts with an empty undo history.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

//==============================================================================
// The replacement waits for the engine to hold: a block that began after the hold was set has
// sent the note-offs of what sounded, and no waiting event is left pointing at an old track.
TEST_F (FileCommands, ReplacingTheSongWhileTheEngineRunsWaitsForItsAcknowledgement)
{
    FakeMidiOutput output;
    // Sets up a single long note on key 60 at step 0, played through the fake output.
    auto track = document.getCurrentPattern()->getTracks().front();
    track->clearSteps (0, -1);
    NoteData longNote;
    longNote.velocity = 0.5f;
    longNote.durationTick = 960 * 6;
    track->setNote (0, 60, longNote, false);
    track->setMidiOutput ("out", &output);
    // Kept only to compare against the owner of waiting events after the load; it is never
    // dereferenced.
    const Track* oldTrack = track.get();
    track.reset();

    // Blocks of 480 samples at 48 kHz, at 120 bpm, with the document running on its own clock.
    document.prepareToPlay (48000.0, 480);
    document.bpm.store (120.0);
    document.playing.store (runningOnOwnClock);

    // Shared between the test thread and the engine thread, so all are atomics.
    std::atomic<bool> stop { false };
    std::atomic<int> noteOns { 0 }, noteOffs { 0 };
    std::atomic<bool> oldTrackQueuedAfterLoad { false };
    std::atomic<bool> loaded { false };

    // Stands in for the audio thread: it processes blocks in a loop, counts key 60 note-ons and
    // note-offs, and after the load checks whether any waiting event still belongs to the old
    // track.
    std::thread engine ([&]
    {
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer input;
        MidiOutputPairs pairs;
        pairs.reserve (256);

        while (! stop.load())
        {
            pairs.clear();
            // Read before the block, so only blocks that began after the load are checked.
            const bool afterLoad = loaded.load();
            document.processBlock (audio, input, pairs);
            // Each block covers 480 / 48000 = 0.01 s, and at 120 bpm that is 120 × 0.01 / 60 =
            // 0.02 beats.
            document.advancePosition (120.0 * (480 / 48000.0) / 60.0);   // as the clock thread does

            for (auto& [out, buffer] : pairs)
                for (const auto metadata : buffer)
                    if (metadata.getMessage().getNoteNumber() == 60)
                        (metadata.getMessage().isNoteOn() ? noteOns : noteOffs)++;

            if (afterLoad)
            {
                // The waiting events are read under the model lock, the same lock the document's
                // state is guarded by here.
                const juce::ScopedLock lock (document.modelLock);
                for (auto& event : document.reservedEvents)
                    if (event.owner == oldTrack)
                        oldTrackQueuedAfterLoad = true;
            }

            // About 2 ms between blocks leaves the message thread time to run.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Waits until the note has started sounding, so the load replaces a song mid-note.
    const bool sounding = TestWindow::pumpUntil ([&] { return noteOns.load() == 1; });
    // Saving leaves the document unchanged, so the load asks nothing.
    EXPECT_TRUE (document.saveToFile (current, false));

    // Only log text written after this offset is examined.
    const auto logBefore = SharedLog::getLogFile().loadFileAsString().length();
    document.loadSongFile (other.getFullPathName());
    // Waiting is only attempted if the note started.
    const bool replaced = sounding && TestWindow::pumpUntil ([&] { return holdsOther(); });
    // Set only after the replacement is seen; the engine then runs about 100 ms longer to expose
    // any leftover event.
    loaded = true;
    pump (100);
    // The thread is stopped and joined before any ASSERT can return, since destroying a joinable
    // std::thread terminates the program and the thread uses locals.
    stop = true;
    engine.join();

    ASSERT_TRUE (sounding);
    ASSERT_TRUE (replaced);
    // Exactly one note-on and one note-off means the sounding note was ended once and not
    // restarted.
    EXPECT_EQ (noteOns.load(), 1);
    EXPECT_EQ (noteOffs.load(), 1);
    EXPECT_FALSE (oldTrackQueuedAfterLoad.load());
    // The low byte of the hold word must be zero once all this is done.
    EXPECT_EQ (document.holdWord.load() & 0xff, 0);
    // A running engine acknowledges in time, so no time-out is logged.
    EXPECT_FALSE (SharedLog::getLogFile().loadFileAsString().substring (logBefore).contains ("Waiter timeout"));
}

// An engine that ran once but runs no more never acknowledges: the replacement runs after the
// time-out, logs it, purges the waiting events and leaves their note-offs for the next block.
TEST_F (FileCommands, ASilentEngineTimesOutAndTheWaitingEventsArePurged)
{
    // One block marks the engine as started; no block runs after it, so no acknowledgement ever
    // comes.
    FakeMidiOutput output;
    auto* track = document.getCurrentPattern()->getTracks().front().get();
    juce::AudioBuffer<float> audio;
    MidiOutputPairs pairs;
    document.prepareToPlay (48000.0, 480);
    document.processBlock (audio, {}, pairs);   // the engine has run

    {
        // Two waiting events on channel 3, keys 64 and 65, for the current track; the last checks
        // show only key 64 yields a note-off.
        const juce::ScopedLock lock (document.modelLock);
        document.reservedEvents.pushBack ({ false, 3, 64, 0.0f, 10.0, track, &output });
        document.reservedEvents.pushBack ({ true, 3, 65, 0.5f, 10.0, track, &output });
    }

    const auto logBefore = SharedLog::getLogFile().loadFileAsString().length();
    const auto start = juce::Time::getMillisecondCounter();
    // Half a second in, the replacement has not happened yet.
    document.createNewSongWhenIdle();
    pump (500);
    // SetUp gave the document a path, so an empty path shows the new song has arrived.
    EXPECT_FALSE (isNewSong() && document.getFilePath().isEmpty());
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return document.getFilePath().isEmpty(); }));
    // The replacement came at least a second after the request.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1000u);

    // The time-out purged the waiting events and released the hold.
    EXPECT_TRUE (document.reservedEvents.empty());
    EXPECT_EQ (document.holdWord.load(), 0);
    EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().substring (logBefore).contains ("Warning : Waiter timeout : ,"));

    pairs.clear();
    // The next block sends exactly one message: the note-off for key 64 on channel 3.
    document.processBlock (audio, {}, pairs);
    ASSERT_EQ (pairs.size(), 1u);
    ASSERT_EQ (pairs[0].second.getNumEvents(), 1);
    const auto message = (*pairs[0].second.begin()).getMessage();
    EXPECT_TRUE (message.isNoteOff());
    EXPECT_EQ (message.getNoteNumber(), 64);
    EXPECT_EQ (message.getChannel(), 3);
}

TEST_F (FileCommands, BeforeAnyEngineBlockTheReplacementRunsAtTheNextCheck)
{
    // The engine has never run, so it counts as held and the load need not wait.
    ASSERT_FALSE (document.engineStarted.load());
    ASSERT_TRUE (document.isEngineHeld());
    const auto logBefore = SharedLog::getLogFile().loadFileAsString().length();

    // The replacement is expected at the next check, with no time-out logged.
    document.loadSongWhenIdle (other.getFullPathName());
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return holdsOther(); }));
    EXPECT_FALSE (SharedLog::getLogFile().loadFileAsString().substring (logBefore).contains ("Waiter timeout"));
}

TEST_F (FileCommands, TheHoldWordTellsWhetherTheEngineHolds)
{
    juce::AudioBuffer<float> audio;
    MidiOutputPairs pairs;
    // One block first, so the engine has run.
    document.processBlock (audio, {}, pairs);

    // Storing 1 makes isEngineHeld false; the next block is expected to turn the word into 0x101,
    // and then the engine counts as held.
    document.holdWord.store (1);
    EXPECT_FALSE (document.isEngineHeld());
    document.processBlock (audio, {}, pairs);
    EXPECT_EQ (document.holdWord.load(), 0x101);
    EXPECT_TRUE (document.isEngineHeld());
    // Restored to 0 before the fixture ends.
    document.holdWord.store (0);
}
}
