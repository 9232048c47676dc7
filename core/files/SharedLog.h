#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The program's log "Tolvane.log": one file logger for the whole process, installed as JUCE's
// current logger by the first document and removed with the last one.
namespace SharedLog
{
    inline constexpr const char* fileName = "Tolvane.log";
    inline constexpr const char* welcomeText = "Welcome to Tolvane log";
    inline constexpr juce::int64 maxInitialSize = 1048576;

    void acquire();
    void release();

    // The log file of the running process (whether or not a logger is installed).
    juce::File getLogFile();
}

// Lines written by the engine thread: copied into a fixed ring without locking or allocating,
// and written to the log later by the message thread.
class EngineLogMailbox
{
public:
    static constexpr int numSlots = 64;
    static constexpr int slotSize = 256;

    // Engine thread. A line that does not fit is cut; when the ring is full the line is dropped.
    void post (const char* text) noexcept;

    // Message thread: writes every waiting line to the current logger.
    void drainToLog();

    int getNumDropped() const noexcept { return dropped.load(); }

private:
    juce::AbstractFifo fifo { numSlots };
    std::array<std::array<char, slotSize>, numSlots> slots {};
    std::atomic<int> dropped { 0 };
};
