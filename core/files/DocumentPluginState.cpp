// The song as the host keeps it in its project: the plug-in's state chunk.

#include "core/TrevantDocument.h"

#include "core/Globals.h"
#include "core/platform/FolderEntries.h"
#include "core/platform/Platform.h"

namespace
{
bool isWithinFolder (const juce::File& resolved, const juce::File& folder)
{
    const auto root = Platform::resolvedPath (folder);
    return root != juce::File() && (resolved == root || resolved.isAChildOf (root));
}

// The path of a host's project comes from anywhere, and a later Save writes to it: it is kept
// only when it names a song file in the program's own song folders (userdata, and the
// plug-in's backups), as written and with its links followed; a save checks such a path again.
// Anything else (a path from another system, a relative name, "..", a link leading out or in
// from outside, a file that is no song) makes the song unnamed.
juce::String usablePath (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    for (const auto& part : juce::StringArray::fromTokens (path, "/\\", {}))
        if (part == "." || part == "..")
            return {};

    const juce::File file (path);
    const auto name = file.getFileName();

    if (! name.endsWith (songFileExtension) || name.length() <= songFileExtension.length())
        return {};

    // What stands at the path (a link included) must lie inside too, not only its folder.
    const bool standsThere = file.exists() || file.isSymbolicLink();
    auto resolved = Platform::resolvedPath (standsThere ? file : file.getParentDirectory());

    if (resolved == juce::File() || (standsThere && ! resolved.existsAsFile()))
        return {};

    if (! standsThere)
        resolved = Platform::childOf (resolved, name);

    bool named = false, lies = false;

    for (const auto& folder : TrevantDocument::getSongFolders())
    {
        named = named || file.isAChildOf (folder);
        lies = lies || isWithinFolder (resolved, folder);
    }

    return named && lies ? path : juce::String();
}

// The path as the host keeps it: the bytes up to a zero byte, byte for byte. A string keeps bytes
// that are no UTF-8 (each a character of its own), so the path names the file it named.
juce::String readPath (juce::InputStream& in)
{
    juce::MemoryOutputStream bytes;

    while (const auto byte = in.readByte())
        bytes.writeByte (byte);

    const auto* start = static_cast<const char*> (bytes.getData());
    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + bytes.getDataSize()));
}
}

bool TrevantDocument::writePluginState (juce::OutputStream& out)
{
    // A chunk the plug-in could not read back is not given: the host keeps the last one.
    out.writeString (filePath);
    out.writeBool (modified);
    return writeSongWithin (out, saveProblem);
}

bool TrevantDocument::readPluginState (juce::InputStream& in)
{
    const auto path = readPath (in);
    const bool chunkModified = in.readBool();

    // The song is read, built and checked before the host's audio thread is locked out; only
    // the exchange and the purge of the old song's events hold modelLock, and the old song is
    // released after it.
    juce::String problem;
    size_t songBytes = 0;
    auto song = prepareSong (in, problem, &songBytes);

    // Each restore starts afresh: what an earlier state left is no reason now.
    stateRefused = false;
    stateRefusal.clear();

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

        // A song this plug-in does not take, or text that does not read as one, stays the
        // host's: it is given back as it came until the song here is changed (the processor
        // keeps the chunk). A state holding no text at all gets the song here.
        if (problem != notASongProblem || songBytes > 0)
        {
            stateRefusal = problem;
            stateRefused = true;
        }
    }

    // The old song goes, but its memory is not given back to the system: the heap is the
    // host's, and its audio thread would wait while the heap is walked.
    const bool read = song != nullptr;
    song.reset();   // the model it replaced

    // Hosts may restore from a thread of their own: the views then hear of it on theirs.
    notifyListeners (DocInfoFlag::all, ! juce::MessageManager::existsAndIsCurrentThread());
    return read;
}
