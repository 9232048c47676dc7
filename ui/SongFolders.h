#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rules every name the user types for a song or a folder goes through, and where songs may
// be written: the song chooser and its folder tree never write, rename or delete anything
// outside the user-data folder ("userdata"); the backup folder is read-only.
namespace SongFolders
{
    // <per-user data>/LUMR AUDIO/Tolvane/userdata and .../backup (neither created here).
    juce::File getUserDataRoot();
    juce::File getBackupRoot();

    // Why the text cannot be a name, or empty when it can: one name, not blank, without '/' or
    // '\', not "." or "..", not starting with '~', without control characters.
    juce::String checkSingleName (const juce::String& text);

    // The item of that name directly inside the folder, or an empty File with the reason.
    juce::File childNamed (const juce::File& folder, const juce::String& name, juce::String& problem);

    // The same path, letter case included.
    bool isSameFile (const juce::File& a, const juce::File& b);

    // At any depth below the folder, or the folder itself.
    bool isWithin (const juce::File& file, const juce::File& folder);

    // Strictly below the user-data folder: what may be renamed or deleted.
    bool isDeletableUserItem (const juce::File& file);

    // Where a song may be written: the user-data folder or a folder below it.
    bool isWritableSongFolder (const juce::File& folder);

    // A message without icon over the component, with one "OK" button.
    void tell (juce::Component* over, const juce::String& title, const juce::String& message);

    // A question without icon with one text field, "OK" (1) and "Cancel" (0). `onOk` gets the
    // field's text, as typed, only for "OK"; it runs only while `over` still exists.
    void askForText (juce::Component* over, const juce::String& title, const juce::String& message,
                     const juce::String& fieldName, const juce::String& initialText,
                     std::function<void (const juce::String& text)> onOk);

    // A question without icon with "OK" (1) and "Cancel" (0); `onOk` as above.
    void askToConfirm (juce::Component* over, const juce::String& title, const juce::String& message,
                       std::function<void()> onOk);
}
