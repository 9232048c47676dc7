#include "ui/CategorizedFileChooserSaver.h"

CategorizedFileChooserSaver::CategorizedFileChooserSaver (FileGlancer* g)
    : glancer (g)
{
    setSize (700, 300);
}

CategorizedFileChooserSaver::~CategorizedFileChooserSaver() = default;

void CategorizedFileChooserSaver::setMode (ChooserMode newMode)
{
    mode = newMode;
}

void CategorizedFileChooserSaver::selectFile (const juce::File& file)
{
    selectedFile = file;
    nameFieldText = file.getFileNameWithoutExtension();
}

void CategorizedFileChooserSaver::selectRowByTitle (const juce::String& title)
{
    selectedFile = juce::File();
    nameFieldText = title;
}
