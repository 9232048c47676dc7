#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CategorizedFileChooserSaver;

// One folder of the song chooser's tree. The whole hierarchy below an item is read from disk
// when the item is made; links are never followed.
class FileTreeViewItem : public juce::TreeViewItem
{
public:
    // A folder that does not exist yet is created.
    FileTreeViewItem (const juce::String& folderPath, CategorizedFileChooserSaver* chooser,
                      const juce::String& displayName, bool readOnly);

    // The hidden root: no chooser, no folder, nothing read from disk.
    FileTreeViewItem();

    const juce::String& getFolderPath() const noexcept { return folderPath; }
    bool isReadOnly() const noexcept { return readOnly; }
    juce::String getShownName() const;

    // The three folder dialogs of the item's menu.
    void addDirectory();
    void removeDirectory();
    void renameDirectory();

    // What the dialogs do with their answers.
    void addDirectoryNamed (const juce::String& text);
    void removeThisDirectory();
    void renameDirectoryTo (const juce::String& text);

    // The entries of the item's menu, as the right click shows them.
    juce::StringArray getMenuEntries() const;

    bool mightContainSubItems() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getUniqueName() const override { return folderPath; }

private:
    void buildSubItems();
    void moveTo (const juce::File& newFolder);
    juce::Component* dialogParent() const;

    CategorizedFileChooserSaver* chooser = nullptr;
    juce::String displayName;
    juce::String folderPath;
    bool readOnly = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeViewItem)
};

// The folder tree on the left of the song chooser: "User Data" with its sub-folders, and
// "Backup(Readonly)" once the user has typed the letter 'b' five times in the tree.
class DirectoryView : public juce::Component,
                      private juce::KeyListener
{
public:
    static constexpr juce::juce_wchar revealLetter = 'b';
    static constexpr int revealCount = 5;

    explicit DirectoryView (CategorizedFileChooserSaver* chooser);
    ~DirectoryView() override;

    // Selects and opens the item of that folder; false when the tree does not show it.
    bool selectFolder (const juce::String& folder);
    FileTreeViewItem* findItemForFolder (const juce::String& folder, FileTreeViewItem* start) const;

    juce::TreeView& getTree() noexcept { return tree; }
    FileTreeViewItem& getRoot() noexcept { return *root; }
    bool isBackupRevealed() const noexcept { return root->getNumSubItems() > 1; }

    void resized() override;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    CategorizedFileChooserSaver* chooser = nullptr;
    juce::TreeView tree;
    std::unique_ptr<FileTreeViewItem> root;
    int typedRevealCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryView)
};
