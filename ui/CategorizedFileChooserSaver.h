#pragma once

#include "core/FileGlancer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class DirectoryView;

using ChooserMode = int;

// One row of the song table.
struct SongFileEntry
{
    juce::String path;
    juce::String title;                 // the file name without its extension
    juce::int64 lastModified = 0;       // ms since 1970; 0 when unknown
};

// Lists the song files of a folder (created when missing): plain files whose extension is
// ".sng" exactly and that the glancer accepts, in the order the file system lists them. Links,
// pipes and devices are never opened.
void scanSongFiles (const juce::String& folder, std::vector<SongFileEntry>& rows, FileGlancer* glancer);

// "5 Mar 2025 9:07" in local time.
juce::String formatSongDate (juce::int64 millisecondsSince1970);

// The song file chooser shown in the "File" dialog: the folder tree on the left, the songs of
// the selected folder in a table, a name field and the buttons of the mode. It never reads or
// writes a song itself: Save and Load hand a path to the document's callbacks, which close the
// dialog. Rows can be deleted and renamed from their menu, only inside the user-data folder.
class CategorizedFileChooserSaver : public juce::Component,
                                    public juce::TableListBoxModel
{
public:
    // 0: load or save ("Load", "Save"); 1: save or discard ("Save", "Discard").
    static constexpr ChooserMode loadOrSave = 0;
    static constexpr ChooserMode saveOrDiscard = 1;

    // The smallest size at which the folders, a few rows, the name field and both buttons show.
    static constexpr int minimumWidth = 480;
    static constexpr int minimumHeight = 200;

    enum ColumnId
    {
        titleColumn = 1,
        dateColumn = 2
    };

    explicit CategorizedFileChooserSaver (FileGlancer* glancer);
    ~CategorizedFileChooserSaver() override;

    void setMode (ChooserMode newMode);
    ChooserMode getMode() const noexcept { return mode; }

    // Shows another folder's songs (the folder tree calls it when a folder is selected).
    void setCurrentFolder (const juce::String& folder);
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }

    // Lists the current folder again, keeping the selected song selected and its title in the
    // name field.
    void refreshRows();

    // Shows the file's folder, when the tree has it, and selects its row.
    void selectFile (const juce::File& file);
    // Selects the first row with that title; the name field shows the title whether a row has it
    // or not.
    void selectRowByTitle (const juce::String& title);

    // The file of the selected row; an empty File when no row is selected.
    juce::File getSelectedFile() const;
    juce::String getNameFieldText() const { return nameField.getText(); }

    // As a "File" dialog opens: the name field takes the keys, its text selected, so that a name
    // typed at once replaces it. It is the first to take them wherever the window passes them on.
    void giveKeysToNameField();

    // Renames the song of a row to the text, in its folder. Refused with a message when the text
    // is no single name or another file has that name; a failed rename changes nothing.
    void renameFile (const juce::String& path, const juce::String& text);
    // Deletes the song of a row; refused outside the user-data folder.
    void deleteFile (const juce::String& path);

    const std::vector<SongFileEntry>& getRows() const noexcept { return rows; }
    DirectoryView& getDirectoryView() noexcept { return *directoryView; }
    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextEditor& getNameField() noexcept { return nameField; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getDiscardButton() noexcept { return discardButton; }

    // The document's callbacks: the path to save to, the path to load, give up the song.
    std::function<void (const juce::String&)> onSave;
    std::function<void (const juce::String&)> onLoad;
    std::function<void()> onClose;
    // A song file or folder was renamed (to is the new place) or deleted (to is an empty File),
    // so that the document can follow its own file.
    std::function<void (const juce::File& from, const juce::File& to)> onMoved;

    // Called by the folder tree when a folder it shows was renamed: paths that lay in it move.
    void folderMoved (const juce::File& from, const juce::File& to);

    //==============================================================================
    // juce::TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void resized() override;

private:
    bool isInBackup() const;
    void applySaveRule();
    void showSelectedTitle();
    void saveClicked();
    void loadClicked();
    void showRowMenu (int rowNumber);
    int findRow (const juce::String& path) const;
    // The rows in the order of a header column (other ids leave them as they are).
    void sortRows (int columnId, bool forwards);
    // After the rows changed: puts them in the order the header shows, highlights the row of the
    // path (none: no row) and shows them.
    void showInShownOrder (const juce::String& highlightedPath);
    void highlightRowOf (const juce::String& path);

    FileGlancer* glancer = nullptr;
    juce::String userDataFolder;
    juce::String backupFolder;
    std::unique_ptr<DirectoryView> directoryView;
    juce::TableListBox table;
    // Escape goes on to the dialog, which closes, as it does from anywhere else inside: the key
    // itself, and its going down and up, which the dialog's close button takes as its shortcut.
    // Return stays with the field.
    struct NameField : juce::TextEditor
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            return key != juce::KeyPress::escapeKey && juce::TextEditor::keyPressed (key);
        }

        bool keyStateChanged (bool isKeyDown) override
        {
            if (isKeyDown && juce::KeyPress (juce::KeyPress::escapeKey).isCurrentlyDown())
                return false;

            return juce::TextEditor::keyStateChanged (isKeyDown);
        }
    };

    NameField nameField;

    // A row's menu opens as the right button goes down on it, highlighted or not, as the folder
    // tree's does: the table reports a click on a highlighted row only at a release within 300 ms
    // of the press, and a slower hand got no menu there.
    struct RowMenuOpener : juce::MouseListener
    {
        explicit RowMenuOpener (CategorizedFileChooserSaver& c) : chooser (c) {}
        void mouseDown (const juce::MouseEvent&) override;
        CategorizedFileChooserSaver& chooser;
    };

    RowMenuOpener rowMenuOpener { *this };
    juce::TextButton saveButton { "Save" };
    juce::TextButton loadButton { "Load" };
    juce::TextButton discardButton { "Discard" };
    std::vector<SongFileEntry> rows;
    ChooserMode mode = loadOrSave;
    juce::String currentFolder;
    // Set while the highlight moves with its song: the name field keeps what it holds.
    bool keepNameField = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorizedFileChooserSaver)
};
