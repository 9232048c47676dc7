#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The chooser of MIDI files to import: the framework's own file browser in a dialog titled
// "Import MIDI file", opening files, several at a time, on the working folder. It opens centred
// on the window it is asked from, as every dialog of the program does, whichever window has the
// keyboard focus. It starts no process: the desktop's choosers are programs of their own, which
// the plug-in must not start in its host's process.
class MidiImportChooser
{
public:
    static constexpr const char* title = "Import MIDI file";

    MidiImportChooser();
    ~MidiImportChooser();

    // Shows the dialog, modal, centred on centreAround. finished gets the chosen files once it
    // closes, none when it was cancelled; it is not called when the chooser is deleted first.
    void launch (juce::Component& centreAround, std::function<void (const juce::Array<juce::File>&)> finished);

private:
    // MIDI files ("*.mid" in any letter case) and every folder, whatever the bytes of their names.
    // Asked on the browser's thread.
    class ImportableFiles : public juce::FileFilter
    {
    public:
        ImportableFiles();
        bool isFileSuitable (const juce::File& file) const override;
        bool isDirectorySuitable (const juce::File& folder) const override;

    private:
        juce::WildcardFileFilter midiFiles { "*.mid", {}, {} };
    };

    ImportableFiles filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox dialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiImportChooser)
};
