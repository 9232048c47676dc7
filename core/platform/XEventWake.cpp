#include "core/platform/XEventWake.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
// JUCE's display and the Xlib it loaded come with the X headers, whose macros clash with JUCE's
// names: this file is compiled on its own, outside the unity batches.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #include <juce_gui_basics/juce_gui_basics.h>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <algorithm>
 #include <atomic>
 #include <iterator>
 #include <cstdint>
 #include <dlfcn.h>
 #include <sys/eventfd.h>
 #include <unistd.h>

namespace
{
// Xlib turns every event it reads off the wire into an XEvent through a converter chosen by the
// event's type (XESetWireToEvent), whichever call did the reading; so every event that enters its
// queue passes one. Ours call the converter they replaced, then wake the loop.
using WireToEvent = int (*) (Display*, XEvent*, void*);
using SetWireToEvent = WireToEvent (*) (Display*, int, WireToEvent);

constexpr int firstEventType = 2;   // 0 and 1 are errors and replies
constexpr int numEventTypes = 128;

struct Hook
{
    int users = 0;
    Display* display = nullptr;
    SetWireToEvent setWireToEvent = nullptr;
    WireToEvent replaced[numEventTypes] = {};
    // Ours stays where a converter set after it calls it: it is not set again over that one.
    bool inChain[numEventTypes] = {};
    std::atomic<int> wakeFd { -1 };
    std::atomic<bool> woken { false };
};

Hook hook;

int convertAndWake (Display* display, XEvent* event, void* wire)
{
    const auto type = *static_cast<const unsigned char*> (wire) & 0x7f;
    const auto result = hook.replaced[type](display, event, wire);

    // One wake for a burst of events, however many come before the loop turns.
    const auto fd = hook.wakeFd.load();
    if (fd >= 0 && ! hook.woken.exchange (true))
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
    }

    return result;
}

// Hands the waiting events to JUCE's handler of the connection, which takes them all in order.
void handleQueuedEvents (int fd)
{
    std::uint64_t wakes = 0;
    [[maybe_unused]] const auto got = ::read (fd, &wakes, sizeof (wakes));
    hook.woken = false;

    auto* symbols = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = symbols->xEventsQueued (hook.display, QueuedAlready);
    }

    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (symbols->xConnectionNumber (hook.display));
}

bool install()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr && windowSystem->isX11Available() ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // The library JUCE loaded; Xlib lists this function in its interface for extensions.
    static auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto* set = x11 != nullptr ? reinterpret_cast<SetWireToEvent> (::dlsym (x11, "XESetWireToEvent")) : nullptr;
    if (set == nullptr)
        return false;

    const int fd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return false;

    if (hook.display != display)
        std::fill (std::begin (hook.inChain), std::end (hook.inChain), false);

    hook.display = display;
    hook.setWireToEvent = set;
    hook.woken = false;

    {
        // No event is read while the converters change hands.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        for (int type = firstEventType; type < numEventTypes; ++type)
            if (! hook.inChain[type])
                hook.replaced[type] = set (display, type, convertAndWake);
    }

    hook.wakeFd = fd;
    juce::LinuxEventLoop::registerFdCallback (fd, handleQueuedEvents);
    return true;
}

void uninstall()
{
    const int fd = hook.wakeFd.exchange (-1);
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);

    // A display JUCE has closed took its converters with it.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() != hook.display)
    {
        hook.display = nullptr;
        std::fill (std::begin (hook.inChain), std::end (hook.inChain), false);
        return;
    }

    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (int type = firstEventType; type < numEventTypes; ++type)
    {
        // A converter set after ours calls ours in turn, which only converts now: both stay, and
        // ours is not set over that one when the hook is made again.
        const auto current = hook.setWireToEvent (hook.display, type, hook.replaced[type]);
        hook.inChain[type] = current != convertAndWake;
        if (hook.inChain[type])
            hook.setWireToEvent (hook.display, type, current);
    }
}
}

XEventWake::XEventWake()
{
    if (hook.users > 0 || install())
    {
        ++hook.users;
        holds = true;
    }
}

XEventWake::~XEventWake()
{
    if (holds && --hook.users == 0)
        uninstall();
}

#else
XEventWake::XEventWake() = default;
XEventWake::~XEventWake() = default;
#endif
