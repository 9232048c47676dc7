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

void CategorizedFileChooserSaver::selectFile (const juce::File&)
{
}

void CategorizedFileChooserSaver::selectRowByTitle (const juce::String&)
{
}
