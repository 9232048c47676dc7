#include "editors/bars/MidiImportChooser.h"

#include "core/platform/DialogOwner.h"

MidiImportChooser::ImportableFiles::ImportableFiles()
    : juce::FileFilter ("*.mid")
{
}

bool MidiImportChooser::ImportableFiles::isFileSuitable (const juce::File& file) const
{
    return midiFiles.isFileSuitable (file);
}

bool MidiImportChooser::ImportableFiles::isDirectorySuitable (const juce::File&) const
{
    return true;
}

MidiImportChooser::MidiImportChooser()
    : browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                   | juce::FileBrowserComponent::canSelectMultipleItems,
               juce::File::getCurrentWorkingDirectory(), &filter, nullptr),
      dialog (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId))
{
    // The list has the keys whenever the dialog takes them, as in any file chooser: the arrows
    // pick, Return opens a folder or takes the file, Escape still reaches the dialog.
    dialog.setWantsKeyboardFocus (false);
    if (auto* list = dynamic_cast<juce::Component*> (browser.getDisplayComponent()))
        list->setExplicitFocusOrder (1);

    // The browser's list lets every folder through: it asks the filter about folders too, and
    // reads the folder again with it.
    browser.getDisplayComponent()->directoryContentsList.setFileFilter (&filter);
    browser.refresh();
}

MidiImportChooser::~MidiImportChooser()
{
    dialog.exitModalState (0);
}

void MidiImportChooser::launch (juce::Component& centreAround, std::function<void (const juce::Array<juce::File>&)> finished)
{
    dialog.centreWithDefaultSize (&centreAround);
    DialogOwner::attach (dialog, &centreAround);

    // The dialog lives as long as the chooser: while it is there, so is the browser.
    const juce::Component::SafePointer<juce::FileChooserDialogBox> safe (&dialog);
    auto* const chosenFrom = &browser;
    dialog.enterModalState (true, juce::ModalCallbackFunction::create ([safe, chosenFrom, finished] (int result)
                            {
                                if (safe == nullptr)
                                    return;

                                juce::Array<juce::File> files;
                                if (result != 0)
                                    for (int i = 0; i < chosenFrom->getNumSelectedFiles(); ++i)
                                        files.add (chosenFrom->getSelectedFile (i));

                                if (finished != nullptr)
                                    finished (files);
                            }),
                            false);
}
