/*
 * Keeps one log file for the whole process, counted by users: the first acquire creates a logger
 * on the program data folder's log and installs it, and the release that brings the count back to
 * zero removes and destroys it. Lines from the engine thread wait in a fixed ring filled by post,
 * and reach whichever logger is current only when drainToLog runs.
 */
#include "core/files/SharedLog.h"

#include "core/platform/Platform.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace SharedLog
{
namespace
{
    // Lines appended to "Tolvane.log" as JUCE's file logger writes them, but through a file
    // opened without following a link at its place: another program cannot make the log land
    // in a file of its choosing. When the log cannot be opened so, its lines are dropped.
    class ProgramLogger final : public juce::Logger
    {
    public:
        explicit ProgramLogger (const juce::File& file) : output (Platform::AppendFile::open (file))
        {
            if (output == nullptr)
                return;

            output->keepTail (maxInitialSize);

            juce::String welcome;
            welcome << juce::newLine
                    << "**********************************************************" << juce::newLine
                    << welcomeText << juce::newLine
                    << "Log started: " << juce::Time::getCurrentTime().toString (true, true) << juce::newLine;
            logMessage (welcome);
        }

        void logMessage (const juce::String& message) override
        {
            if (output == nullptr)
                return;

            const auto line = message + juce::newLine;
            // The lock keeps lines from different threads from mixing within one append.
            const juce::ScopedLock lock (writeLock);
            output->append (line.toRawUTF8(), line.getNumBytesAsUTF8());
        }

    private:
        std::unique_ptr<Platform::AppendFile> output;
        juce::CriticalSection writeLock;
    };

    std::mutex mutex;
    int users = 0;
    std::unique_ptr<ProgramLogger> logger;
}

juce::File getLogFile()
{
    return Platform::getProgramDataFolder().getChildFile (fileName);
}

void acquire()
{
    std::lock_guard<std::mutex> lock (mutex);

    // Only the first acquire creates the logger; later ones only count.
    if (users++ == 0)
    {
        logger = std::make_unique<ProgramLogger> (getLogFile());
        juce::Logger::setCurrentLogger (logger.get());
    }
}

void release()
{
    std::lock_guard<std::mutex> lock (mutex);

    // A release with no matching acquire leaves the count at zero instead of making it negative.
    if (users > 0 && --users == 0)
    {
        // A logger installed by someone else is left in place; only ours is removed before it is
        // destroyed.
        if (juce::Logger::getCurrentLogger() == logger.get())
            juce::Logger::setCurrentLogger (nullptr);

        logger.reset();
    }
}
}

void EngineLogMailbox::post (const char* text) noexcept
{
    const auto scope = fifo.write (1);

    // No free slot in the ring; the line is only counted.
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        dropped.fetch_add (1);
        return;
    }

    auto& slot = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    // At most slotSize - 1 bytes are copied and the last byte is zeroed, so a long line is cut and
    // the slot always ends in a terminator.
    std::strncpy (slot.data(), text, slot.size() - 1);
    slot.back() = 0;
}

void EngineLogMailbox::drainToLog()
{
    while (fifo.getNumReady() > 0)
    {
        juce::String line;
        {
            // The text is copied out inside this block, so the slot is handed back when the scope
            // ends, before the logger is called.
            const auto scope = fifo.read (1);
            const auto index = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
            line = juce::String (slots[(size_t) index].data());
        }
        juce::Logger::writeToLog (line);
    }
}
