/*
 * Keeps dated song backups in a folder under the user data folder. write makes the folder, prunes
 * it to one file fewer than maxBackups, then saves the document under the current time.
 */
#include "plugin/SongBackups.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"

#include <algorithm>

namespace SongBackups
{
juce::File getFolder()
{
    const auto data = Platform::getUserDataFolder (productName);
    data.getChildFile (userDataFolderName).createDirectory();

    auto folder = data.getChildFile (backupFolderName);
    folder.createDirectory();
    return folder;
}

juce::File fileFor (const juce::File& folder, juce::Time time)
{
    return folder.getChildFile (time.toISO8601 (false) + songFileExtension);
}

void prune (const juce::File& folder, int numberToKeep)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + songFileExtension);

    // Nothing is deleted while the count is within the limit; a negative limit counts as 0.
    if (files.size() <= juce::jmax (0, numberToKeep))
        return;

    struct Entry
    {
        juce::File file;
        juce::int64 modifiedMs;
    };

    std::vector<Entry> entries;
    entries.reserve ((size_t) files.size());

    for (auto& file : files)
        entries.push_back ({ file, file.getLastModificationTime().toMilliseconds() });

    // Sorted newest first, with stable order for equal times; everything past numberToKeep is
    // deleted, so keeping 9 of 12 removes the 3 oldest.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.modifiedMs > b.modifiedMs; });

    for (size_t i = (size_t) juce::jmax (0, numberToKeep); i < entries.size(); ++i)
        entries[i].file.deleteFile();
}

bool write (TrevantDocument& document)
{
    const auto folder = getFolder();
    // Pruning to one fewer leaves room, so with the new file the folder holds at most maxBackups.
    prune (folder, maxBackups - 1);
    return document.saveToFile (fileFor (folder, juce::Time::getCurrentTime()), true);
}
}
