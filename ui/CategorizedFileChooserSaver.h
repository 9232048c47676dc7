#pragma once

#include "core/FileGlancer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

using ChooserMode = int;

// The song file chooser shown in the "File" dialog. It picks the path to save to or load from
// and reports it through its callbacks.
class CategorizedFileChooserSaver : public juce::Component
{
public:
    explicit CategorizedFileChooserSaver (FileGlancer* glancer);
    ~CategorizedFileChooserSaver() override;

    void setMode (ChooserMode newMode);
    ChooserMode getMode() const noexcept { return mode; }
    void selectFile (const juce::File& file);
    void selectRowByTitle (const juce::String& title);

    std::function<void (const juce::String&)> onSave;
    std::function<void (const juce::String&)> onLoad;
    std::function<void()> onClose;

private:
    FileGlancer* glancer = nullptr;
    ChooserMode mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategorizedFileChooserSaver)
};
