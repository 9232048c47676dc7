// The document's file commands.

#include "core/TrevantDocument.h"
#include "core/XmlText.h"

bool TrevantDocument::writeSong (juce::OutputStream& out)
{
    juce::XmlElement root ("Tolvane");
    out << XmlText::toText (root);
    return true;
}

bool TrevantDocument::readSong (juce::InputStream&)
{
    return false;
}

bool TrevantDocument::saveToFile (const juce::File&, bool)
{
    return false;
}

void TrevantDocument::showFileDialog (juce::Component*, ChooserMode, std::function<void (int)> onClose)
{
    if (onClose)
        onClose (0);
}
