#include "core/platform/FatalErrorLog.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#if ! JUCE_WINDOWS
 #include <dlfcn.h>
 #include <fcntl.h>
 #include <unistd.h>

struct _XDisplay;
#endif

namespace FatalErrorLog
{
namespace
{
constexpr std::array<int, 5> fatalSignals { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

// Everything a handler needs is made before a fault: a handler may not allocate or lock.
struct PreparedLines
{
    int fd = -1;
    std::array<std::array<char, 96>, fatalSignals.size()> signalLines {};
    std::terminate_handler previousTerminate = nullptr;
};

PreparedLines prepared;

const char* nameOf (int signalNumber)
{
    switch (signalNumber)
    {
        case SIGSEGV: return "SIGSEGV, invalid memory access";
        case SIGBUS:  return "SIGBUS, invalid memory access";
        case SIGFPE:  return "SIGFPE, arithmetic fault";
        case SIGILL:  return "SIGILL, illegal instruction";
        case SIGABRT: return "SIGABRT, aborted";
        default:      return "unknown";
    }
}

void writeLine (const char* text) noexcept
{
   #if ! JUCE_WINDOWS
    if (prepared.fd < 0)
        return;

    // Starts on a line of its own: the logger may have been cut off mid-line.
    const char newline = '\n';
    [[maybe_unused]] auto a = ::write (prepared.fd, &newline, 1);
    [[maybe_unused]] auto b = ::write (prepared.fd, text, std::strlen (text));
    [[maybe_unused]] auto c = ::write (prepared.fd, &newline, 1);
   #else
    juce::ignoreUnused (text);
   #endif
}

void onFatalSignal (int signalNumber)
{
    for (size_t i = 0; i < fatalSignals.size(); ++i)
        if (fatalSignals[i] == signalNumber)
            writeLine (prepared.signalLines[i].data());

    // The default action follows (a core dump where enabled), as without this handler.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

[[noreturn]] void onTerminate()
{
    writeLine (terminateLine);

    // The abort that follows is this end, not another one.
    std::signal (SIGABRT, SIG_DFL);

    if (prepared.previousTerminate != nullptr)
        prepared.previousTerminate();

    std::abort();
}

#if ! JUCE_WINDOWS
// Xlib's own display type, by name: a handler called through a pointer of another type is
// undefined behaviour (JUCE's handler is called through this type).
using IOErrorHandler = int (*) (_XDisplay*);
using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);
IOErrorHandler displayHandlerBefore = nullptr;

[[noreturn]] int onDisplayLost (_XDisplay* display)
{
    writeLine (displayLostLine);

    if (displayHandlerBefore != nullptr)
        displayHandlerBefore (display);

    // No flush of the C library's streams: it would wait for a stream's lock, which another
    // thread may hold for good at this moment. The log line went out through write().
    std::_Exit (1);
}
#endif
}

juce::String lineForSignal (int signalNumber)
{
    return "Fatal error: signal " + juce::String (signalNumber) + " (" + nameOf (signalNumber) + ")";
}

void install (const juce::File& logFile)
{
   #if ! JUCE_WINDOWS
    const int fd = ::open (logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;

    if (prepared.fd >= 0)
        ::close (prepared.fd);
    prepared.fd = fd;

    for (size_t i = 0; i < fatalSignals.size(); ++i)
    {
        const auto text = lineForSignal (fatalSignals[i]);
        auto& line = prepared.signalLines[i];
        std::strncpy (line.data(), text.toRawUTF8(), line.size() - 1);
    }

    for (int signalNumber : fatalSignals)
        std::signal (signalNumber, onFatalSignal);

    if (std::get_terminate() != onTerminate)
        prepared.previousTerminate = std::set_terminate (onTerminate);
   #else
    juce::ignoreUnused (logFile);
   #endif
}

void watchDisplayConnection()
{
   #if ! JUCE_WINDOWS
    // JUCE loads the library itself; opening it again finds the same one.
    auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (x11 == nullptr)
        return;

    if (auto set = reinterpret_cast<SetIOErrorHandler> (::dlsym (x11, "XSetIOErrorHandler")))
    {
        const auto before = set (onDisplayLost);
        if (before != onDisplayLost)
            displayHandlerBefore = before;
    }
    ::dlclose (x11);
   #endif
}
}
