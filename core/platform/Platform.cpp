#include "core/platform/Platform.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
#endif
#include <atomic>
#include <thread>

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
 #include <cstdarg>
 #include <cstring>
 #include <mutex>
 #include <set>
 #include <string>
#endif

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/mman.h>
 #include <sys/stat.h>
 #include <unistd.h>
#else
 #include <cstdlib>
#endif

namespace PlatformHeap
{
// Set by allowReleasingFreeMemory (PlatformHeap.cpp).
std::atomic<void (*)() noexcept> release { nullptr };
std::atomic<int> releases { 0 };
}

#if JUCE_LINUX
namespace
{
std::mutex alsaErrorsLock;
std::set<std::string> alsaErrorKinds;   // where in the library each reported error comes from

void logAlsaError (const char* file, int line, const char* function, int error, const char* format, ...)
{
    {
        const std::lock_guard<std::mutex> lock (alsaErrorsLock);
        const auto kind = std::string (file != nullptr ? file : "") + ":" + std::to_string (line);

        if (! alsaErrorKinds.insert (kind).second)
            return;
    }

    char text[512] = {};
    va_list args;
    va_start (args, format);
    std::vsnprintf (text, sizeof (text), format != nullptr ? format : "", args);
    va_end (args);

    juce::String message ("ALSA: ");
    message << (function != nullptr ? function : "") << ": " << text;

    if (error != 0)
        message << ": " << std::strerror (error);

    // Without a log (no document yet) the line is dropped rather than printed.
    if (juce::Logger::getCurrentLogger() != nullptr)
        juce::Logger::writeToLog (message);
}
}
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

void releaseFreeMemory() noexcept
{
    if (auto* release = PlatformHeap::release.load())
    {
        release();
        ++PlatformHeap::releases;
    }
}

bool mayReleaseFreeMemory() noexcept
{
    return PlatformHeap::release.load() != nullptr;
}

int countFreeMemoryReleases() noexcept
{
    return PlatformHeap::releases.load();
}

void* allocatePages (size_t bytes) noexcept
{
   #if JUCE_WINDOWS
    return std::malloc (bytes);
   #else
    // A mapping of its own; one of a huge page or more starts on a huge page's boundary, so
    // all of it can be filled that way: the room to move it there is asked for and cut off.
    constexpr size_t hugePage = (size_t) 2 << 20;
    const bool huge = bytes >= hugePage;
    const auto asked = huge ? bytes + hugePage : bytes;
    auto* mapped = ::mmap (nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        return nullptr;

    if (! huge)
        return mapped;

    const auto start = reinterpret_cast<uintptr_t> (mapped);
    const auto aligned = (start + hugePage - 1) & ~(uintptr_t) (hugePage - 1);
    const auto end = start + asked, alignedEnd = aligned + ((bytes + 4095) & ~(size_t) 4095);

    if (aligned > start)
        ::munmap (mapped, aligned - start);

    if (end > alignedEnd)
        ::munmap (reinterpret_cast<void*> (alignedEnd), end - alignedEnd);

   #ifdef MADV_HUGEPAGE
    ::madvise (reinterpret_cast<void*> (aligned), bytes, MADV_HUGEPAGE);   // only a hint
   #endif
    return reinterpret_cast<void*> (aligned);
   #endif
}

void freePages (void* pages, size_t bytes) noexcept
{
    if (pages == nullptr)
        return;

   #if JUCE_WINDOWS
    std::free (pages);
   #else
    ::munmap (pages, bytes);
   #endif
}

void routeAudioLibraryErrorsToLog()
{
   #if JUCE_LINUX
    static std::once_flag installed;
    std::call_once (installed, [] { snd_lib_error_set_handler (logAlsaError); });
   #endif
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
