#pragma once

#include <juce_core/juce_core.h>

class TrevantDocument;

// Dated copies of the song, one per state save of the plug-in, in the per-user "backup"
// folder shared by every instance. The folder keeps the newest ones.
namespace SongBackups
{
    // Backups kept after a save, the new one included.
    inline constexpr int maxBackups = 100;

    // <user data>/backup, created (with its sibling "userdata") when missing.
    juce::File getFolder();

    // The backup's name for a moment: local time in ISO 8601 basic form with milliseconds and
    // the UTC offset, then ".sng" (20250401T093005.250+0900.sng).
    juce::File fileFor (const juce::File& folder, juce::Time time);

    // Deletes every ".sng" file of the folder but the newest numberToKeep (by modification
    // time; equal times keep the listing order). Other files stay.
    void prune (const juce::File& folder, int numberToKeep);

    // Makes room and writes a backup of the document's song; false when it was not written.
    bool write (TrevantDocument& document);
}
