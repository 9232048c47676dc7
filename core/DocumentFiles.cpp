// The document's file commands.

#include "core/TrevantDocument.h"

bool TrevantDocument::saveToFile (const juce::File&, bool)
{
    return false;
}

void TrevantDocument::showFileDialog (juce::Component*, ChooserMode, std::function<void (int)> onClose)
{
    if (onClose)
        onClose (0);
}
