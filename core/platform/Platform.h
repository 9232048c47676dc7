#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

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

    // Gives the memory the heap holds unused back to the system, for after a large passing use
    // (a large song just replaced) that would otherwise stay in the resident set for as long as
    // the process lives. Only where the process has allowed it (allowReleasingFreeMemory);
    // nothing otherwise.
    void releaseFreeMemory() noexcept;

    // Whether releaseFreeMemory gives anything back in this process.
    bool mayReleaseFreeMemory() noexcept;

    // For a process that owns its heap and whose real-time threads never allocate: the standalone
    // program, at its start. The trim walks every arena of the process, holding each one's lock
    // while it does, so a plug-in never allows it: the heap is its host's, shared with the host's
    // audio thread. (The trim lives in a file of its own that only this call pulls in, so a
    // plug-in's library does not contain it at all.)
    void allowReleasingFreeMemory() noexcept;

    // How many times releaseFreeMemory gave memory back in this process.
    int countFreeMemoryReleases() noexcept;

    // Memory of its own for a large passing use, apart from the heap: given back whole when it
    // is freed, never left between what the heap keeps. Where the system has them, a large
    // block is asked for in huge pages, which it fills many times faster than small ones.
    // Null when there is none to be had.
    void* allocatePages (size_t bytes) noexcept;
    void freePages (void* pages, size_t bytes) noexcept;

    //==============================================================================
    // Files from outside.

    struct FileRead
    {
        enum Status { read, missing, notRegular, tooLarge, unreadable };
        Status status = missing;
        juce::MemoryBlock data;
    };

    // The whole content of a regular file of at most maxBytes, read at once. A FIFO, a device
    // or a folder is refused without waiting for it (a link is followed to what it names, and
    // that is tested); so is a file larger than maxBytes, also one that grows while it is read.
    FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes);

    // The first maxBytes (or fewer) of a regular file, refused as readRegularFile refuses.
    FileRead readRegularFileStart (const juce::File& file, juce::int64 maxBytes);

    // Writes a file whole or not at all: into a temporary file beside it (created new and
    // owner-only, never through a link), flushed to the disk, then moved over the target in
    // one step; the old file stays when anything fails. The temporary name starts with a dot
    // and does not end in the target's extension, so no file list shows it; temporary files
    // left by a process that no longer runs (a save killed midway) are removed first. A file
    // the person may not write (no write bit for them, for root the owner's) is not replaced;
    // one they may keeps its permission bits, and its owner and group where the process may
    // set them.
    // When `within` names folders, the target's folder, with its links followed at the moment
    // of writing, must be one of them or lie inside one (theirs followed too), or nothing is
    // written. The folder is opened once and everything happens in the folder so checked, so
    // a folder swapped for a link meanwhile does not carry the file elsewhere.
    bool replaceFileAtomically (const juce::File& target, const void* data, size_t size,
                                const juce::Array<juce::File>& within = {});

    // The path with every link followed and no "." or ".." left: an empty File when some part
    // of it is missing or the links loop.
    juce::File resolvedPath (const juce::File& file);

    // Renames what stands at `from` (whatever it is, a link not followed) to `to` in one step,
    // replacing what stands there; false when it cannot. (FolderEntries.h has the rename that
    // never replaces.)
    bool renameReplacing (const juce::File& from, const juce::File& to);

    // Whether a file of that name in a folder is one of replaceFileAtomically's temporaries.
    bool isTemporaryFileName (const juce::String& fileName);

    // A file the program appends to (its log): opened without following a link at its place,
    // created owner-only when missing, refused unless it is a regular file.
    class AppendFile
    {
    public:
        ~AppendFile();

        // Null when the file cannot be opened so.
        static std::unique_ptr<AppendFile> open (const juce::File& file);

        // Keeps only the last maxBytes, from the start of a line.
        void keepTail (juce::int64 maxBytes);

        void append (const void* data, size_t size);

    private:
        explicit AppendFile (int descriptor) : fd (descriptor) {}
        int fd;
    };

    // The X atoms of the window-manager protocols. JUCE only looks them up, never creates them:
    // on an X server where no window manager has made them yet (one started after the program,
    // a virtual screen) its windows get no WM_PROTOCOLS. A window manager that comes later
    // cannot ask such a window to close and drops the program's display connection instead,
    // which ends the process at once: no question about unsaved changes, no settings written.
    inline constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                                          "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                                          "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };

    // Makes those atoms on the display, before JUCE opens its connection, on a connection kept
    // for the process's life (a server whose last client leaves forgets its atoms). For the
    // standalone program; does nothing without a display.
    void announceWindowManagerProtocols();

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
