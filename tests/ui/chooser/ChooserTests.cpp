#include "ChooserFixture.h"

#include "core/platform/Platform.h"
#include "SlowRightClick.h"
#include "plugin/ScreenUser.h"
#include "support/NotUtf8.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace DesktopHelpers;

namespace
{
class Chooser : public ChooserFixture
{
protected:
    void SetUp() override
    {
        ChooserFixture::SetUp();
        chooser = std::make_unique<CategorizedFileChooserSaver> (&document);
        chooser->onSave = [this] (const juce::String& path) { saved.add (path); };
        chooser->onLoad = [this] (const juce::String& path) { loaded.add (path); };
        chooser->onMoved = [this] (const juce::File& from, const juce::File& to) { moves.push_back ({ from, to }); };
    }

    void TearDown() override
    {
        window.reset();
        chooser.reset();
        ChooserFixture::TearDown();
    }

    TestWindow& show()
    {
        window = std::make_unique<TestWindow> (*chooser);
        window->focus (chooser->getTable());   // menus and questions need the program in front
        TestWindow::pump (50);                 // the header reports its first sort
        return *window;
    }

    void clickButton (juce::Button& button)
    {
        EXPECT_TRUE (DesktopHelpers::clickButton (button));
        TestWindow::pump (30);
    }

    // Typed names reach the Save rule through the editor's change message.
    void setName (const juce::String& text)
    {
        chooser->getNameField().setText (text, true);
        TestWindow::pump (20);
    }

    void rightClickRow (int row)
    {
        auto& table = chooser->getTable();
        DesktopHelpers::rightClick (table, table.getRowPosition (row, true).getCentre());
    }

    // The row's menu, its n-th entry chosen.
    bool chooseForRow (int row, int entry)
    {
        auto& table = chooser->getTable();
        return rightClickAndChoose (table, table.getRowPosition (row, true).getCentre(), entry);
    }

    int rowOf (const juce::String& title)
    {
        return titlesOf (*chooser).indexOf (title);
    }

    TrevantDocument document;
    std::unique_ptr<CategorizedFileChooserSaver> chooser;
    std::unique_ptr<TestWindow> window;
    juce::StringArray saved, loaded;
    std::vector<std::pair<juce::File, juce::File>> moves;
};

//==============================================================================
TEST_F (Chooser, ListsOnlyPlainSongFilesAndFollowsNoLink)
{
    EXPECT_EQ (sorted (titlesOf (*chooser)), juce::StringArray ({ "Zeta", "alpha", "beta" }));

    for (auto& row : chooser->getRows())
        EXPECT_TRUE (juce::File (row.path).getParentDirectory() == userData);

    EXPECT_EQ (chooser->getRows()[(size_t) rowOf ("alpha")].lastModified, 3000000);

    // The tree: "User Data" with its real folders, never the links.
    auto& root = chooser->getDirectoryView().getRoot();
    ASSERT_EQ (root.getNumSubItems(), 1);
    auto* userDataItem = root.getSubItem (0);
    EXPECT_EQ (shownNames (root), juce::StringArray ({ "User Data" }));
    EXPECT_EQ (sorted (shownNames (*userDataItem)), juce::StringArray ({ "Beats", "a" }));
    EXPECT_TRUE (userDataItem->isSelected());
    EXPECT_FALSE (userDataItem->isOpen());
    EXPECT_FALSE (chooser->getDirectoryView().getTree().isRootItemVisible());

    for (int i = 0; i < userDataItem->getNumSubItems(); ++i)
        if (shownNames (*userDataItem)[i] == "Beats")
            EXPECT_EQ (shownNames (*userDataItem->getSubItem (i)), juce::StringArray ({ "Old" }));
}

TEST_F (Chooser, AFreshUserGetsTheFolderCreated)
{
    chooser.reset();
    userData.deleteRecursively();
    chooser = std::make_unique<CategorizedFileChooserSaver> (&document);
    EXPECT_TRUE (userData.isDirectory());
    EXPECT_EQ (userData.getParentDirectory(), Platform::getProgramDataFolder());
    EXPECT_EQ (chooser->getRows().size(), 0u);
    EXPECT_FALSE (SongFolders::getBackupRoot().exists());
}

TEST_F (Chooser, LaysOutTheTreeTableNameFieldAndTheButtonsOfTheMode)
{
    ASSERT_EQ (chooser->getBounds(), juce::Rectangle<int> (0, 0, 700, 300));
    EXPECT_EQ (chooser->getDirectoryView().getBounds(), juce::Rectangle<int> (0, 0, 195, 295));
    EXPECT_EQ (chooser->getTable().getBounds(), juce::Rectangle<int> (200, 0, 500, 270));
    EXPECT_EQ (chooser->getLoadButton().getBounds(), juce::Rectangle<int> (625, 275, 70, 20));
    EXPECT_EQ (chooser->getSaveButton().getBounds(), juce::Rectangle<int> (545, 275, 70, 20));
    EXPECT_EQ (chooser->getNameField().getBounds(), juce::Rectangle<int> (200, 275, 340, 20));
    EXPECT_FALSE (chooser->getDiscardButton().isVisible());

    chooser->setMode (CategorizedFileChooserSaver::saveOrDiscard);
    EXPECT_EQ (chooser->getSaveButton().getBounds(), juce::Rectangle<int> (625, 275, 70, 20));
    EXPECT_EQ (chooser->getDiscardButton().getBounds(), juce::Rectangle<int> (545, 275, 70, 20));
    EXPECT_TRUE (chooser->getDiscardButton().isVisible());
    EXPECT_FALSE (chooser->getLoadButton().isVisible());

    auto& header = chooser->getTable().getHeader();
    EXPECT_EQ (header.getColumnName (1), "Title");
    EXPECT_EQ (header.getColumnName (2), "Last Modifed");
    EXPECT_EQ (header.getColumnWidth (1), 200);
}

TEST_F (Chooser, HeaderClicksSortByTitleWithCapitalsFirstAndByDate)
{
    show();
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "Zeta", "alpha", "beta" }));   // the first sort, by title

    auto& header = chooser->getTable().getHeader();
    auto clickHeader = [&] (int column)
    {
        const auto area = header.getColumnPosition (header.getIndexOfColumnId (column, true));
        TestWindow::clickComponent (header, area.getCentre());
        TestWindow::pump (50);
    };

    // The highlighted song stays highlighted, with its title in the name field, wherever it moves.
    TestWindow::clickComponent (chooser->getTable(), chooser->getTable().getRowPosition (rowOf ("beta"), true).getCentre());
    auto expectBetaHighlighted = [&]
    {
        EXPECT_EQ (chooser->getSelectedFile(), userData.getChildFile ("beta.sng"));
        EXPECT_EQ (chooser->getNameFieldText(), "beta");
    };
    expectBetaHighlighted();

    clickHeader (1);
    EXPECT_EQ (header.getSortColumnId(), 1);
    EXPECT_FALSE (header.isSortedForwards());
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "beta", "alpha", "Zeta" }));
    expectBetaHighlighted();
    clickHeader (2);
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "Zeta", "beta", "alpha" }));   // oldest first
    expectBetaHighlighted();
    clickHeader (2);
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "alpha", "beta", "Zeta" }));
    expectBetaHighlighted();

    // Another folder's songs come in the order the header shows.
    chooser->setCurrentFolder (beats.getFullPathName());
    EXPECT_EQ (titlesOf (*chooser), juce::StringArray ({ "kick" }));
}

TEST_F (Chooser, TheSaveRuleFollowsTheNameAndTheFolder)
{
    show();
    auto& save = chooser->getSaveButton();
    EXPECT_FALSE (save.isEnabled());

    setName ("new song");
    EXPECT_TRUE (save.isEnabled());
    setName ("   ");
    EXPECT_FALSE (save.isEnabled());

    // Another folder does not enable Save for a blank name.
    chooser->setCurrentFolder (beats.getFullPathName());
    EXPECT_FALSE (save.isEnabled());
    setName ("groove");
    EXPECT_TRUE (save.isEnabled());

    clickButton (save);
    EXPECT_EQ (saved, juce::StringArray ({ beats.getChildFile ("groove.sng").getFullPathName() }));

    // Selecting a row puts its title in the field.
    chooser->setCurrentFolder (userData.getFullPathName());
    TestWindow::clickComponent (chooser->getTable(), chooser->getTable().getRowPosition (rowOf ("beta"), true).getCentre());
    EXPECT_EQ (chooser->getNameFieldText(), "beta");
    EXPECT_EQ (chooser->getSelectedFile(), userData.getChildFile ("beta.sng"));
}

TEST_F (Chooser, HostileNamesWriteNothingOutsideTheUserData)
{
    show();
    const juce::String hostile[] = {
        "../x", "../../../../../../tmp/tolvane-evil", "/tmp/tolvane-evil", "~/tolvane-evil", "a/b", "a\\b",
        "..", ".", "tab\there", "new\nline",
    };

    for (auto& name : hostile)
    {
        SCOPED_TRACE (name);
        setName (name);
        ASSERT_TRUE (chooser->getSaveButton().isEnabled());
        clickButton (chooser->getSaveButton());
        EXPECT_TRUE (takeMessage().startsWith ("Save: ")) << "no message";

        clickButton (chooser->getLoadButton());
        EXPECT_TRUE (takeMessage().startsWith ("Load: ")) << "no message";
    }

    EXPECT_TRUE (saved.isEmpty());
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_FALSE (juce::File ("/tmp/tolvane-evil.sng").exists());
    EXPECT_FALSE (userData.getParentDirectory().getChildFile ("x.sng").exists());

    // Names that are plain words with dots and blanks are names.
    setName (" my.song v2 ");
    clickButton (chooser->getSaveButton());
    EXPECT_EQ (saved, juce::StringArray ({ userData.getChildFile (" my.song v2 .sng").getFullPathName() }));
}

TEST_F (Chooser, LoadTakesOnlyASongFileThatIsThereAndSaysWhenThereIsNone)
{
    show();
    for (auto name : { "missing", "x", "link", "Beats" })
    {
        SCOPED_TRACE (name);
        setName (name);
        clickButton (chooser->getLoadButton());
        const auto message = takeMessage();
        EXPECT_TRUE (message.startsWith ("Load: ")) << message;
        EXPECT_TRUE (message.endsWith (juce::String ("There is no song named ") + name + " in this folder.")) << message;
    }
    EXPECT_TRUE (loaded.isEmpty());

    setName ("alpha");
    clickButton (chooser->getLoadButton());
    EXPECT_EQ (loaded, juce::StringArray ({ userData.getChildFile ("alpha.sng").getFullPathName() }));
}

//==============================================================================
// The document's "File" dialog: the name field shows the highlighted row's title whenever the
// dialog opens, whatever was typed there before it was closed.
TEST_F (Chooser, TheNameFieldShowsTheHighlightedSongWhenTheDialogOpens)
{
    struct Case
    {
        const char* what;
        const char* songFile;   // the open song's file; none: an unnamed song
        bool unnamedRow;        // a song titled "Unnamed" is listed
        const char* shown;
        bool highlighted;
    };

    // Songs listed in another order than their titles', so the header's first sort moves rows.
    const auto many = userData.getChildFile ("Many");
    many.createDirectory();
    for (auto title : { "m5", "m2", "m9", "m1", "m7", "m3", "m8", "m4", "m6" })
        song (title, many);

    const Case cases[] = {
        { "a song with a file", "alpha", false, "alpha", true },
        { "a song alone in its folder", "Beats/kick", false, "kick", true },
        { "a song among many", "Many/m7", false, "m7", true },
        { "an unnamed song, a row of that title", nullptr, true, "Unnamed", true },
        { "an unnamed song, no row of that title", nullptr, false, "Unnamed", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TrevantDocument owner;
        if (c.songFile != nullptr)
            ASSERT_TRUE (owner.saveToFile (userData.getChildFile (juce::String (c.songFile) + ".sng"), false));
        if (c.unnamedRow)
            song ("Unnamed");

        auto* ownChooser = owner.getFileChooser();
        auto& field = ownChooser->getNameField();

        for (int showing = 0; showing < 2; ++showing)
        {
            SCOPED_TRACE (showing == 0 ? "first showing" : "after foo was typed");
            owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
            auto* dialog = findDialog ("File");
            ASSERT_NE (dialog, nullptr);
            TestWindow::pump (100);   // the header sorts the rows once, after it was made
            EXPECT_EQ (field.getText(), c.shown);
            EXPECT_EQ (ownChooser->getSelectedFile().getFileNameWithoutExtension(), c.highlighted ? c.shown : "");

            // Typed, then the dialog closed with its close button.
            TestWindow::keyTo (field, juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
            for (auto ch : juce::String ("foo"))
                TestWindow::keyTo (field, juce::KeyPress (ch, {}, ch));
            EXPECT_EQ (field.getText(), "foo");
            ASSERT_TRUE (DesktopHelpers::clickButton (*dialog->getCloseButton()));
            ASSERT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; }));
        }

        userData.getChildFile ("Unnamed.sng").deleteFile();
    }
}

// Songs and folders whose names hold bytes that are no UTF-8, of every family of such bytes, and
// two songs whose names differ only in such a byte: the "File" dialog lists them as any other,
// each row its own file, and a folder so named in the tree with its songs. A song so named opens
// from its row with Load, is saved under its name with Save, and is renamed through its row's
// menu, the open song following; the song beside it stays as it was.
TEST_F (Chooser, NamesThatAreNoUtf8AreListedAndUsedAsAnyOther)
{
    const auto root = userData.getFullPathName().toStdString() + "/";
    const auto text = [] (const std::string& bytes) { return juce::String (juce::CharPointer_UTF8 (bytes.c_str())); };
    const auto bytesOf = [] (const juce::StringArray& names)
    {
        std::vector<std::string> all;
        for (const auto& name : names)
            all.push_back (name.toStdString());
        std::sort (all.begin(), all.end());
        return all;
    };
    auto titles = juce::StringArray ({ "Zeta", "alpha", "beta" });
    auto folders = juce::StringArray ({ "Beats", "a" });

    // Two songs that open, the others only listed.
    const auto musik = userData.getChildFile (text ("M\xfcsik.sng"));
    const auto maesik = userData.getChildFile (text ("M\xe4sik.sng"));
    {
        TrevantDocument maker;
        ASSERT_TRUE (maker.saveToFile (musik, false));
        ASSERT_TRUE (maker.saveToFile (maesik, false));
    }
    setModified (musik, 1000);
    setModified (maesik, 1000);
    const auto maesikText = maesik.loadFileAsString();
    titles.addArray ({ text ("M\xfcsik"), text ("M\xe4sik") });

    for (const auto& name : NotUtf8::names())
    {
        ASSERT_TRUE (std::ofstream (root + name.bytes + ".sng") << songText);
        titles.add (text (name.bytes));
    }

    std::string oddFolder;
    for (const auto& sequence : NotUtf8::sequences())
    {
        oddFolder = "folder" + NotUtf8::inName (sequence.bytes);
        ASSERT_EQ (::mkdir ((root + oddFolder).c_str(), 0700), 0);
        ASSERT_TRUE (std::ofstream (root + oddFolder + "/inside.sng") << songText);
        folders.add (text (oddFolder));
    }

    TrevantDocument owner;
    auto* shown = owner.getFileChooser();
    auto& table = shown->getTable();
    const auto showDialog = [&]
    {
        owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
        ASSERT_NE (findDialog ("File"), nullptr);
        TestWindow::pump (100);   // the header sorts the rows once, after it was made
    };
    const auto dialogClosed = [] { return TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; }); };

    ASSERT_NO_FATAL_FAILURE (showDialog());
    EXPECT_EQ (bytesOf (titlesOf (*shown)), bytesOf (titles));
    for (const auto& row : shown->getRows())
        EXPECT_EQ (row.path.toStdString(), root + row.title.toStdString() + ".sng");

    auto* userDataItem = shown->getDirectoryView().getRoot().getSubItem (0);
    userDataItem->setOpen (true);
    TestWindow::pump (100);
    EXPECT_EQ (bytesOf (shownNames (*userDataItem)), bytesOf (folders));

    // Opened from its row.
    const int row = titlesOf (*shown).indexOf (text ("M\xfcsik"));
    ASSERT_GE (row, 0);
    TestWindow::clickComponent (table, table.getRowPosition (row, true).getCentre());
    EXPECT_EQ (shown->getNameFieldText().toStdString(), "M\xfcsik");
    EXPECT_EQ (shown->getSelectedFile(), musik);
    ASSERT_TRUE (DesktopHelpers::clickButton (shown->getLoadButton()));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return owner.getFilePath() == musik.getFullPathName(); }));
    ASSERT_TRUE (dialogClosed());

    // Saved under its name: the dialog shows it, Save writes it.
    ASSERT_NO_FATAL_FAILURE (showDialog());
    EXPECT_EQ (shown->getNameFieldText().toStdString(), "M\xfcsik");
    ASSERT_TRUE (DesktopHelpers::clickButton (shown->getSaveButton()));
    ASSERT_TRUE (dialogClosed());
    EXPECT_GT (musik.getLastModificationTime().toMilliseconds(), 1000000) << "not written";
    EXPECT_EQ (maesik.getLastModificationTime().toMilliseconds(), 1000000);
    EXPECT_EQ (maesik.loadFileAsString(), maesikText);
    EXPECT_EQ (owner.getFilePath(), musik.getFullPathName());

    // Renamed through its row's menu.
    ASSERT_NO_FATAL_FAILURE (showDialog());
    ASSERT_TRUE (rightClickAndChoose (table, table.getRowPosition (titlesOf (*shown).indexOf (text ("M\xfcsik")), true).getCentre(), 2));
    ASSERT_TRUE (answer ("Rename", "Musik", "OK"));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return userData.getChildFile ("Musik.sng").existsAsFile(); }));
    EXPECT_FALSE (musik.exists());
    EXPECT_EQ (maesik.loadFileAsString(), maesikText);
    EXPECT_EQ (owner.getFilePath(), userData.getChildFile ("Musik.sng").getFullPathName());
    EXPECT_GE (titlesOf (*shown).indexOf ("Musik"), 0);
    EXPECT_GE (titlesOf (*shown).indexOf (text ("M\xe4sik")), 0);
    EXPECT_EQ (titlesOf (*shown).indexOf (text ("M\xfcsik")), -1);

    // A folder so named, with its song.
    ASSERT_TRUE (shown->getDirectoryView().selectFolder (text (root + oddFolder)));
    EXPECT_EQ (titlesOf (*shown), juce::StringArray ({ "inside" }));
    EXPECT_EQ (shown->getCurrentFolder().toStdString(), root + oddFolder);

    owner.closeFileDialog();
    EXPECT_TRUE (dialogClosed());
}

// A name that starts with "~" (as a path from a home folder does) is a name as any other: a song
// or folder so named in the song folders is the entry listed, its row names the file in its
// folder, Load opens it and Save writes it there, a new name typed so is saved in the folder, and
// the folder in the tree lists its own songs.
TEST_F (Chooser, NamesStartingWithATildeNameTheEntryListed)
{
    const auto root = userData.getFullPathName().toStdString() + "/";
    const auto draft = juce::File (userData.getFullPathName() + "/~draft.sng");
    {
        TrevantDocument maker;
        maker.memo = "the draft";
        ASSERT_TRUE (maker.saveToFile (draft, false));
    }
    ASSERT_EQ (::mkdir ((root + "~old").c_str(), 0700), 0);
    ASSERT_TRUE (std::ofstream (root + "~old/inside.sng") << songText);

    TrevantDocument owner;
    auto* shown = owner.getFileChooser();
    auto& table = shown->getTable();
    owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
    ASSERT_NE (findDialog ("File"), nullptr);
    TestWindow::pump (100);   // the header sorts the rows once, after it was made

    const int row = titlesOf (*shown).indexOf ("~draft");
    ASSERT_GE (row, 0);
    for (const auto& entry : shown->getRows())
        EXPECT_EQ (entry.path.toStdString(), root + entry.title.toStdString() + ".sng");

    TestWindow::clickComponent (table, table.getRowPosition (row, true).getCentre());
    EXPECT_EQ (shown->getSelectedFile().getFullPathName().toStdString(), root + "~draft.sng");
    ASSERT_TRUE (DesktopHelpers::clickButton (shown->getLoadButton()));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return owner.getFilePath() == draft.getFullPathName(); }));
    EXPECT_EQ (owner.memo, "the draft");
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; }));

    // Saved under its name, and under a new name typed with a "~" first: both in the folder.
    for (auto* name : { "~draft", "~new" })
    {
        owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
        ASSERT_NE (findDialog ("File"), nullptr);
        TestWindow::pump (100);
        shown->getNameField().setText (name);
        draft.setLastModificationTime (juce::Time (1000000));
        ASSERT_TRUE (DesktopHelpers::clickButton (shown->getSaveButton()));
        ASSERT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; }));
        EXPECT_EQ (owner.getFilePath().toStdString(), root + name + ".sng");
    }
    EXPECT_TRUE (juce::File (juce::String (root) + "~new.sng").existsAsFile());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("./~new.sng").exists());

    owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
    ASSERT_NE (findDialog ("File"), nullptr);
    TestWindow::pump (100);
    ASSERT_TRUE (shown->getDirectoryView().selectFolder (juce::String (root + "~old")));
    EXPECT_EQ (titlesOf (*shown), juce::StringArray ({ "inside" }));
    EXPECT_EQ (shown->getCurrentFolder().toStdString(), root + "~old");

    owner.closeFileDialog();
    TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; });
}

// A rename of the highlighted row shows the new title in the name field, so Save and Load name it.
TEST_F (Chooser, TheNameFieldFollowsARenameOfTheHighlightedRow)
{
    TrevantDocument owner;
    ASSERT_TRUE (owner.saveToFile (userData.getChildFile ("alpha.sng"), false));
    auto* ownChooser = owner.getFileChooser();
    owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
    ASSERT_NE (findDialog ("File"), nullptr);
    ASSERT_EQ (ownChooser->getNameFieldText(), "alpha");

    auto& table = ownChooser->getTable();
    const int row = titlesOf (*ownChooser).indexOf ("alpha");
    ASSERT_TRUE (rightClickAndChoose (table, table.getRowPosition (row, true).getCentre(), 2));
    ASSERT_TRUE (answer ("Rename", "first", "OK"));

    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return userData.getChildFile ("first.sng").existsAsFile(); }));
    EXPECT_EQ (ownChooser->getSelectedFile(), userData.getChildFile ("first.sng"));
    EXPECT_EQ (ownChooser->getNameFieldText(), "first");

    owner.closeFileDialog();
    TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; });
}

// Whatever order the file system lists the songs in, the rows read in the order the header
// shows after every change to the list: a save, a rename, a delete, another folder chosen in the
// tree, the dialog opened again after another program saved a song.
TEST_F (Chooser, TheRowsFollowTheShownSortAfterEveryChange)
{
    const auto many = userData.getChildFile ("Many");
    const auto other = userData.getChildFile ("Other");

    // In neither title nor date order, as made or reversed.
    const std::pair<const char*, int> songs[] = { { "m5", 3 }, { "m2", 7 }, { "m9", 1 }, { "m1", 8 }, { "m7", 2 },
                                                  { "m3", 9 }, { "m8", 4 }, { "m4", 6 }, { "m6", 5 } };
    for (auto& folder : { many, other })
    {
        folder.createDirectory();
        for (auto& [title, days] : songs)
            setModified (song (title, folder), days * 86400);
    }

    TrevantDocument owner;
    ASSERT_TRUE (owner.saveToFile (many.getChildFile ("m7.sng"), false));
    auto* ownChooser = owner.getFileChooser();
    auto& table = ownChooser->getTable();
    auto& header = table.getHeader();

    const auto inShownOrder = [&]
    {
        const auto& rows = ownChooser->getRows();
        const bool byTitle = header.getSortColumnId() == CategorizedFileChooserSaver::titleColumn;
        const bool forwards = header.isSortedForwards();

        for (size_t i = 1; i < rows.size(); ++i)
        {
            const auto& a = rows[i - 1];
            const auto& b = rows[i];
            const int order = byTitle ? a.title.compare (b.title) : (a.lastModified < b.lastModified ? -1 : (a.lastModified > b.lastModified ? 1 : 0));

            if (forwards ? order > 0 : order < 0)
                return false;
        }

        return true;
    };

    int made = 0;
    const auto newTitle = [&made] (const char* start) { return start + juce::String (made++); };

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };

    const Change changes[] = {
        { "a save", [&]
          {
              ownChooser->getNameField().setText (newTitle ("s"), true);
              ASSERT_TRUE (DesktopHelpers::clickButton (ownChooser->getSaveButton()));
          } },
        { "a rename", [&]
          {
              ASSERT_TRUE (rightClickAndChoose (table, table.getRowPosition (0, true).getCentre(), 2));
              ASSERT_TRUE (answer ("Rename", newTitle ("z"), "OK"));
          } },
        { "a delete", [&]
          {
              const auto rowsBefore = ownChooser->getRows().size();
              ASSERT_TRUE (rightClickAndChoose (table, table.getRowPosition (1, true).getCentre(), 1));
              TestWindow::pumpUntil ([&] { return ownChooser->getRows().size() == rowsBefore - 1; });
              ASSERT_EQ (ownChooser->getRows().size(), rowsBefore - 1);
          } },
        { "another folder chosen in the tree", [&]
          {
              auto& view = ownChooser->getDirectoryView();
              auto* item = view.findItemForFolder (other.getFullPathName(), &view.getRoot());
              ASSERT_NE (item, nullptr);
              item->getParentItem()->setOpen (true);
              TestWindow::pump (30);
              TestWindow::clickComponent (view.getTree(), item->getItemPosition (true).withHeight (item->getItemHeight()).getCentre());
              ASSERT_EQ (ownChooser->getCurrentFolder(), other.getFullPathName());
          } },
        { "the dialog opened again after another program saved a song", [&]
          {
              owner.closeFileDialog();
              TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; });
              song (newTitle ("a"), many);
              owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
              ASSERT_NE (findDialog ("File"), nullptr);
          } },
    };

    for (const auto& [column, forwards] : { std::pair { 1, true }, std::pair { 2, false } })
    {
        for (auto& change : changes)
        {
            SCOPED_TRACE (juce::String (change.what) + (column == 1 ? ", by title" : ", by date") + (forwards ? " up" : " down"));
            owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, {});
            ASSERT_NE (findDialog ("File"), nullptr);

            // The header sorts the rows as it shows.
            header.setSortColumnId (column, forwards);
            header.reSortTable();
            TestWindow::pumpUntil (inShownOrder);
            ASSERT_TRUE (inShownOrder()) << titlesOf (*ownChooser).joinIntoString (", ");

            change.make();
            TestWindow::pump (50);
            EXPECT_TRUE (inShownOrder()) << titlesOf (*ownChooser).joinIntoString (", ");

            owner.closeFileDialog();
            TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; });
        }
    }
}

TEST_F (Chooser, EscapeInTheNameFieldClosesTheDialogAndReturnLeavesItOpen)
{
    TrevantDocument owner;
    ASSERT_TRUE (owner.saveToFile (userData.getChildFile ("alpha.sng"), false));
    auto* ownChooser = owner.getFileChooser();
    ScreenUser person;
    ASSERT_TRUE (person.ok());

    // Escape through the window's peer, and from the keyboard through the X server, which also
    // reports the key held down (the dialog's close button takes Escape as its shortcut then).
    for (const bool fromKeyboard : { false, true })
    {
        SCOPED_TRACE (fromKeyboard ? "from the keyboard" : "through the peer");
        int result = -1;
        owner.showFileDialog (nullptr, CategorizedFileChooserSaver::loadOrSave, [&result] (int r) { result = r; });
        const juce::Component::SafePointer<juce::DialogWindow> dialog (findDialog ("File"));
        ASSERT_NE (dialog, nullptr);
        auto& field = ownChooser->getNameField();

        // Return in the name field does what it always did: nothing, the dialog stays.
        if (fromKeyboard)
        {
            person.click (field.getScreenBounds().getCentre());
            person.typeKey ("b");
        }
        else
            TestWindow::keyTo (field, juce::KeyPress ('b', {}, 'b'));
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        const auto typed = field.getText();
        EXPECT_TRUE (TestWindow::keyTo (field, juce::KeyPress (juce::KeyPress::returnKey)));
        TestWindow::pump (50);
        EXPECT_NE (dialog, nullptr);
        EXPECT_FALSE (userData.getChildFile (typed + ".sng").exists());

        // Escape there closes it as Escape anywhere else in it does, saving and loading nothing.
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        if (fromKeyboard)
            person.typeKey ("Escape");
        else
            EXPECT_TRUE (TestWindow::keyTo (field, juce::KeyPress (juce::KeyPress::escapeKey)));
        TestWindow::pumpUntil ([&dialog] { return dialog == nullptr; });
        EXPECT_EQ (dialog, nullptr) << "Escape in the name field did not close the dialog";
        EXPECT_EQ (result, 0);
        EXPECT_FALSE (userData.getChildFile (typed + ".sng").exists());

        if (dialog != nullptr)
            owner.closeFileDialog();
        TestWindow::pumpUntil ([] { return findDialog ("File", 0) == nullptr; });
    }
}

TEST_F (Chooser, SelectFileShowsItsFolderOnlyInsideTheTree)
{
    chooser->selectFile (beats.getChildFile ("kick.sng"));
    EXPECT_EQ (chooser->getCurrentFolder(), beats.getFullPathName());
    EXPECT_EQ (chooser->getSelectedFile(), beats.getChildFile ("kick.sng"));
    EXPECT_EQ (chooser->getNameFieldText(), "kick");

    // Outside the tree: nothing changes.
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("elsewhere.sng");
    chooser->selectFile (outside);
    EXPECT_EQ (chooser->getCurrentFolder(), beats.getFullPathName());
    EXPECT_EQ (chooser->getNameFieldText(), "kick");

    // A title nobody has: no row, the title in the field.
    chooser->selectRowByTitle ("Unnamed");
    EXPECT_EQ (chooser->getSelectedFile(), juce::File());
    EXPECT_EQ (chooser->getNameFieldText(), "Unnamed");

    // A folder made after the tree was built is not in it.
    userData.getChildFile ("Later").createDirectory();
    EXPECT_FALSE (chooser->getDirectoryView().selectFolder (userData.getChildFile ("Later").getFullPathName()));
}

//==============================================================================
// Rename and delete through the row's real menu.
TEST_F (Chooser, RenameThroughTheRowMenu)
{
    show();

    struct Case
    {
        const char* from;
        const char* to;
        bool renames;
        bool message;
    };

    const Case cases[] = {
        { "alpha", "Alpha", true, false },     // letter case only
        { "Alpha", "Alpha", false, false },    // its own name: nothing touched
        { "Alpha", "Zeta", false, true },      // onto another song: refused
        { "Alpha", "../escaped", false, true },
        { "Alpha", "   ", false, false },
        { "Alpha", "first", true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + c.to);
        const auto oldFile = userData.getChildFile (juce::String (c.from) + ".sng");
        const auto newFile = userData.getChildFile (juce::String (c.to) + ".sng");
        const auto zetaText = userData.getChildFile ("Zeta.sng").loadFileAsString();
        moves.clear();

        ASSERT_TRUE (chooseForRow (rowOf (c.from), 2));
        ASSERT_TRUE (answer ("Rename", c.to, "OK"));

        const auto message = takeMessage (300);
        EXPECT_EQ (message.isNotEmpty(), c.message) << message;
        EXPECT_EQ (userData.getChildFile ("Zeta.sng").loadFileAsString(), zetaText);

        if (c.renames)
        {
            EXPECT_TRUE (newFile.existsAsFile());
            EXPECT_FALSE (userData.getChildFile (juce::String (c.from) + ".sng").existsAsFile());
            EXPECT_GE (rowOf (c.to), 0);
            EXPECT_EQ (rowOf (c.from), -1);
            ASSERT_EQ (moves.size(), 1u);
            EXPECT_EQ (moves[0].first, oldFile);
            EXPECT_EQ (moves[0].second, newFile);
        }
        else
        {
            EXPECT_TRUE (oldFile.existsAsFile());
            EXPECT_GE (rowOf (c.from), 0);
            EXPECT_TRUE (moves.empty());
        }
    }

    EXPECT_FALSE (userData.getParentDirectory().getChildFile ("escaped.sng").exists());
}

// The question takes the keyboard when it opens: what is typed replaces the title, Return renames.
TEST_F (Chooser, TheRenameQuestionTakesTheKeys)
{
    show();
    ASSERT_TRUE (chooseForRow (rowOf ("beta"), 2));
    auto* question = focusedQuestion ("Rename");
    ASSERT_NE (question, nullptr);
    auto* field = question->getTextEditor ("File name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    ASSERT_TRUE (typeAndReturn (*question, "gamma"));
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return userData.getChildFile ("gamma.sng").existsAsFile(); }));
    EXPECT_FALSE (userData.getChildFile ("beta.sng").exists());
    EXPECT_GE (rowOf ("gamma"), 0);
}

TEST_F (Chooser, ARenameThatFailsLeavesTheRow)
{
    show();
    const int row = rowOf ("beta");
    ASSERT_TRUE (chooseForRow (row, 2));

    // The file goes away while the question is open.
    userData.getChildFile ("beta.sng").deleteFile();
    ASSERT_TRUE (answer ("Rename", "gamma", "OK"));

    EXPECT_TRUE (takeMessage().startsWith ("Rename: "));
    EXPECT_EQ (rowOf ("beta"), row);
    EXPECT_EQ (rowOf ("gamma"), -1);
    EXPECT_FALSE (userData.getChildFile ("gamma.sng").exists());
}

// The row's menu opens as the right button goes down, on a highlighted row as on any other, and
// stays open however long the button is held; its release where it was pressed picks nothing
// ("Delete" deletes at once). The table reports a click on a highlighted row only at a release
// within 300 ms of the press, and a menu takes a release more than 250 ms after it opened as a
// pick: a slow hand, or a busy machine's late events, met both.
TEST_F (Chooser, TheRowMenuOpensOnTheRightPressOfAnyRow)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    show();
    auto& table = chooser->getTable();

    for (const bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted ? "a highlighted row" : "a row not highlighted");
        const int row = rowOf ("beta");
        ASSERT_GE (row, 0);
        if (highlighted)
            table.selectRow (row);
        else
            table.deselectAllRows();
        TestWindow::pump (20);
        ASSERT_EQ (table.isRowSelected (row), highlighted);

        SlowRightClick click { person };
        juce::Component::SafePointer<juce::Component> menu =
            click.press (table.localPointToGlobal (table.getRowPosition (row, true).getCentre()));
        ASSERT_NE (menu, nullptr) << "no menu while the button is down";

        click.release();
        ASSERT_NE (menu, nullptr) << "the release closed the menu";
        EXPECT_TRUE (menu->isVisible());
        EXPECT_EQ (TestWindow::findOnDesktop<juce::AlertWindow> (0), nullptr) << "the release picked an entry";

        menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (TestWindow::pumpUntil ([&menu] { return menu == nullptr; }));
        EXPECT_TRUE (userData.getChildFile ("beta.sng").existsAsFile());
    }
}

TEST_F (Chooser, DeleteThroughTheRowMenu)
{
    show();
    ASSERT_TRUE (chooseForRow (rowOf ("beta"), 1));

    EXPECT_FALSE (userData.getChildFile ("beta.sng").exists());
    EXPECT_EQ (sorted (titlesOf (*chooser)), juce::StringArray ({ "Zeta", "alpha" }));
    ASSERT_EQ (moves.size(), 1u);
    EXPECT_EQ (moves[0].second, juce::File());

    // Dismissing the menu does nothing. Another test's window taking the keyboard focus closes
    // a popup menu at once: the click is made again then.
    juce::Component* menu = nullptr;
    for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt)
    {
        rightClickRow (rowOf ("alpha"));
        menu = findMenu (1500);
    }
    ASSERT_NE (menu, nullptr);
    menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    TestWindow::pump (50);
    EXPECT_TRUE (userData.getChildFile ("alpha.sng").exists());
}

TEST_F (Chooser, TheDocumentFollowsItsOwnFile)
{
    TrevantDocument owner;
    auto* ownChooser = owner.getFileChooser();
    const auto file = song ("mine");
    ASSERT_TRUE (owner.saveToFile (file, false));
    ownChooser->refreshRows();

    ownChooser->renameFile (file.getFullPathName(), "Mine");
    EXPECT_EQ (owner.getFilePath(), userData.getChildFile ("Mine.sng").getFullPathName());
    EXPECT_FALSE (owner.isModified());

    ownChooser->deleteFile (owner.getFilePath());
    EXPECT_EQ (owner.getFilePath(), "");
    EXPECT_TRUE (owner.isModified());   // the song now lives only in the program
}

//==============================================================================
TEST_F (Chooser, RowsArePaintedInTheirColours)
{
    show();
    TestWindow::clickComponent (chooser->getTable(), chooser->getTable().getRowPosition (1, true).getCentre());
    auto& table = chooser->getTable();
    const auto image = TestWindow::snapshot (table);

    // Beyond the columns only the row's background shows.
    const int x = table.getWidth() - 20;
    const auto selected = table.getRowPosition (1, true);
    const auto even = table.getRowPosition (2, true);
    EXPECT_EQ (image.getPixelAt (x, selected.getCentreY()), juce::Colour (0xff60787f));

    const auto background = table.getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
    EXPECT_EQ (image.getPixelAt (x, even.getCentreY()), background);

    table.deselectAllRows();
    TestWindow::pump (30);
    const auto plain = TestWindow::snapshot (table);
    const auto textColour = table.getLookAndFeel().findColour (juce::ListBox::textColourId);
    EXPECT_EQ (plain.getPixelAt (x, selected.getCentreY()), background.interpolatedWith (textColour, 0.03f));

    if (auto* dir = std::getenv ("TOLVANE_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("chooser.png"));
        juce::PNGImageFormat().writeImageToStream (TestWindow::snapshot (*chooser), out);
    }
}

TEST (SongDates, ReadAsDayMonthYearAndTime)
{
    const juce::Time morning (2025, 2, 5, 9, 7, 31, 0, true);
    EXPECT_EQ (formatSongDate (morning.toMilliseconds()), "5 Mar 2025 9:07");

    const juce::Time evening (1999, 11, 31, 23, 59, 0, 0, true);
    EXPECT_EQ (formatSongDate (evening.toMilliseconds()), "31 Dec 1999 23:59");
}

TEST (SongNames, OneCheckForEveryTypedName)
{
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        { "song", true }, { "My Song 2", true }, { ".hidden", true }, { "a..b", true }, { "~", true },
        { "", false }, { "   ", false }, { ".", false }, { "..", false }, { "a/b", false }, { "a\\b", false },
        { "/abs", false }, { "~user", true }, { "bell\a", false }, { "del\x7f", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (SongFolders::checkSingleName (c.text).isEmpty(), c.ok) << c.text;

    juce::String problem;
    const auto folder = SongFolders::getUserDataRoot();
    EXPECT_EQ (SongFolders::childNamed (folder, "x.sng", problem), folder.getChildFile ("x.sng"));
    EXPECT_EQ (SongFolders::childNamed (folder, "~x.sng", problem).getFullPathName(),
               folder.getFullPathName() + "/~x.sng");
    EXPECT_EQ (SongFolders::childNamed (folder, "../x.sng", problem), juce::File());
    EXPECT_TRUE (problem.isNotEmpty());
}
}
