#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What a folder holds, as the song chooser and its folder tree need it: only plain files and
// plain folders, never what a symbolic link points at, so a link loop or a link out of the
// user's folders is never followed, and a pipe or device named like a song is never opened.
namespace Platform
{
    struct FolderEntry
    {
        juce::File file;
        juce::int64 lastModifiedMs = 0;   // milliseconds since 1970; 0 when unknown
    };

    enum class EntryKind
    {
        plainFiles,     // regular files only
        plainFolders    // directories only
    };

    // The folder's entries of that kind, hidden ones included, in the order the file system
    // lists them, whatever the bytes of their names. Links of any kind are left out. Empty when
    // the folder cannot be read.
    std::vector<FolderEntry> listFolder (const juce::File& folder, EntryKind kind);

    // The entry of that name right in the folder, the name taken as it is: File::getChildFile
    // takes a name that starts with "~" for a path from a home folder.
    juce::File childOf (const juce::File& folder, const juce::String& name);

    // A regular file, not a link.
    bool isPlainFile (const juce::File& file);

    // A directory, not a link.
    bool isPlainFolder (const juce::File& folder);

    // A regular file, directly or through links: safe to open and read to its end (a pipe or
    // a device is not).
    bool isRegularFile (const juce::File& file);

    // Renames in one step and never replaces: fails when something exists at the target
    // (letter case counts), when the target's folder differs from the source's or when the
    // system refuses. A failed rename changes nothing.
    juce::Result renameWithoutReplacing (const juce::File& from, const juce::File& to);
}
