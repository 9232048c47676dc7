// The wake on the X events that enter Xlib's queue: its converters sit in Xlib's chain with
// others, and it ends after JUCE's display or before it. (Compiled outside the unity batches: it
// includes the X headers.)

// Before the X headers, whose macros clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/platform/XEventWake.h"

#include <atomic>
#include <dlfcn.h>
#include <memory>

namespace
{
using WireToEvent = int (*) (Display*, XEvent*, void*);
using SetWireToEvent = WireToEvent (*) (Display*, int, WireToEvent);

WireToEvent belowTheTests = nullptr;
std::atomic<int> seenByTheTests { 0 };

// Another library's converter, set after ours: it calls the one it replaced.
int testConverter (Display* display, XEvent* event, void* wire)
{
    ++seenByTheTests;
    return belowTheTests (display, event, wire);
}

SetWireToEvent setWireToEvent()
{
    static auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return x11 != nullptr ? reinterpret_cast<SetWireToEvent> (::dlsym (x11, "XESetWireToEvent")) : nullptr;
}

// A property changed on a window of our own: the server sends a PropertyNotify, read in the sync.
void causePropertyNotify (Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput (display, window, PropertyChangeMask);
    const auto atom = XInternAtom (display, "TOLVANE_WAKE_TEST", False);
    const unsigned char value = 1;
    XChangeProperty (display, window, atom, XA_INTEGER, 8, PropModeReplace, &value, 1);
    XSync (display, False);
    XDestroyWindow (display, window);
    XSync (display, False);
}
}

TEST (XEventWake, AConverterSetAfterOursStillChainsWhenTheWakeIsMadeAgain)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto set = setWireToEvent();
    ASSERT_NE (display, nullptr);
    ASSERT_NE (set, nullptr);

    {
        const XEventWake first;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        belowTheTests = set (display, PropertyNotify, testConverter);
    }

    // Ours stays below the other one; made again, it is not set over it (which would call
    // itself through the other for good).
    const XEventWake again;
    seenByTheTests = 0;
    causePropertyNotify (display);
    EXPECT_GT (seenByTheTests.load(), 0);

    juce::XWindowSystemUtilities::ScopedXLock lock;
    set (display, PropertyNotify, belowTheTests);
}

// A host may close the framework's display before the last wake goes: its end then touches no
// display (the address build sees a use of the closed one).
TEST (XEventWake, ItsEndLeavesAClosedDisplayAlone)
{
    ASSERT_NE (juce::XWindowSystem::getInstance()->getDisplay(), nullptr);
    auto wake = std::make_unique<XEventWake>();
    juce::XWindowSystem::deleteInstance();
    wake.reset();

    // A new display gets the wake anew.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const XEventWake anew;
    causePropertyNotify (display);
}
