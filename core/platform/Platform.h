#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The few operating-system services the sequencer needs, over JUCE's portable classes.
// Everything that would be a system call on another platform goes through here.
namespace Platform
{
    // <user application data>/LUMR AUDIO/<name>, both levels created when missing.
    juce::File getUserDataFolder (const juce::String& name);

    // The folder the program's own files live in: getUserDataFolder ("Tolvane").
    juce::File getProgramDataFolder();

    // Makes the folder a directory only its owner can enter: created with owner-only rights
    // when missing, an existing one narrowed to them. False when something other than our own
    // directory stands there (a file, a link, another user's folder) or the rights cannot be set.
    bool makePrivateFolder (const juce::File& folder);

    // Monotonic millisecond counter; wraps after about 49.7 days, so compare with modular
    // arithmetic (see elapsedMs).
    uint32_t getMillisecondCounter() noexcept;

    // Milliseconds from a to b on the wrapping counter, valid while they lie less than
    // 2^31 ms apart.
    inline int32_t elapsedMs (uint32_t from, uint32_t to) noexcept
    {
        return static_cast<int32_t> (to - from);
    }

    // Wall clock, milliseconds since 1970.
    int64_t currentTimeMillis() noexcept;

    juce::File getTempFolder();

    // Processor hint inside spin loops.
    void pauseProcessor() noexcept;

    // Error lines of the system's audio library (on Linux ALSA's, such as "open /dev/snd/seq
    // failed" on a machine without a sequencer, which every device refresh would print) go to
    // the program's log, the first of each kind only, instead of the terminal. For the
    // standalone program, which owns its process.
    void routeAudioLibraryErrorsToLog();
}

// The product's vendor folder name inside the per-user application data folder.
inline constexpr const char* vendorFolderName = "LUMR AUDIO";
inline constexpr const char* productName = "Tolvane";
