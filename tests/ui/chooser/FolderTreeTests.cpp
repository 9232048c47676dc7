/*
 * Drives the chooser's folder tree in a real window through keys, right-click menus and the
 * questions those menus open, then checks the folders on disk, the tree's items, the chooser's
 * current folder and rows, and the moves reported through onMoved. The fixture builds a
 * CategorizedFileChooserSaver on its own document, shows it in a TestWindow, gives the tree the
 * keys and opens the first root item. Tests find items by full path through findItemForFolder and
 * pick menu entries by number through chooseForItem. Because questions answer through callbacks,
 * tests pump the message loop until the expected folder or selection appears.
 */
#include "ChooserFixture.h"

#include "SlowRightClick.h"
#include "plugin/ScreenUser.h"
#include "support/NotUtf8.h"

#include <fstream>

using namespace DesktopHelpers;

namespace
{
// Each test gets a fresh document, chooser and window, with a song kick2 already in Beats/Old.
class FolderTree : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        // The song is made before the chooser so the tree it builds already holds Old under Beats;
        // later renames expect kick2 to follow along.
        song ("kick2", beats.getChildFile ("Old"));
        chooser = std::make_unique<CategorizedFileChooserSaver> (&document);
        // Every reported move is kept as a (from, to) pair, so rename tests can expect exactly one
        // pair when a rename succeeds and none when it is refused.
        chooser->onMoved = [this] (const juce::File& from, const juce::File& to) { moves.push_back ({ from, to }); };
        window = std::make_unique<TestWindow> (*chooser);
        window->focus (tree());   // menus and questions need the program in front
        // Opening User Data gives its sub-folders rows to click; chooseForItem opens only a
        // target's ancestors, never the target itself.
        userDataItem()->setOpen (true);
        TestWindow::pump (30);
    }

    void TearDown() override
    {
        // The window was built on a reference to the chooser, so it is destroyed first and never
        // outlives the chooser.
        window.reset();
        chooser.reset();
        ChooserFixture::TearDown();
    }

    DirectoryView& view() { return chooser->getDirectoryView(); }
    juce::TreeView& tree() { return view().getTree(); }
    // The root's first sub-item is taken to be User Data; the backup test shows the root order as
    // User Data, then Backup(Readonly).
    FileTreeViewItem* userDataItem() { return static_cast<FileTreeViewItem*> (view().getRoot().getSubItem (0)); }
    // The search starts at the root and gives null when no item has that path, as after a folder
    // is removed.
    FileTreeViewItem* item (const juce::File& folder) { return view().findItemForFolder (folder.getFullPathName(), &view().getRoot()); }

    // The item's menu, its n-th entry chosen.
    bool chooseForItem (FileTreeViewItem& target, int entry)
    {
        // A row inside a closed parent has no place on screen to click, so every ancestor is
        // opened first.
        for (auto* open = target.getParentItem(); open != nullptr; open = open->getParentItem())
            open->setOpen (true);
        TestWindow::pump (30);
        // The item's own row: its position takes in the rows of its open sub-items.
        return rightClickAndChoose (tree(), target.getItemPosition (true).withHeight (target.getItemHeight()).getCentre(),
                                    entry);
    }

    // Declared before the chooser, which holds its address, so it is built before the chooser and
    // destroyed after it.
    TrevantDocument document;
    std::unique_ptr<CategorizedFileChooserSaver> chooser;
    std::unique_ptr<TestWindow> window;
    std::vector<std::pair<juce::File, juce::File>> moves;
};

//==============================================================================
TEST_F (FolderTree, TheBackupFolderShowsAfterFiveSmallBsTypedInTheTree)
{
    // Typed letters only count while the tree has the keys.
    ASSERT_TRUE (window->focus (tree()));
    const auto backup = SongFolders::getBackupRoot();
    // The folder is deleted first, so the test shows that revealing the backup creates it.
    backup.deleteRecursively();

    // Other keys between the small b's neither count nor reset the count: four b's, then x,
    // shift-B and Down leave the backup hidden, and a fifth small b reveals it.
    for (int i = 0; i < 4; ++i)
        window->key (juce::KeyPress ('b', {}, 'b'));
    window->key (juce::KeyPress ('x', {}, 'x'));
    window->key (juce::KeyPress ('B', juce::ModifierKeys::shiftModifier, 'B'));
    window->key (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_FALSE (view().isBackupRevealed());

    window->key (juce::KeyPress ('b', {}, 'b'));
    ASSERT_TRUE (view().isBackupRevealed());
    EXPECT_TRUE (backup.isDirectory());
    EXPECT_EQ (shownNames (view().getRoot()), juce::StringArray ({ "User Data", "Backup(Readonly)" }));

    // A sixth b adds no second backup item, so the root keeps its two items.
    window->key (juce::KeyPress ('b', {}, 'b'));
    EXPECT_EQ (view().getRoot().getNumSubItems(), 2);

    // A song in the backup folder: shown and loadable, not saved into, renamed or deleted.
    const auto old = song ("yesterday", backup);
    juce::StringArray loaded;
    chooser->onLoad = [&loaded] (const juce::String& path) { loaded.add (path); };
    ASSERT_TRUE (view().selectFolder (backup.getFullPathName()));
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "yesterday" }));

    chooser->selectRowByTitle ("yesterday");
    TestWindow::pump (30);
    // A backup song can be selected and loaded, but Save stays disabled while it is selected.
    EXPECT_FALSE (chooser->getSaveButton().isEnabled());
    ASSERT_TRUE (clickButton (chooser->getLoadButton()));
    EXPECT_EQ (loaded, juce::StringArray ({ old.getFullPathName() }));

    rightClick (chooser->getTable(), chooser->getTable().getRowPosition (0, true).getCentre());
    // No menu opens on the backup song's row within 300 ms.
    EXPECT_EQ (findMenu (300), nullptr);

    // Both calls go to the chooser directly, bypassing any menu, and the file still stays where it
    // was under its old name.
    chooser->deleteFile (old.getFullPathName());
    chooser->renameFile (old.getFullPathName(), "today");
    EXPECT_TRUE (old.existsAsFile());
}

TEST_F (FolderTree, MenusOfferWhatEachFolderAllows)
{
    // The backup root, and a 2024 folder inside it, are added to the tree by hand instead of
    // through the key sequence.
    view().getRoot().addSubItem (new FileTreeViewItem (SongFolders::getBackupRoot().getFullPathName(), chooser.get(),
                                                       "Backup(Readonly)", true));
    SongFolders::getBackupRoot().getChildFile ("2024").createDirectory();
    auto* backupItem = static_cast<FileTreeViewItem*> (view().getRoot().getSubItem (1));
    backupItem->addSubItem (new FileTreeViewItem (SongFolders::getBackupRoot().getChildFile ("2024").getFullPathName(),
                                                  chooser.get(), {}, true));

    // User Data itself offers only new folders, folders below it can also be removed or renamed,
    // and both backup items offer nothing.
    EXPECT_EQ (userDataItem()->getMenuEntries(), juce::StringArray ({ "Add directory" }));
    EXPECT_EQ (item (beats)->getMenuEntries(), juce::StringArray ({ "Add directory", "Remove directory", "Rename" }));
    EXPECT_EQ (item (beats.getChildFile ("Old"))->getMenuEntries(),
               juce::StringArray ({ "Add directory", "Remove directory", "Rename" }));
    EXPECT_TRUE (backupItem->getMenuEntries().isEmpty());
    EXPECT_TRUE (static_cast<FileTreeViewItem*> (backupItem->getSubItem (0))->getMenuEntries().isEmpty());

    // A folder named with a dot shows the part before it.
    EXPECT_EQ (item (userData.getChildFile ("a.b"))->getShownName(), "a");
}

// A folder's menu opens as the right button goes down and stays open however long the button is
// held: its release where it was pressed picks nothing. (A menu takes a release more than 250 ms
// after it opened as a pick, of the entry under the pointer: it opened with "Add directory" there.)
TEST_F (FolderTree, AFolderMenuStaysOpenThroughASlowRightClick)
{
    ScreenUser person;
    // The press and release go through the X server via ScreenUser, so without it the test stops
    // here.
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    SlowRightClick click { person };
    // The click lands on the centre of User Data's own row, turned into screen coordinates for the
    // X server.
    juce::Component::SafePointer<juce::Component> menu =
        click.press (tree().localPointToGlobal (userDataItem()->getItemPosition (true).withHeight (userDataItem()->getItemHeight()).getCentre()));
    ASSERT_NE (menu, nullptr) << "no menu while the button is down";

    click.release();
    // The SafePointer turns null once the menu is deleted, so a non-null pointer means the release
    // left the menu standing.
    ASSERT_NE (menu, nullptr) << "the release closed the menu";
    EXPECT_TRUE (menu->isVisible());
    EXPECT_EQ (TestWindow::findOnDesktop<juce::AlertWindow> (0), nullptr) << "the release picked an entry";

    // Escape goes to the menu's own window; the wait lasts until the menu is deleted, so it cannot
    // linger into later tests.
    menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (TestWindow::pumpUntil ([&menu] { return menu == nullptr; }));
}

TEST_F (FolderTree, AddDirectoryThroughTheMenu)
{
    // Entry 1 of User Data's menu is Add directory.
    ASSERT_TRUE (chooseForItem (*userDataItem(), 1));
    ASSERT_TRUE (answer ("Add directory", "New Directory", "OK"));

    // The answer comes through the question's callback, the folder's selection after it.
    const auto added = userData.getChildFile ("New Directory");
    // The wait's result is not checked; the expectations that follow report whether the folder was
    // made and selected.
    TestWindow::pumpUntil ([&] { return chooser->getCurrentFolder() == added.getFullPathName(); });
    EXPECT_TRUE (added.isDirectory());
    ASSERT_NE (item (added), nullptr);
    EXPECT_TRUE (item (added)->isSelected());
    EXPECT_EQ (chooser->getCurrentFolder(), added.getFullPathName());

    // The same name again adds nothing.
    ASSERT_TRUE (chooseForItem (*userDataItem(), 1));
    ASSERT_TRUE (answer ("Add directory", "New Directory", "OK"));
    // The first and last positions of the name in the joined shown names agree only when the name
    // appears once.
    EXPECT_EQ (shownNames (*userDataItem()).joinIntoString ("|").indexOf ("New Directory"),
               shownNames (*userDataItem()).joinIntoString ("|").lastIndexOf ("New Directory"));

    // Names that leave the folder are refused.
    for (auto name : { "../escaped", "/tmp/tolvane-escaped", "~/escaped", "..", "a/b" })
    {
        SCOPED_TRACE (name);
        // Called directly, with no question, so each refusal leaves a message to take; the names
        // reach outside User Data, are absolute, or hold a separator.
        userDataItem()->addDirectoryNamed (name);
        EXPECT_TRUE (takeMessage().startsWith ("Add directory: "));
    }

    // Nothing was created beside User Data or under /tmp.
    EXPECT_FALSE (userData.getParentDirectory().getChildFile ("escaped").exists());
    EXPECT_FALSE (juce::File ("/tmp/tolvane-escaped").exists());
}

// The folder questions with a field take the keyboard when they open; Return answers OK.
TEST_F (FolderTree, TheNameQuestionsTakeTheKeys)
{
    struct Case
    {
        const char* title;
        int entry;
        const char* typed;
        const char* madeFolder;
        const char* goneFolder;
    };

    // Entry 1 adds Loops under Beats, and entry 3 renames Beats to Grooves. The add must come
    // first, since after the rename there is no item for beats left.
    const Case cases[] = {
        { "Add directory", 1, "Loops", "Beats/Loops", nullptr },
        { "Rename", 3, "Grooves", "Grooves", "Beats" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        ASSERT_TRUE (chooseForItem (*item (beats), c.entry));
        auto* question = focusedQuestion (c.title);
        ASSERT_NE (question, nullptr);
        auto* field = question->getTextEditor ("Directory name");
        ASSERT_NE (field, nullptr);
        // With false, only the editor itself counts as focused, not a child of it.
        EXPECT_TRUE (field->hasKeyboardFocus (false));

        ASSERT_TRUE (typeAndReturn (*question, c.typed));
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return userData.getChildFile (c.madeFolder).isDirectory(); }));
        if (c.goneFolder != nullptr)
            EXPECT_FALSE (userData.getChildFile (c.goneFolder).exists());
    }
}

TEST_F (FolderTree, RemoveDirectoryThroughTheMenuSelectsTheParent)
{
    auto* old = item (beats.getChildFile ("Old"));
    ASSERT_NE (old, nullptr);
    ASSERT_TRUE (view().selectFolder (old->getFolderPath()));

    // A link inside to a song outside: the link goes, the song stays.
    const auto outside = juce::File::createTempFile ("outside.sng");
    outside.replaceWithText (songText);
    // symlink returns 0 once the link is made.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          beats.getChildFile ("Old/outside.sng").getFullPathName().toRawUTF8()), 0);

    // Names that are no UTF-8 inside go with it: files, and a folder with such a file in it.
    const auto inside = beats.getChildFile ("Old").getFullPathName().toStdString() + "/";
    for (const auto& name : NotUtf8::names())
    {
        // Paths are built as std::string so the names' bytes reach the file system untouched.
        ASSERT_TRUE (std::ofstream (inside + name.bytes + ".sng") << songText) << name.family;
        ASSERT_EQ (::mkdir ((inside + name.bytes + " folder").c_str(), 0700), 0) << name.family;
        ASSERT_TRUE (std::ofstream (inside + name.bytes + " folder/" + name.bytes) << songText) << name.family;
    }

    // Entry 2 of Old's menu is Remove directory.
    ASSERT_TRUE (chooseForItem (*old, 2));
    ASSERT_TRUE (answer ("Confirmation", {}, "OK"));

    // The answer comes through the question's callback, the parent's selection after it.
    TestWindow::pumpUntil ([&] { return chooser->getCurrentFolder() == beats.getFullPathName(); });
    EXPECT_FALSE (beats.getChildFile ("Old").exists());
    // The link's target survives, so the removal did not follow the link.
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_EQ (item (beats.getChildFile ("Old")), nullptr);
    EXPECT_TRUE (item (beats)->isSelected());
    EXPECT_EQ (chooser->getCurrentFolder(), beats.getFullPathName());
    // With Old gone, Beats' rows show only its own song, kick.
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "kick" }));
    outside.deleteFile();

    // "Cancel" removes nothing.
    ASSERT_TRUE (chooseForItem (*item (beats), 2));
    // The Confirmation question answered with Cancel must leave Beats in place.
    ASSERT_TRUE (answer ("Confirmation", {}, "Cancel"));
    EXPECT_TRUE (beats.isDirectory());
}

TEST_F (FolderTree, RenameDirectoryThroughTheMenu)
{
    // renames says whether the folder should move; message says whether a message should show.
    struct Case
    {
        const char* to;
        bool renames;
        bool message;
    };

    // The cases run in order on one folder, and current follows each rename that succeeds: Beats,
    // then beats, then Grooves.
    const Case cases[] = {
        { "Beats", false, false },          // its own name
        { "a.b", false, true },             // onto another folder: refused, never merged
        { "Beats/Old/x", false, true },     // into itself
        { "..", false, true },
        { "beats", true, false },           // letter case only
        { "Grooves", true, false },
    };

    juce::File current = beats;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        // Moves are cleared for each case, so a refused case must report none.
        moves.clear();
        auto* target = item (current);
        ASSERT_NE (target, nullptr);

        // Entry 3 is Rename.
        ASSERT_TRUE (chooseForItem (*target, 3));
        auto* alert = TestWindow::findOnDesktop<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        // The question opens with the folder's present name already filled in.
        EXPECT_EQ (alert->getTextEditorContents ("Directory name"), current.getFileName());
        ASSERT_TRUE (answer ("Rename", c.to, "OK"));

        // Only refused cases that are not the folder's own name leave a message within 300 ms.
        EXPECT_EQ (takeMessage (300).isNotEmpty(), c.message);

        if (! c.renames)
        {
            EXPECT_TRUE (current.isDirectory());
            EXPECT_TRUE (moves.empty());
            continue;
        }

        const auto renamed = userData.getChildFile (c.to);
        EXPECT_FALSE (current.exists());
        // Beats' own song kick.sng moved with the folder.
        EXPECT_TRUE (renamed.getChildFile ("kick.sng").existsAsFile());
        ASSERT_EQ (moves.size(), 1u);
        EXPECT_EQ (moves[0].first, current);
        EXPECT_EQ (moves[0].second, renamed);

        // The items below and the chooser's folder (the right click selected it) moved along.
        ASSERT_NE (item (renamed), nullptr);
        ASSERT_NE (item (renamed.getChildFile ("Old")), nullptr);
        EXPECT_EQ (chooser->getCurrentFolder(), renamed.getFullPathName());
        EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "kick" }));
        // The chooser's row path was rewritten to the new place, not left pointing at the old one.
        EXPECT_TRUE (juce::File (chooser->getRows()[0].path).existsAsFile());
        current = renamed;
    }

    // After all the cases, a.b still exists and is still empty.
    EXPECT_TRUE (userData.getChildFile ("a.b").isDirectory());
    EXPECT_EQ (userData.getChildFile ("a.b").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A folder shown inside the renamed one follows it too.
    ASSERT_TRUE (view().selectFolder (current.getChildFile ("Old").getFullPathName()));
    // Old is selected, and its parent is renamed without the menu; the chooser's folder moves to
    // Loops/Old.
    item (current)->renameDirectoryTo ("Loops");
    EXPECT_EQ (chooser->getCurrentFolder(), userData.getChildFile ("Loops/Old").getFullPathName());
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "kick2" }));
    EXPECT_TRUE (juce::File (chooser->getRows()[0].path).existsAsFile());
}

TEST_F (FolderTree, TheDocumentFollowsASongWhoseFolderIsRenamedOrRemoved)
{
    // A second document with its own chooser; saving into Beats/Old gives it kick2.sng as its
    // file.
    TrevantDocument owner;
    const auto file = beats.getChildFile ("Old/kick2.sng");
    ASSERT_TRUE (owner.saveToFile (file, false));
    auto* ownChooser = owner.getFileChooser();
    auto& ownView = ownChooser->getDirectoryView();

    // Renaming Beats to Drums carries the document's path into Drums/Old.
    ownView.findItemForFolder (beats.getFullPathName(), &ownView.getRoot())->renameDirectoryTo ("Drums");
    EXPECT_EQ (owner.getFilePath(), userData.getChildFile ("Drums/Old/kick2.sng").getFullPathName());

    // Removing the song's folder leaves the document with no path and marks it modified.
    ownView.findItemForFolder (userData.getChildFile ("Drums/Old").getFullPathName(), &ownView.getRoot())->removeThisDirectory();
    EXPECT_EQ (owner.getFilePath(), "");
    EXPECT_TRUE (owner.isModified());
}
}
