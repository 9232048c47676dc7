#include "core/platform/Platform.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif
#include <thread>

namespace Platform
{
juce::File getUserDataFolder (const juce::String& name)
{
    auto vendor = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile (vendorFolderName);
    auto folder = vendor.getChildFile (name);
    folder.createDirectory();
    return folder;
}

juce::File getProgramDataFolder()
{
    return getUserDataFolder (productName);
}

uint32_t getMillisecondCounter() noexcept
{
    return juce::Time::getMillisecondCounter();
}

int64_t currentTimeMillis() noexcept
{
    return juce::Time::currentTimeMillis();
}

juce::File getTempFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

void pauseProcessor() noexcept
{
   #if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
   #else
    std::this_thread::yield();
   #endif
}
}
