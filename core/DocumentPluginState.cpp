// The song as the host keeps it in its project: the plug-in's state chunk.

#include "core/TrevantDocument.h"

#include "core/Globals.h"

namespace
{
// A path from a project made elsewhere (another system's drive letters, a relative name) would
// make a later Save write somewhere unexpected: such a song counts as never saved.
juce::String usablePath (const juce::String& path)
{
    return path.isEmpty() || juce::File::isAbsolutePath (path) ? path : juce::String();
}
}

bool TrevantDocument::writePluginState (juce::OutputStream& out)
{
    out.writeString (filePath);
    out.writeBool (modified);
    writeSong (out);
    return true;
}

bool TrevantDocument::readPluginState (juce::InputStream& in)
{
    const auto path = in.readString();
    const bool chunkModified = in.readBool();

    // The song is read, built and checked before the host's audio thread is locked out; only
    // the exchange and the purge of the old song's events hold modelLock, and the old song is
    // released after it.
    juce::String problem;
    const auto song = prepareSong (in, problem);

    if (song != nullptr)
    {
        applySong (*song);

        // A song of another format version gives only its settings; its path is not taken,
        // so a later Save cannot overwrite that file with the song kept open.
        if (song->replacesModel)
        {
            filePath = usablePath (path);
            modified = chunkModified;
        }
        else
        {
            markChanged();
        }
    }
    else
    {
        juce::Logger::writeToLog ("The song of the plug-in's state was not read: " + problem);
    }

    // Hosts may restore from a thread of their own: the views then hear of it on theirs.
    notifyListeners (DocInfoFlag::all, ! juce::MessageManager::existsAndIsCurrentThread());
    return song != nullptr;
}
