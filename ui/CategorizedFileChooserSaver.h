#pragma once

#include "core/FileGlancer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

using ChooserMode = int;

// The song file chooser shown in the "File" dialog. It picks the path to save to or load from
// and reports it through its callbacks: onSave with the path to write, onLoad with an existing
// song file, onClose when the user gives up the song ("Discard").
class CategorizedFileChooserSaver : public juce::Component
{
public:
    // 0: load or save ("Load", "Save"); 1: save or discard ("Save", "Discard").
    static constexpr ChooserMode loadOrSave = 0;
    static constexpr ChooserMode saveOrDiscard = 1;

    explicit CategorizedFileChooserSaver (FileGlancer* glancer);
    ~CategorizedFileChooserSaver() override;

    void setMode (ChooserMode newMode);
    ChooserMode getMode() const noexcept { return mode; }

    // Shows the file's folder and selects its row; the name field takes its title.
    void selectFile (const juce::File& file);
    // Selects the row with that title; when there is none the name field shows the title.
    void selectRowByTitle (const juce::String& title);

    const juce::File& getSelectedFile() const noexcept { return selectedFile; }
    const juce::String& getNameFieldText() const noexcept { return nameFieldText; }

    std::function<void (const juce::String&)> onSave;
    std::function<void (const juce::String&)> onLoad;
    std::function<void()> onClose;

private:
    FileGlancer* glancer = nullptr;
    ChooserMode mode = loadOrSave;
    juce::File selectedFile;
    juce::String nameFieldText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorizedFileChooserSaver)
};
