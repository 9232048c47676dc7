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

bool TrevantDocument::saveToFile (const juce::File& file, bool asBackup)
{
    // Written beside the target and moved over it, so a failed write leaves the old file.
    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (out.failedToOpen())
            return false;

        writeSong (out);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    if (! asBackup)
    {
        filePath = file.getFullPathName();
        modified = false;
        notifyListeners (DocInfoFlag::fileName | DocInfoFlag::modifiedState, false);
    }

    return true;
}

void TrevantDocument::showFileDialog (juce::Component*, ChooserMode, std::function<void (int)> onClose)
{
    if (onClose)
        onClose (0);
}
