/*
 * Lists the song files of one folder into rows and shows them in a sortable two-column table
 * beside a folder tree, with a name field and buttons that depend on the mode. The rows vector is
 * the shared state: scanSongFiles fills it, sortRows orders it by the header's sort, and most
 * changes pass through showInShownOrder, which re-sorts, updates the table and re-highlights a row
 * by its path. Selecting a row copies its title into the name field unless keepNameField is set,
 * so moving the highlight after a re-sort leaves typed text alone. Save and Load check the typed
 * name and the folder, then hand a full path to onSave or onLoad, while rename and delete act on
 * disk and report through onMoved.
 */
#include "ui/CategorizedFileChooserSaver.h"

#include "core/Globals.h"
#include "core/platform/FolderEntries.h"
#include "ui/DirectoryView.h"
#include "ui/SongFolders.h"

#include <algorithm>

namespace
{
// Capacity reserved before each scan; the vector still grows past it.
constexpr int reservedRows = 100;
// Layout sizes in pixels: tree column width, bottom strip height and button slot width, each
// clamped in resized.
constexpr int treeWidth = 200;
constexpr int stripHeight = 30;
constexpr int buttonSlotWidth = 80;

// The extension: from the last dot when it comes after the last separator.
juce::String extensionOf (const juce::String& fileName)
{
    // lastIndexOfChar gives -1 when there is no dot, which yields an empty String; "a.b.x" yields
    // ".x".
    const int dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (dot) : juce::String();
}

juce::String titleOf (const juce::String& fileName)
{
    // The title keeps everything before the last dot, so "a.b.x" becomes "a.b"; a name with no dot
    // is its own title.
    const int dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}
}

void scanSongFiles (const juce::String& folder, std::vector<SongFileEntry>& rows, FileGlancer* glancer)
{
    // The caller's old rows are always discarded, even when nothing matches.
    rows.clear();
    rows.reserve (reservedRows);

    const juce::File directory (folder);

    // A missing folder is created before it is listed.
    if (! directory.exists())
        directory.createDirectory();

    // Only plain files are requested; the extension must equal songFileExtension exactly, and
    // String's != compares case-sensitively.
    for (auto& entry : Platform::listFolder (directory, Platform::EntryKind::plainFiles))
    {
        const auto name = entry.file.getFileName();

        if (extensionOf (name) != songFileExtension)
            continue;

        // A null glancer accepts every file with the right extension.
        if (glancer != nullptr && ! glancer->isAcceptableFile (entry.file))
            continue;

        // Rows keep the listing order; callers sort them afterwards through showInShownOrder.
        rows.push_back ({ entry.file.getFullPathName(), titleOf (name), entry.lastModifiedMs });
    }
}

juce::String formatSongDate (juce::int64 millisecondsSince1970)
{
    const juce::Time time (millisecondsSince1970);
    // Local time; minutes are padded to two digits but hours are not, so 9 hours and 7 minutes
    // gives "9:07".
    return juce::String (time.getDayOfMonth()) + " " + time.getMonthName (true) + " " + juce::String (time.getYear())
           + " " + juce::String (time.getHours()) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2);
}

//==============================================================================
CategorizedFileChooserSaver::CategorizedFileChooserSaver (FileGlancer* g)
    : glancer (g),
      userDataFolder (SongFolders::getUserDataRoot().getFullPathName()),
      backupFolder (SongFolders::getBackupRoot().getFullPathName()),
      currentFolder (userDataFolder)
{
    // The directory view is built first, and the first listing follows so the rows exist before
    // the table gets its model.
    directoryView = std::make_unique<DirectoryView> (this);
    scanSongFiles (currentFolder, rows, glancer);

    table.setModel (this);
    table.setOutlineThickness (0);
    // Listening with children included lets rowMenuOpener see presses on the row components inside
    // the table; the destructor removes it.
    table.addMouseListener (&rowMenuOpener, true);
    auto& header = table.getHeader();
    header.addColumn ("Title", titleColumn, 200, 30, -1);
    header.addColumn ("Last Modifed", dateColumn, 200, 30, -1);
    header.setSortColumnId (titleColumn, true);

    nameField.onTextChange = [this] { applySaveRule(); };

    // Save starts disabled; applySaveRule enables it only for non-blank text in a writable folder
    // outside the backup.
    saveButton.setEnabled (false);
    saveButton.onClick = [this] { saveClicked(); };
    loadButton.onClick = [this] { loadClicked(); };
    discardButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };

    setSize (700, 300);
    addAndMakeVisible (*directoryView);
    addAndMakeVisible (table);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (loadButton);
    addAndMakeVisible (discardButton);
    addAndMakeVisible (nameField);
    // setMode ends by calling resized, so the size set above is already in place when the buttons
    // are laid out.
    setMode (loadOrSave);

    // A window that passes the keys on gives them to the name field first.
    nameField.setExplicitFocusOrder (1);
}

CategorizedFileChooserSaver::~CategorizedFileChooserSaver()
{
    // Listener and model are detached first, so the table holds no pointer into this chooser while
    // its members are destroyed.
    table.removeMouseListener (&rowMenuOpener);
    table.setModel (nullptr);
}

//==============================================================================
void CategorizedFileChooserSaver::setMode (ChooserMode newMode)
{
    mode = newMode;

    // Any other mode value leaves the buttons' visibility as it was.
    if (mode == loadOrSave)
    {
        saveButton.setVisible (true);
        loadButton.setVisible (true);
        discardButton.setVisible (false);
    }
    else if (mode == saveOrDiscard)
    {
        saveButton.setVisible (true);
        loadButton.setVisible (false);
        discardButton.setVisible (true);
    }

    resized();
}

void CategorizedFileChooserSaver::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The tree column is 200 pixels, or the whole width when the chooser is narrower.
    const int left = juce::jmin (w, treeWidth);

    // The tree stays 5 pixels short of the table and of the bottom edge.
    directoryView->setBounds (0, 0, juce::jmin (left, 195), juce::jmax (0, h - 5));

    // The strip is 30 pixels high, or the whole height when that is smaller.
    const int strip = juce::jmin (h, stripHeight);
    table.setBounds (left, 0, w - left, h - strip);

    // Button slots from the right end of the strip.
    int slotEnd = w;
    auto placeInSlot = [&] (juce::Button& button)
    {
        // Each slot is 80 wide unless less room remains right of the tree: at width 300, left is
        // 200, so the first slot spans 220–300 and the second 200–220, a 10-pixel button.
        const int slot = juce::jmin (buttonSlotWidth, juce::jmax (0, slotEnd - left));
        const int start = slotEnd - slot;
        button.setBounds (start + 5, h - strip + 5, juce::jmax (0, slot - 10), juce::jmax (0, strip - 10));
        slotEnd = start;
    };

    // Load sits rightmost in loadOrSave and Save rightmost in saveOrDiscard; each button is inset
    // 5 pixels inside its slot.
    if (mode == loadOrSave)
    {
        placeInSlot (loadButton);
        placeInSlot (saveButton);
    }
    else if (mode == saveOrDiscard)
    {
        placeInSlot (saveButton);
        placeInSlot (discardButton);
    }

    // The field takes whatever the slots left: at width 700 the slots end at 540, so it spans
    // 200–540.
    nameField.setBounds (left, h - strip + 5, juce::jmax (0, slotEnd - left), juce::jmax (0, strip - 10));
}

//==============================================================================
bool CategorizedFileChooserSaver::isInBackup() const
{
    // The test is on the current folder, not on any row, so every row of a folder within the
    // backup gets no menu.
    return SongFolders::isWithin (juce::File (currentFolder), juce::File (backupFolder));
}

void CategorizedFileChooserSaver::applySaveRule()
{
    saveButton.setEnabled (! isInBackup()
                           && SongFolders::isWritableSongFolder (juce::File (currentFolder))
                           && nameField.getText().trim().isNotEmpty());
}

void CategorizedFileChooserSaver::setCurrentFolder (const juce::String& folder)
{
    // Choosing the folder shown already keeps rows, selection and name field as they are.
    if (SongFolders::isSameFile (juce::File (folder), juce::File (currentFolder)))
        return;

    currentFolder = folder;
    applySaveRule();

    // The selection is cleared before the rows are swapped, so no selected index outlives the
    // listing it referred to; the name field keeps its text.
    std::vector<SongFileEntry> fresh;
    scanSongFiles (currentFolder, fresh, glancer);
    table.deselectAllRows();
    rows.swap (fresh);
    // An empty path leaves no row highlighted in the new folder.
    showInShownOrder ({});
}

void CategorizedFileChooserSaver::refreshRows()
{
    // The selection is captured by path, because row indices change with the new listing.
    const auto selected = getSelectedFile();
    scanSongFiles (currentFolder, rows, glancer);
    showInShownOrder (selected.getFullPathName());

    if (table.getSelectedRow() >= 0)
        table.scrollToEnsureRowIsOnscreen (table.getSelectedRow());

    // Puts the highlighted song's title back even when highlightRowOf found that row selected
    // already and sent no notification.
    showSelectedTitle();
}

void CategorizedFileChooserSaver::sortRows (int columnId, bool forwards)
{
    // stable_sort keeps ties in their previous order; titles use String::compare, which is
    // case-sensitive.
    if (columnId == titleColumn)
        std::stable_sort (rows.begin(), rows.end(), [forwards] (const SongFileEntry& a, const SongFileEntry& b)
        {
            const int order = a.title.compare (b.title);
            return forwards ? order < 0 : order > 0;
        });
    else if (columnId == dateColumn)
        std::stable_sort (rows.begin(), rows.end(), [forwards] (const SongFileEntry& a, const SongFileEntry& b)
        {
            // Backwards puts the newest first.
            return forwards ? a.lastModified < b.lastModified : a.lastModified > b.lastModified;
        });
}

void CategorizedFileChooserSaver::showInShownOrder (const juce::String& highlightedPath)
{
    // The header shows a sort: a listing in the file system's order under it reads as unsorted.
    auto& header = table.getHeader();
    sortRows (header.getSortColumnId(), header.isSortedForwards());
    // The table is refreshed after the sort and the highlight placed last, once the indices are
    // final.
    table.updateContent();
    highlightRowOf (highlightedPath);
    table.repaint();
}

void CategorizedFileChooserSaver::highlightRowOf (const juce::String& path)
{
    // A path absent from rows, including the path of an empty File, clears the selection.
    const int row = findRow (path);

    if (row < 0)
    {
        table.deselectAllRows();
        return;
    }

    if (row == table.getSelectedRow())
        return;

    // The highlight follows its song; what the name field holds stays.
    const juce::ScopedValueSetter<bool> keep (keepNameField, true);
    // Arguments true, true: the view does not scroll and other rows are deselected; keepNameField
    // returns to false when this scope ends.
    table.selectRow (row, true, true);
}

void CategorizedFileChooserSaver::showSelectedTitle()
{
    // Selecting the row that is selected already tells the model nothing, so the field is set
    // here too: it would keep whatever was typed before.
    const int row = table.getSelectedRow();

    // An out-of-range row, including -1 for none, leaves the field alone; sending the change
    // message makes onTextChange rerun applySaveRule.
    if (juce::isPositiveAndBelow (row, (int) rows.size()))
        nameField.setText (rows[(size_t) row].title, true);
}

void CategorizedFileChooserSaver::folderMoved (const juce::File& from, const juce::File& to)
{
    const juce::File current (currentFolder);

    // Moves of folders that do not contain the current one leave the listing untouched.
    if (! SongFolders::isWithin (current, from))
        return;

    // The rows' paths lay in the old place: list the folder again where it is now.
    const auto moved = SongFolders::isSameFile (current, from) ? to : to.getChildFile (current.getRelativePathFrom (from));
    currentFolder = moved.getFullPathName();
    // The save rule is rechecked for the new place before the listing is redone.
    applySaveRule();
    refreshRows();
}

//==============================================================================
void CategorizedFileChooserSaver::selectFile (const juce::File& file)
{
    // When the tree lacks the folder, rows and field stay as they were; the row is matched by name
    // without extension, as titleOf builds titles.
    if (directoryView->selectFolder (file.getParentDirectory().getFullPathName()))
        selectRowByTitle (file.getFileNameWithoutExtension());
}

void CategorizedFileChooserSaver::selectRowByTitle (const juce::String& title)
{
    // The first row whose title matches wins.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].title == title)
        {
            // Scrolls and deselects others; showSelectedTitle then sets the field even when the
            // row was already selected.
            table.selectRow ((int) i, false, true);
            table.scrollToEnsureRowIsOnscreen ((int) i);
            showSelectedTitle();
            return;
        }
    }

    // With no match nothing is highlighted, and the field offers the title as a name to save
    // under.
    table.deselectAllRows();
    nameField.setText (title, true);
}

void CategorizedFileChooserSaver::giveKeysToNameField()
{
    // Selected text is replaced by the first key typed.
    nameField.selectAll();

    // Before the system gives the window the focus the field cannot take the keys; the window
    // then passes them on.
    if (nameField.isShowing())
        nameField.grabKeyboardFocus();
}

juce::File CategorizedFileChooserSaver::getSelectedFile() const
{
    const int row = table.getSelectedRow();
    // -1 or any index past the rows gives an empty File, which matches no row when passed back by
    // path.
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? juce::File (rows[(size_t) row].path) : juce::File();
}

int CategorizedFileChooserSaver::findRow (const juce::String& path) const
{
    // Linear scan comparing full paths exactly; -1 when none matches.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].path == path)
            return (int) i;

    return -1;
}

//==============================================================================
namespace
{
// The song file of a typed name: the name itself must pass the check, the file sit in the folder.
juce::File songFileNamed (const juce::File& folder, const juce::String& name, juce::String& problem)
{
    // checkSingleName fills problem, and childNamed is asked only when it is empty; either failure
    // gives an empty File.
    problem = SongFolders::checkSingleName (name);
    // The extension is appended, so typing "x" targets "x" plus songFileExtension inside the
    // folder.
    return problem.isEmpty() ? SongFolders::childNamed (folder, name + songFileExtension, problem) : juce::File();
}
}

void CategorizedFileChooserSaver::saveClicked()
{
    const juce::File folder (currentFolder);
    juce::String problem;
    const auto target = songFileNamed (folder, nameField.getText(), problem);

    // A default File marks a refused name, and problem holds the message.
    if (target == juce::File())
    {
        SongFolders::tell (this, "Save", problem);
        return;
    }

    // Checked again at click time, not only through the button's enabled state.
    if (! SongFolders::isWritableSongFolder (folder) || isInBackup())
    {
        SongFolders::tell (this, "Save", "Songs are saved in the user data folders only.");
        return;
    }

    // The highlight is captured by path before onSave and restored after the rescan, which lists a
    // newly written song in sorted place.
    const auto highlighted = getSelectedFile();

    if (onSave != nullptr)
        onSave (target.getFullPathName());

    scanSongFiles (currentFolder, rows, glancer);
    showInShownOrder (highlighted.getFullPathName());
}

void CategorizedFileChooserSaver::loadClicked()
{
    juce::String problem;
    const auto target = songFileNamed (juce::File (currentFolder), nameField.getText(), problem);

    if (target == juce::File())
    {
        SongFolders::tell (this, "Load", problem);
        return;
    }

    // Load requires an existing plain file; a typed name without one is refused with a message.
    if (! Platform::isPlainFile (target))
    {
        SongFolders::tell (this, "Load", "There is no song named " + nameField.getText() + " in this folder.");
        return;
    }

    if (onLoad != nullptr)
        onLoad (target.getFullPathName());
}

//==============================================================================
void CategorizedFileChooserSaver::renameFile (const juce::String& path, const juce::String& text)
{
    // Blank text does nothing, so clearing the prompt leaves the song as it was.
    if (text.trim().isEmpty())
        return;

    const juce::File old (path);
    juce::String problem;
    const auto renamed = songFileNamed (old.getParentDirectory(), text, problem);

    if (renamed == juce::File())
    {
        SongFolders::tell (this, "Rename", problem);
        return;
    }

    // Items outside the user-data area are left alone without a message.
    if (! SongFolders::isDeletableUserItem (old))
        return;

    // When the target is the same file the disk is untouched, but the row's title and path are
    // still rewritten below.
    if (! SongFolders::isSameFile (renamed, old))
    {
        const auto result = Platform::renameWithoutReplacing (old, renamed);

        // A failure leaves rows and disk unchanged and reports the platform's message.
        if (result.failed())
        {
            SongFolders::tell (this, "Rename", old.getFileNameWithoutExtension() + " could not be renamed to " + text + ": "
                                                   + result.getErrorMessage());
            return;
        }

        // onMoved is called only after the rename succeeded.
        if (onMoved != nullptr)
            onMoved (old, renamed);
    }

    const int row = findRow (path);

    if (row >= 0)
    {
        // The row keeps its date; its title becomes the text as typed.
        rows[(size_t) row].title = text;
        rows[(size_t) row].path = renamed.getFullPathName();
    }

    // A new title may belong elsewhere in a title sort.
    showInShownOrder (getSelectedFile().getFullPathName());
    showSelectedTitle();
}

void CategorizedFileChooserSaver::deleteFile (const juce::String& path)
{
    const juce::File file (path);

    // Only plain files in the user-data area are deleted; anything else is ignored silently.
    if (! SongFolders::isDeletableUserItem (file) || ! Platform::isPlainFile (file))
        return;

    if (! file.deleteFile())
    {
        SongFolders::tell (this, "Delete", file.getFileNameWithoutExtension() + " could not be deleted.");
        return;
    }

    // Captured by path: when the deleted row was the selected one, its path is gone and no row
    // stays highlighted.
    const auto highlighted = getSelectedFile();
    const int row = findRow (path);

    if (row >= 0)
        rows.erase (rows.begin() + row);

    showInShownOrder (highlighted.getFullPathName());

    // An empty File as destination tells the document the song no longer exists.
    if (onMoved != nullptr)
        onMoved (file, {});
}

void CategorizedFileChooserSaver::showRowMenu (int rowNumber)
{
    juce::PopupMenu menu;
    // Ids 1 and 2 are matched in the callback; a dismissed menu gives 0 and does nothing.
    menu.addItem (1, "Delete");
    menu.addItem (2, "Rename");
    menu.setLookAndFeel (&getLookAndFeel());

    // Path and title are copied now, since the rows may change before the menu returns.
    const auto path = rows[(size_t) rowNumber].path;
    const auto title = rows[(size_t) rowNumber].title;
    // The pointer becomes null if the chooser is deleted while the menu or the rename prompt is
    // open; both callbacks check it.
    juce::Component::SafePointer<CategorizedFileChooserSaver> safe (this);

    // The pointer on the menu's top edge, above its first entry: a menu takes the release of the
    // press that opened it, when it comes a quarter of a second later, as a pick of the entry under
    // the pointer; and one opened just off the pointer closed at once at times.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + juce::Desktop::getMousePosition().translated (0, -1)),
                        [safe, path, title] (int chosen)
                        {
                            if (safe == nullptr)
                                return;

                            if (chosen == 1)
                                safe->deleteFile (path);
                            else if (chosen == 2)
                                SongFolders::askForText (safe.getComponent(), "Rename", "Input new name", "File name", title,
                                                         [safe, path] (const juce::String& text)
                                                         {
                                                             // Checked again, since the rename prompt can outlive
                                                             // the chooser as well.
                                                             if (safe != nullptr)
                                                                 safe->renameFile (path, text);
                                                         });
                        });
}

//==============================================================================
int CategorizedFileChooserSaver::getNumRows()
{
    return (int) rows.size();
}

void CategorizedFileChooserSaver::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
    {
        g.fillAll (selectedRowColour);
        return;
    }

    // Odd rows get the background mixed 3% toward the text colour; even rows keep the table's own
    // background.
    if (rowNumber % 2 != 0)
    {
        const auto background = getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
        g.fillAll (background.interpolatedWith (getLookAndFeel().findColour (juce::ListBox::textColourId), 0.03f));
    }
}

void CategorizedFileChooserSaver::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // Row numbers outside rows draw nothing.
    if (! juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
        return;

    const auto& row = rows[(size_t) rowNumber];
    juce::String text;

    if (columnId == titleColumn)
        text = row.title;
    else if (columnId == dateColumn)
        text = formatSongDate (row.lastModified);

    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    // Inset 2 pixels at each side; text too wide for the cell ends in an ellipsis.
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);

    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    // A 1-pixel line in the background colour at the cell's right edge separates the columns.
    g.fillRect (width - 1, 0, 1, height);
}

void CategorizedFileChooserSaver::RowMenuOpener::mouseDown (const juce::MouseEvent& event)
{
    auto& table = chooser.table;

    // Only popup-menu presses on an enabled table outside the backup folder open a menu.
    if (! event.mods.isPopupMenu() || ! table.isEnabled() || chooser.isInBackup())
        return;

    // The row pressed, whatever part of it (the header and the empty space below have none).
    for (auto* c = event.eventComponent; c != nullptr && c != &table; c = c->getParentComponent())
    {
        // Walks up from the pressed component toward the table; the first ancestor the table knows
        // as a row gives the row.
        const auto rowNumber = table.getRowNumberOfComponent (c);

        if (rowNumber >= 0)
        {
            if (juce::isPositiveAndBelow (rowNumber, (int) chooser.rows.size()))
                chooser.showRowMenu (rowNumber);

            // Stops at the first row found, whether or not it was in range.
            return;
        }
    }
}

void CategorizedFileChooserSaver::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Sorting moves rows by index, so the selected song is captured by path and reselected at its
    // new index.
    const auto selected = getSelectedFile();
    sortRows (newSortColumnId, isForwards);

    // The highlight stays on its song, whose title the name field shows, wherever it moved.
    const int row = findRow (selected.getFullPathName());

    // Arguments true, true: no scrolling, others deselected.
    if (row >= 0 && row != table.getSelectedRow())
        table.selectRow (row, true, true);
}

void CategorizedFileChooserSaver::selectedRowsChanged (int lastRowSelected)
{
    // Set by highlightRowOf while it moves the highlight, so a re-sort or rescan does not
    // overwrite typed text.
    if (keepNameField)
        return;

    // A deselection, reported as -1, leaves the field as it is.
    if (juce::isPositiveAndBelow (lastRowSelected, (int) rows.size()))
        nameField.setText (rows[(size_t) lastRowSelected].title, true);
}
