/*
 * Shows song folders as a tree of items, each holding one folder path and reading every folder
 * below it from disk when it is made. Selecting an item sets the chooser's current folder. A right
 * click offers folder actions that depend on whether the item is read-only and how deep it sits.
 * Menus and dialogs answer asynchronously, so each answer finds its item again by folder path
 * through DirectoryView::findItemForFolder, searching from the hidden root. Changes on disk go
 * through SongFolders and Platform checks first; the tree is then updated, and the chooser is told
 * through folderMoved and onMoved.
 */
#include "ui/DirectoryView.h"

#include "core/platform/FolderEntries.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/SongFolders.h"

namespace
{
// These IDs equal index + 1 in itemClicked's menu. That holds because the entries are either Add
// alone or Add, Remove and Rename in that order.
enum MenuEntry
{
    addEntry = 1,
    removeEntry,
    renameEntry
};
}

//==============================================================================
FileTreeViewItem::FileTreeViewItem (const juce::String& path, CategorizedFileChooserSaver* owner,
                                    const juce::String& name, bool isReadOnly)
    : chooser (owner), displayName (name), folderPath (path), readOnly (isReadOnly)
{
    // Each child's constructor calls this too, so one item reads its whole subtree recursively.
    buildSubItems();
}

// The path stays empty and readOnly keeps its default of true.
FileTreeViewItem::FileTreeViewItem() = default;

void FileTreeViewItem::buildSubItems()
{
    const juce::File folder (folderPath);

    // The hidden root has no path, so it reads nothing.
    if (folderPath.isEmpty())
        return;

    // A folder missing on disk, such as the user data root on a first run, is created here.
    if (! folder.exists())
        folder.createDirectory();

    // Items below the read-only backup folder are read-only too.
    for (auto& entry : Platform::listFolder (folder, Platform::EntryKind::plainFolders))
        addSubItem (new FileTreeViewItem (entry.file.getFullPathName(), chooser, {}, readOnly));
}

juce::String FileTreeViewItem::getShownName() const
{
    // Items added from disk have no display name, so they show the folder name without its
    // extension: "My.Songs" shows "My".
    return displayName.isNotEmpty() ? displayName : juce::File (folderPath).getFileNameWithoutExtension();
}

bool FileTreeViewItem::mightContainSubItems()
{
    // The tree holds the whole hierarchy read when the item was made.
    return getNumSubItems() > 0;
}

void FileTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    // The final true draws an ellipsis on names too long for the row.
    g.drawText (getShownName(), 0, 0, width, height, juce::Justification::centredLeft, true);
}

void FileTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    // Only a selection moves the chooser; a deselection does nothing. The hidden root has no
    // chooser.
    if (isNowSelected && chooser != nullptr)
        chooser->setCurrentFolder (folderPath);
}

juce::StringArray FileTreeViewItem::getMenuEntries() const
{
    if (readOnly)
        return {};

    // "User Data" sits directly below the hidden root, which has no parent, so it offers only Add.
    // Its sub-folders also offer Remove and Rename.
    juce::StringArray entries { "Add directory" };

    // Only folders below a top-level item can go away or change their name.
    if (auto* parent = getParentItem(); parent != nullptr && parent->getParentItem() != nullptr)
        entries.addArray ({ "Remove directory", "Rename" });

    return entries;
}

void FileTreeViewItem::itemClicked (const juce::MouseEvent& event)
{
    // Other clicks keep the tree view's default handling.
    if (! event.mods.isRightButtonDown())
        return;

    const auto entries = getMenuEntries();

    if (entries.isEmpty())
        return;

    juce::PopupMenu menu;
    // IDs start at 1 because 0 comes back when the menu is dismissed.
    for (int i = 0; i < entries.size(); ++i)
        menu.addItem (i + 1, entries[i]);

    // The item may be gone when the answer comes: it is found again by its folder.
    juce::Component::SafePointer<juce::Component> tree (getOwnerView());
    // A copy of the path is taken, since this item may be deleted before the menu answers.
    const auto path = folderPath;

    // The pointer on the menu's top edge, above its first entry: a menu takes the release of the
    // press that opened it, when it comes a quarter of a second later, as a pick of the entry under
    // the pointer; and one opened just off the pointer closed at once at times.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + juce::Desktop::getMousePosition().translated (0, -1)),
                        [tree, path] (int chosen)
                        {
                            // The tree view's parent chain leads up to the DirectoryView, and the
                            // search starts from its hidden root.
                            auto* view = tree != nullptr ? tree->findParentComponentOfClass<DirectoryView>() : nullptr;
                            auto* item = view != nullptr ? view->findItemForFolder (path, &view->getRoot()) : nullptr;

                            if (item == nullptr)
                                return;

                            // Zero, for a dismissed menu, matches none of these, so nothing
                            // happens.
                            if (chosen == addEntry)
                                item->addDirectory();
                            else if (chosen == removeEntry)
                                item->removeDirectory();
                            else if (chosen == renameEntry)
                                item->renameDirectory();
                        });
}

juce::Component* FileTreeViewItem::dialogParent() const
{
    // Over the File dialog, as its other questions: the tree is only its left part.
    if (chooser != nullptr && chooser->isParentOf (getOwnerView()))
        return chooser;

    // Otherwise the dialog goes over the tree view itself.
    return getOwnerView();
}

//==============================================================================
// The dialogs find their item again by its folder when the answer comes.
namespace
{
// Wraps an action into a dialog callback that passes along whatever arguments the dialog gives,
// such as the typed text. If the tree is gone, or no item holds that folder any more, the action
// is skipped.
template <typename Action>
auto withItem (juce::Component* tree, const juce::String& path, Action action)
{
    juce::Component::SafePointer<juce::Component> safeTree (tree);

    return [safeTree, path, action] (auto&&... args)
    {
        auto* view = safeTree != nullptr ? safeTree->findParentComponentOfClass<DirectoryView>() : nullptr;

        if (auto* item = view != nullptr ? view->findItemForFolder (path, &view->getRoot()) : nullptr)
            action (*item, args...);
    };
}
}

void FileTreeViewItem::addDirectory()
{
    // "New Directory" is the proposed name.
    SongFolders::askForText (dialogParent(), "Add directory", "Input directory name", "Directory name", "New Directory",
                             withItem (getOwnerView(), folderPath,
                                       [] (FileTreeViewItem& item, const juce::String& text) { item.addDirectoryNamed (text); }));
}

void FileTreeViewItem::removeDirectory()
{
    SongFolders::askToConfirm (dialogParent(), "Confirmation",
                               "Are you sure to remove this directory ? Containing files are also removed.",
                               withItem (getOwnerView(), folderPath, [] (FileTreeViewItem& item) { item.removeThisDirectory(); }));
}

void FileTreeViewItem::renameDirectory()
{
    // The proposal is the current name without its extension: "a.b" proposes "a".
    SongFolders::askForText (dialogParent(), "Rename", "Input new directory name", "Directory name",
                             juce::File (folderPath).getFileNameWithoutExtension(),
                             withItem (getOwnerView(), folderPath,
                                       [] (FileTreeViewItem& item, const juce::String& text) { item.renameDirectoryTo (text); }));
}

void FileTreeViewItem::addDirectoryNamed (const juce::String& text)
{
    // A blank or whitespace-only name does nothing, and neither does a read-only item, even if a
    // dialog was already open.
    if (text.trim().isEmpty() || readOnly)
        return;

    const juce::File folder (folderPath);
    juce::String problem;
    // An empty File means the name was refused, and problem then holds the reason shown to the
    // user.
    const auto added = SongFolders::childNamed (folder, text, problem);

    if (added == juce::File())
    {
        SongFolders::tell (dialogParent(), "Add directory", problem);
        return;
    }

    // This stops without a message when the parent is not a writable song folder.
    if (! SongFolders::isWritableSongFolder (folder))
        return;

    // Something of that name is there already (a link included): nothing to add.
    if (added.exists() || added.isSymbolicLink())
        return;

    // Success is checked twice: the call must succeed, and what now exists must be a plain folder
    // and not a link.
    if (! added.createDirectory().wasOk() || ! Platform::isPlainFolder (added))
    {
        SongFolders::tell (dialogParent(), "Add directory", text + " could not be created.");
        return;
    }

    // A new folder is writable and empty, so its constructor reads nothing below it.
    auto* item = new FileTreeViewItem (added.getFullPathName(), chooser, {}, false);
    addSubItem (item);

    // Every item up to the root is opened, so the new item is visible.
    for (juce::TreeViewItem* open = item; open != nullptr; open = open->getParentItem())
        open->setOpen (true);

    // This selection reaches itemSelectionChanged, which points the chooser at the new folder.
    item->setSelected (true, true, juce::sendNotificationAsync);
}

void FileTreeViewItem::removeThisDirectory()
{
    const juce::File folder (folderPath);
    auto* parent = getParentItem();

    // The menu's depth rule is checked again because this runs after an asynchronous confirmation:
    // only items below "User Data" can be removed.
    if (readOnly || parent == nullptr || parent->getParentItem() == nullptr
        || ! SongFolders::isDeletableUserItem (folder) || ! Platform::isPlainFolder (folder))
        return;

    // Links inside are deleted as links, never followed.
    if (! folder.deleteRecursively (false))
    {
        SongFolders::tell (dialogParent(), "Remove directory", "Some of " + getShownName() + " could not be removed.");
        return;
    }

    // An empty destination tells the listener that the folder is gone, not moved.
    if (chooser != nullptr && chooser->onMoved != nullptr)
        chooser->onMoved (folder, {});

    // The parent is selected first so the selection does not vanish. removeSubItem must come last,
    // because it deletes this item and no member may be used afterwards.
    parent->setSelected (true, true, juce::sendNotificationAsync);
    parent->removeSubItem (getIndexInParent(), true);   // deletes this item
}

void FileTreeViewItem::renameDirectoryTo (const juce::String& text)
{
    if (text.trim().isEmpty() || readOnly)
        return;

    const juce::File folder (folderPath);
    juce::String problem;
    // The new name is resolved inside the same parent folder.
    const auto renamed = SongFolders::childNamed (folder.getParentDirectory(), text, problem);

    if (renamed == juce::File())
    {
        SongFolders::tell (dialogParent(), "Rename", problem);
        return;
    }

    // Renaming a folder to itself does nothing.
    if (SongFolders::isSameFile (renamed, folder) || ! SongFolders::isDeletableUserItem (folder))
        return;

    const auto result = Platform::renameWithoutReplacing (folder, renamed);

    // On failure, the dialog shows the error message from the rename.
    if (result.failed())
    {
        SongFolders::tell (dialogParent(), "Rename", getShownName() + " could not be renamed to " + text + ": "
                                                         + result.getErrorMessage());
        return;
    }

    moveTo (renamed);
}

void FileTreeViewItem::moveTo (const juce::File& newFolder)
{
    const juce::File oldFolder (folderPath);
    // Sub-items hold full paths below the old folder, so they are rebuilt from the new one.
    folderPath = newFolder.getFullPathName();

    // The items below held paths in the old place: read them again where they are now.
    clearSubItems();
    buildSubItems();
    // treeHasChanged makes the tree view refresh for the rebuilt sub-items.
    treeHasChanged();
    repaintItem();

    if (chooser != nullptr)
    {
        chooser->folderMoved (oldFolder, newFolder);

        if (chooser->onMoved != nullptr)
            chooser->onMoved (oldFolder, newFolder);
    }
}

//==============================================================================
DirectoryView::DirectoryView (CategorizedFileChooserSaver* owner)
    : chooser (owner), root (std::make_unique<FileTreeViewItem>())
{
    // "User Data" is the one writable top-level item; everything below it is read from disk now.
    auto* userData = new FileTreeViewItem (SongFolders::getUserDataRoot().getFullPathName(), chooser, "User Data", false);
    root->addSubItem (userData);

    tree.setRootItem (root.get());
    // dontSendNotification means the chooser is not told of this first selection.
    userData->setSelected (true, true, juce::dontSendNotification);
    // With the root hidden, "User Data" appears as a top-level row.
    tree.setRootItemVisible (false);
    userData->setOpen (false);

    addAndMakeVisible (tree);
    // The view listens to its own keys; keyPressed returns false, so the keys still reach the
    // tree.
    addKeyListener (this);
}

DirectoryView::~DirectoryView()
{
    removeKeyListener (this);
    // root is destroyed before tree, so the tree must let go of it first.
    tree.setRootItem (nullptr);
}

void DirectoryView::resized()
{
    tree.setBounds (getLocalBounds());
}

bool DirectoryView::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Only the letter 'b' advances the count, and other keys do not reset it. The equality holds
    // only at the fifth press, so the backup item is added once.
    if (key.getTextCharacter() == revealLetter && ++typedRevealCount == revealCount)
        root->addSubItem (new FileTreeViewItem (SongFolders::getBackupRoot().getFullPathName(), chooser,
                                                "Backup(Readonly)", true));

    return false;
}

bool DirectoryView::selectFolder (const juce::String& folderPath)
{
    const juce::File folder (folderPath);

    // Only top-level items whose folder contains the target are searched.
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* top = static_cast<FileTreeViewItem*> (root->getSubItem (i));
        const juce::File topFolder (top->getFolderPath());

        if (! SongFolders::isWithin (folder, topFolder))
            continue;

        // A target that is the top folder itself is that item; otherwise its subtree is searched.
        auto* found = SongFolders::isSameFile (folder, topFolder) ? top : findItemForFolder (folderPath, top);

        if (found == nullptr)
            continue;

        // sendNotificationSync updates the chooser's current folder before this returns.
        found->setSelected (true, true, juce::sendNotificationSync);

        for (juce::TreeViewItem* open = found; open != nullptr; open = open->getParentItem())
            open->setOpen (true);

        return true;
    }

    return false;
}

// Searches depth first and returns the first match below start, never start itself; the result is
// null when start is null or nothing matches.
FileTreeViewItem* DirectoryView::findItemForFolder (const juce::String& folderPath, FileTreeViewItem* start) const
{
    if (start == nullptr)
        return nullptr;

    const juce::File folder (folderPath);

    for (int i = 0; i < start->getNumSubItems(); ++i)
    {
        auto* item = static_cast<FileTreeViewItem*> (start->getSubItem (i));

        if (SongFolders::isSameFile (juce::File (item->getFolderPath()), folder))
            return item;

        if (auto* below = findItemForFolder (folderPath, item))
            return below;
    }

    return nullptr;
}
