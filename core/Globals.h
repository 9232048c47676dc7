#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Names and colours every part of the program shares, and how a real-time thread takes a
// document's model lock.

inline const juce::String unnamedSongName { "Unnamed" };
inline const juce::String songFileExtension { ".sng" };
inline const juce::String userDataFolderName { "userdata" };
inline const juce::String backupFolderName { "backup" };

inline const juce::Colour defaultBackgroundColour { 0xff1f1f1f };
inline const juce::Colour highlightColour { defaultBackgroundColour.brighter (0.3f) };
inline const juce::Colour panelColour { defaultBackgroundColour.brighter (0.0125f) };
inline const juce::Colour secondHighlightColour { defaultBackgroundColour.brighter (0.3f) };
inline const juce::Colour controlColour { defaultBackgroundColour.brighter (0.1f) };
inline const juce::Colour transparentColour { 0x00000000 };
// A selected row of a list (the songs of the File dialog, the files of the Import chooser), under
// text in the list's text colour.
inline const juce::Colour selectedRowColour { 0xff60787f };   // light blue darkened by 0.8

// A document's model lock as a real-time thread takes it (engine block, plug-in block, live MIDI
// thru, the standalone clock's sending). The engine waits here by design while its own
// document's message thread changes the model's structure; the real-time checks allow this one
// wait and nothing else. Each document has a lock of its own: no block waits for another
// document's.
class EngineModelLock
{
public:
    explicit EngineModelLock (const juce::CriticalSection& modelLock) noexcept;
    ~EngineModelLock();

    EngineModelLock (const EngineModelLock&) = delete;
    EngineModelLock& operator= (const EngineModelLock&) = delete;

private:
    const juce::CriticalSection& lock;
};

// Marks the entry points of a real-time block for the real-time sanitizer build.
#if TOLVANE_REALTIME_SANITIZER
 #define TOLVANE_NONBLOCKING [[clang::nonblocking]]
#else
 #define TOLVANE_NONBLOCKING
#endif

// Root names of the chord views, in button order: naturals, flats, sharps.
extern const juce::StringArray chordRootNames;
