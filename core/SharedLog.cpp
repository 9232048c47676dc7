/*
 * A file logger counted by its users, and a mailbox that lets code post text to the log without
 * taking a mutex. Calls to acquire and release must be paired. The first acquire opens the file
 * and installs it as JUCE's current logger, and the last release uninstalls and destroys it. post
 * copies text into fixed slots through a FIFO, and drainToLog later writes them out.
 */
#include "core/SharedLog.h"

#include "core/platform/Platform.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace SharedLog
{
namespace
{
    std::mutex mutex;
    int users = 0;
    std::unique_ptr<juce::FileLogger> logger;
}

juce::File getLogFile()
{
    return Platform::getProgramDataFolder().getChildFile (fileName);
}

void acquire()
{
    std::lock_guard<std::mutex> lock (mutex);

    if (users++ == 0)
    {
        logger = std::make_unique<juce::FileLogger> (getLogFile(), welcomeText, maxInitialSize);
        juce::Logger::setCurrentLogger (logger.get());
    }
}

void release()
{
    std::lock_guard<std::mutex> lock (mutex);

    // An unmatched release is ignored instead of driving the count below zero.
    if (users > 0 && --users == 0)
    {
        // Only uninstalled while still current, so a logger installed elsewhere is left in place.
        if (juce::Logger::getCurrentLogger() == logger.get())
            juce::Logger::setCurrentLogger (nullptr);

        logger.reset();
    }
}
}

void EngineLogMailbox::post (const char* text) noexcept
{
    const auto scope = fifo.write (1);

    // The FIFO is full: the text is lost and counted in dropped.
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        dropped.fetch_add (1);
        return;
    }

    auto& slot = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    // Long text is truncated to the slot and always null-terminated.
    std::strncpy (slot.data(), text, slot.size() - 1);
    slot.back() = 0;
}

void EngineLogMailbox::drainToLog()
{
    while (fifo.getNumReady() > 0)
    {
        juce::String line;
        {
            const auto scope = fifo.read (1);
            const auto index = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
            line = juce::String (slots[(size_t) index].data());
        }
        juce::Logger::writeToLog (line);
    }
}
