#include "core/platform/Platform.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif
#include <thread>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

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

bool makePrivateFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

   #if JUCE_WINDOWS
    // Folders under the per-user application data are private to their user already.
    return folder.createDirectory().wasOk() && folder.isDirectory();
   #else
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return false;

    // Checked and narrowed through one handle that never follows a link, so what is checked is
    // what gets the rights.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info {};
    const bool ours = ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid();
    const bool isPrivate = ours && ((info.st_mode & 07777) == S_IRWXU || ::fchmod (fd, S_IRWXU) == 0);
    ::close (fd);
    return isPrivate;
   #endif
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
