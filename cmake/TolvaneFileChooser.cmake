# JUCE 7.0.5's file browser keeps what was chosen when the highlight moves to something it cannot
# choose: in a chooser of files whose name box only shows the choice (several files may be
# chosen), a click on a folder, or entering another folder, leaves the files chosen before in the
# box, and Open takes them from the folder left behind. A folder highlighted alone leaves Open
# disabled, so Open cannot enter it either. The copies below choose exactly what the highlight
# holds that can be chosen (nothing, when that is nothing), and Open with a folder highlighted and
# nothing chosen enters the folder, as a double click does.
#
# Its file list shows and picks rows by their place in the folder's listing, which the browser's
# thread goes on filling, in sorted order, while the list is shown: rows arrived above a highlighted
# one move the entry under the highlight without the choice following it, and a click between
# the thread's additions and the list's update picks an entry that row did not show. The copy of
# the list below shows, picks and reports the entries as the listing held them at its last
# update, and moves its selection with the entries it holds, as rows arrive, so the highlight,
# "file:" and Open stay on what was clicked. The row the selection goes on from stays where it
# stood in view: rows arriving above it no longer push it out of sight.
# A file chosen by name (the browser's setFileName) once its folder is read shows that folder in
# the list at once, before the listing's news come; JUCE's list then took the news for a change of
# folder and let the file go. The list now lets its selection go only when its rows change folder.
# A JUCE without the fault is compiled as it is (cmake/TolvaneJucePatch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_filebrowser_dir "${JUCE_MODULES_DIR}/juce_gui_basics/filebrowser")

tolvane_patch_juce_file(tolvane_browser_text "${tolvane_filebrowser_dir}/juce_FileBrowserComponent.cpp"
    "A file chooser's choice follows its highlight"
    [=[
    if (newFilenames.size() > 0)
        filenameBox.setText (newFilenames.joinIntoString (", "), false);

    sendListenerChangeMessage();
]=] [=[
    if (newFilenames.size() > 0)
    {
        filenameBox.setText (newFilenames.joinIntoString (", "), false);
    }
    else if (filenameBox.isReadOnly())
    {
        chosenFiles.clear();
        filenameBox.setText ({}, false);
    }

    sendListenerChangeMessage();
]=])

tolvane_patch_juce_file(tolvane_chooser_box_text "${tolvane_filebrowser_dir}/juce_FileChooserDialogBox.cpp"
    "A file chooser's choice follows its highlight"
    [=[
    content->okButton.setEnabled (content->chooserComponent.currentFileIsValid());
]=] [=[
    content->okButton.setEnabled (content->chooserComponent.currentFileIsValid()
                                   || content->chooserComponent.getHighlightedFile().isDirectory());
]=]
    [=[
void FileChooserDialogBox::okButtonPressed()
{
]=] [=[
void FileChooserDialogBox::okButtonPressed()
{
    if (! content->chooserComponent.currentFileIsValid()
         && content->chooserComponent.getHighlightedFile().isDirectory())
    {
        content->chooserComponent.setRoot (content->chooserComponent.getHighlightedFile());
        return;
    }

]=])

# The list's rows as the listing held them at the list's last update, and the entries its
# selection holds. Kept beside the list (its class is declared in JUCE's header, which stays as
# it is), on the message thread, for each list while it exists.
set(tolvane_file_list_shown [=[
//==============================================================================
struct FileListShownEntries
{
    File directory;
    std::vector<DirectoryContentsList::FileInfo> entries;
    StringArray chosenNames;    // the entries the selection holds, which the rows follow
    String anchorName;          // the entry a Shift+click or an arrow key goes on from
    bool following = false;     // the selection is being put back on the rows of its entries
};

static std::map<const FileListComponent*, FileListShownEntries>& fileListsShownEntries()
{
    // Never destroyed: a list may outlive the statics at exit.
    static auto& lists = *new std::map<const FileListComponent*, FileListShownEntries>();
    return lists;
}

static FileListShownEntries& shownEntriesOf (const FileListComponent& list)
{
    return fileListsShownEntries()[&list];
}

// The listing's entries now. Its thread adds entries while they are copied, each under the
// listing's lock and only ever adding while it reads one folder: copied again until none came.
static std::vector<DirectoryContentsList::FileInfo> entriesListedIn (const DirectoryContentsList& listing)
{
    std::vector<DirectoryContentsList::FileInfo> entries;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto count = listing.getNumFiles();
        entries.clear();
        entries.reserve ((size_t) count);

        DirectoryContentsList::FileInfo info;

        for (int i = 0; i < count && listing.getFileInfo (i, info); ++i)
            entries.push_back (info);

        if ((int) entries.size() == count && listing.getNumFiles() == count)
            break;
    }

    return entries;
}

// The rows of the names, looked up once for all of them: a selection may hold every row.
static std::unordered_map<String, int> shownRowsNamed (const FileListShownEntries& shown, const StringArray& names)
{
    std::unordered_map<String, int> rows;

    if (names.isEmpty())
        return rows;

    for (const auto& name : names)
        rows.emplace (name, -1);

    for (size_t i = 0; i < shown.entries.size(); ++i)
        if (auto row = rows.find (shown.entries[i].filename); row != rows.end())
            row->second = (int) i;

    return rows;
}

static File shownFileAt (const FileListComponent& list, int row)
{
    const auto& shown = shownEntriesOf (list);

    if (isPositiveAndBelow (row, (int) shown.entries.size()))
        return shown.directory.getChildFile (shown.entries[(size_t) row].filename);

    return {};
}

// Shows what the listing holds now, the selection on the rows of the entries it held. An entry
// not listed (yet) stays chosen while the folder is still read, and is let go once it is read
// whole without it; the browser is then told. The row the selection goes on from stays where it
// stood in view as rows arrive above it. True when the rows show another folder than before: the
// list lets the selection go then, as it always did (the caller deselects every row).
static bool showListedEntries (FileListComponent& list)
{
    auto& listing = list.directoryContentsList;
    auto& shown = shownEntriesOf (list);
    const bool wholeFolder = ! listing.isStillLoading();
    const bool sameFolder = shown.directory == listing.getDirectory();

    shown.directory = listing.getDirectory();
    shown.entries = entriesListedIn (listing);

    if (! sameFolder)
    {
        shown.chosenNames.clear();
        shown.anchorName.clear();
        list.updateContent();
        return true;
    }

    auto& viewport = *list.getViewport();
    const auto anchorBefore = list.getLastRowSelected();
    const auto anchorFromTop = anchorBefore * list.getRowHeight() - viewport.getViewPositionY();
    const bool anchorInView = list.isRowSelected (anchorBefore) && anchorFromTop > -list.getRowHeight()
                               && anchorFromTop < viewport.getViewHeight();

    const ScopedValueSetter<bool> following (shown.following, true);
    list.updateContent();

    SparseSet<int> rows;
    StringArray stillChosen;
    int anchorRow = -1;
    const auto chosenRows = shownRowsNamed (shown, shown.chosenNames);

    for (const auto& name : shown.chosenNames)
    {
        const auto row = chosenRows.at (name);

        if (row >= 0)
        {
            stillChosen.add (name);

            if (name == shown.anchorName)
                anchorRow = row;
            else
                rows.addRange ({ row, row + 1 });
        }
        else if (! wholeFolder)
        {
            stillChosen.add (name);
        }
    }

    list.setSelectedRows (rows, dontSendNotification);

    if (anchorRow >= 0)
    {
        list.selectRow (anchorRow, true, false);

        if (anchorInView)
            viewport.setViewPosition (viewport.getViewPositionX(), jmax (0, anchorRow * list.getRowHeight() - anchorFromTop));
    }

    if (stillChosen != shown.chosenNames)
    {
        shown.chosenNames = stillChosen;
        const auto anchor = list.getLastRowSelected();
        shown.anchorName = isPositiveAndBelow (anchor, (int) shown.entries.size()) ? shown.entries[(size_t) anchor].filename
                                                                                 : String();
        list.sendSelectionChangeMessage();
    }

    return false;
}

//==============================================================================
FileListComponent::FileListComponent (DirectoryContentsList& listToShow)
    : ListBox ({}, this),
      DirectoryContentsDisplayComponent (listToShow),
      lastDirectory (listToShow.getDirectory())
{
    shownEntriesOf (*this) = {};
    shownEntriesOf (*this).directory = listToShow.getDirectory();
    setTitle ("Files");
    directoryContentsList.addChangeListener (this);
}

FileListComponent::~FileListComponent()
{
    directoryContentsList.removeChangeListener (this);
    fileListsShownEntries().erase (this);
}
]=])
tolvane_patch_juce_file(tolvane_file_list_text "${tolvane_filebrowser_dir}/juce_FileListComponent.cpp"
    "A file list's rows and selection follow the entries as they are listed"
    [=[
//==============================================================================
FileListComponent::FileListComponent (DirectoryContentsList& listToShow)
    : ListBox ({}, this),
      DirectoryContentsDisplayComponent (listToShow),
      lastDirectory (listToShow.getDirectory())
{
    setTitle ("Files");
    directoryContentsList.addChangeListener (this);
}

FileListComponent::~FileListComponent()
{
    directoryContentsList.removeChangeListener (this);
}
]=] "${tolvane_file_list_shown}"
    [=[
File FileListComponent::getSelectedFile (int index) const
{
    return directoryContentsList.getFile (getSelectedRow (index));
}
]=] [=[
File FileListComponent::getSelectedFile (int index) const
{
    return shownFileAt (*this, getSelectedRow (index));
}
]=]
    [=[
    if (! directoryContentsList.isStillLoading())
    {
        for (int i = directoryContentsList.getNumFiles(); --i >= 0;)
        {
            if (directoryContentsList.getFile (i) == f)
            {
                fileWaitingToBeSelected = File();

                updateContent();
                selectRow (i);
                return;
            }
        }
    }
]=] [=[
    if (! directoryContentsList.isStillLoading())
    {
        showListedEntries (*this);

        for (int i = getNumRows(); --i >= 0;)
        {
            if (shownFileAt (*this, i) == f)
            {
                fileWaitingToBeSelected = File();
                selectRow (i);
                return;
            }
        }
    }
]=]
    [=[
void FileListComponent::changeListenerCallback (ChangeBroadcaster*)
{
    updateContent();

    if (lastDirectory != directoryContentsList.getDirectory())
    {
]=] [=[
void FileListComponent::changeListenerCallback (ChangeBroadcaster*)
{
    // The rows may show the listing's folder already (a file was chosen there by name once it was
    // read), and their selection is then the folder's own.
    if (showListedEntries (*this))
    {
]=]
    [=[
int FileListComponent::getNumRows()
{
    return directoryContentsList.getNumFiles();
}

String FileListComponent::getNameForRow (int rowNumber)
{
    return directoryContentsList.getFile (rowNumber).getFileName();
}
]=] [=[
int FileListComponent::getNumRows()
{
    return (int) shownEntriesOf (*this).entries.size();
}

String FileListComponent::getNameForRow (int rowNumber)
{
    return shownFileAt (*this, rowNumber).getFileName();
}
]=]
    [=[
    DirectoryContentsList::FileInfo fileInfo;
    comp->update (directoryContentsList.getDirectory(),
                  directoryContentsList.getFileInfo (row, fileInfo) ? &fileInfo : nullptr,
                  row, isSelected);
]=] [=[
    const auto& shown = shownEntriesOf (*this);
    comp->update (shown.directory,
                  isPositiveAndBelow (row, (int) shown.entries.size()) ? &shown.entries[(size_t) row] : nullptr,
                  row, isSelected);
]=]
    [=[
void FileListComponent::selectedRowsChanged (int /*lastRowSelected*/)
{
    sendSelectionChangeMessage();
}
]=] [=[
void FileListComponent::selectedRowsChanged (int /*lastRowSelected*/)
{
    auto& shown = shownEntriesOf (*this);

    if (shown.following)
        return;

    shown.chosenNames.clear();

    for (int i = 0; i < getNumSelectedRows(); ++i)
        if (isPositiveAndBelow (getSelectedRow (i), (int) shown.entries.size()))
            shown.chosenNames.add (shown.entries[(size_t) getSelectedRow (i)].filename);

    const auto anchor = getLastRowSelected();
    shown.anchorName = isPositiveAndBelow (anchor, (int) shown.entries.size()) ? shown.entries[(size_t) anchor].filename
                                                                             : String();
    sendSelectionChangeMessage();
}
]=]
    [=[
    sendDoubleClickMessage (directoryContentsList.getFile (currentSelectedRow));
]=] [=[
    sendDoubleClickMessage (shownFileAt (*this, currentSelectedRow));
]=])

if(tolvane_browser_text AND tolvane_chooser_box_text)
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_FileBrowserComponent.cpp" "${tolvane_browser_text}")
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_FileChooserDialogBox.cpp" "${tolvane_chooser_box_text}")
endif()

if(tolvane_file_list_text)
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_FileListComponent.cpp" "${tolvane_file_list_text}")
endif()
