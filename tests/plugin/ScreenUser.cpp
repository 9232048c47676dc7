/*
 * Acts as a person at the X server over its own Display connection, opened at construction and
 * closed at destruction. XTEST fakes pointer motion, buttons and keys, each flushed at once, and
 * the host's message loop runs between steps so the plug-in's windows handle one event before the
 * next. Queries read window places, owners, focus and stacking straight from the server. The watch
 * methods select focus or substructure events on this connection, and the matching waits drain
 * them while pumping. Callers check ok() first, since the other methods hand the display to Xlib
 * as it is.
 */
#include "ScreenUser.h"

#include "support/TestWindow.h"
#include "support/XWindowTitles.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
// Turns the opaque handle the header keeps back into a Display*, so the X types stay in this file.
Display* x (void* d) { return static_cast<Display*> (d); }
}

// A null name connects to the display the DISPLAY environment variable names; a failed connection
// leaves null, which ok() reports.
ScreenUser::ScreenUser() : display (XOpenDisplay (nullptr)) {}

ScreenUser::~ScreenUser()
{
    if (display != nullptr)
        XCloseDisplay (x (display));
}

bool ScreenUser::ok() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (x (display), &event, &error, &major, &minor);
}

void ScreenUser::moveTo (juce::Point<int> p)
{
    // Screen -1 moves the pointer on the screen it is on now, to absolute root coordinates.
    XTestFakeMotionEvent (x (display), -1, p.x, p.y, CurrentTime);
    // Sends the queued request at once without waiting for a reply, so the server acts before the
    // caller pumps the message loop.
    XFlush (x (display));
}

void ScreenUser::button (bool down)
{
    // Button 1 is the left button.
    XTestFakeButtonEvent (x (display), 1, down ? True : False, CurrentTime);
    XFlush (x (display));
}

void ScreenUser::rightButton (bool down)
{
    // Button 3 is the right button.
    XTestFakeButtonEvent (x (display), 3, down ? True : False, CurrentTime);
    XFlush (x (display));
}

void ScreenUser::controlKey (bool down)
{
    // The keysym becomes a keycode through this server's keyboard map.
    XTestFakeKeyEvent (x (display), XKeysymToKeycode (x (display), XK_Control_L), down ? True : False, CurrentTime);
    XFlush (x (display));
}

void ScreenUser::shiftKey (bool down)
{
    XTestFakeKeyEvent (x (display), XKeysymToKeycode (x (display), XK_Shift_L), down ? True : False, CurrentTime);
    XFlush (x (display));
}

void ScreenUser::typeKey (const char* keyName)
{
    // The key goes up 60 ms after it went down by the server's clock, which holds the release that
    // long: a hand's press, however late this process runs. A key held past the server's repeat
    // delay (660 ms) is typed again and again.
    const auto code = XKeysymToKeycode (x (display), XStringToKeysym (keyName));
    XTestFakeKeyEvent (x (display), code, True, CurrentTime);
    XTestFakeKeyEvent (x (display), code, False, 60);
    XFlush (x (display));
    // Pumps for longer than the 60 ms hold, so the release has arrived before this returns.
    TestWindow::pump (120);
}

void ScreenUser::click (juce::Point<int> p, bool withControl)
{
    // Control goes down before the move and comes up after the release, so the press and the
    // release both carry the modifier.
    if (withControl)
        controlKey (true);
    moveTo (p);
    // The pause lets the window take the motion and the pointer's entry before the press.
    TestWindow::pump (100);
    button (true);
    TestWindow::pump (60);
    button (false);
    TestWindow::pump (60);
    if (withControl)
        controlKey (false);
    TestWindow::pump (60);
}

void ScreenUser::rightClick (juce::Point<int> p)
{
    moveTo (p);
    TestWindow::pump (100);
    XTestFakeButtonEvent (x (display), 3, True, CurrentTime);
    XFlush (x (display));
    TestWindow::pump (60);
    XTestFakeButtonEvent (x (display), 3, False, CurrentTime);
    XFlush (x (display));
    TestWindow::pump (120);
}

void ScreenUser::drag (const std::vector<juce::Point<int>>& path)
{
    // An empty path presses nothing.
    if (path.empty())
        return;

    moveTo (path.front());
    TestWindow::pump (100);
    button (true);
    TestWindow::pump (60);

    // Each later point is a motion with the button held; a one-point path presses and lets go in
    // place.
    for (size_t i = 1; i < path.size(); ++i)
    {
        moveTo (path[i]);
        TestWindow::pump (60);
    }

    button (false);
    TestWindow::pump (120);
}

void ScreenUser::wheel (juce::Point<int> p, int notches)
{
    moveTo (p);
    TestWindow::pump (100);
    // X reports the wheel as buttons 4 and 5; notches -3, for example, sends three presses and
    // releases of button 5.
    const unsigned int wheelButton = notches > 0 ? 4 : 5;

    for (int i = 0; i < std::abs (notches); ++i)
    {
        XTestFakeButtonEvent (x (display), wheelButton, True, CurrentTime);
        XTestFakeButtonEvent (x (display), wheelButton, False, CurrentTime);
        XFlush (x (display));
        TestWindow::pump (60);
    }
}

juce::Image ScreenUser::grab (juce::Rectangle<int> area) const
{
    // Cleared to black, which is what comes back when XGetImage fails.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* d = x (display);
    // Waits until the server has handled this connection's earlier requests, such as moves and
    // resizes, before reading the pixels.
    XSync (d, False);

    if (auto* shot = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int yy = 0; yy < area.getHeight(); ++yy)
            for (int xx = 0; xx < area.getWidth(); ++xx)
                image.setPixelAt (xx, yy, juce::Colour ((juce::uint32) (XGetPixel (shot, xx, yy) | 0xff000000u)));
        XDestroyImage (shot);
    }
    return image;
}

void ScreenUser::resize (void* nativeWindow, int width, int height)
{
    // The native handle carries the X window id in a pointer.
    XResizeWindow (x (display), (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow), (unsigned) width, (unsigned) height);
    XFlush (x (display));
}

juce::Rectangle<int> ScreenUser::placeOf (void* nativeWindow) const
{
    auto* d = x (display);
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
    XWindowAttributes attributes {};
    int rootX = 0, rootY = 0;
    Window child = 0;
    // Translating (0, 0) gives the window's origin on the root; a failure of either call gives an
    // empty rectangle.
    if (XGetWindowAttributes (d, window, &attributes) == 0
        || XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &rootX, &rootY, &child) == 0)
        return {};

    return { rootX, rootY, attributes.width, attributes.height };
}

juce::Rectangle<int> ScreenUser::placeOfWindowTitled (const juce::String& title) const
{
    auto* d = x (display);
    const auto window = findWindowTitled (d, DefaultRootWindow (d), title.toRawUTF8());
    // A window id of 0 means no title matched.
    return window != 0 ? placeOf (reinterpret_cast<void*> (window)) : juce::Rectangle<int>();
}

void* ScreenUser::windowTitled (const juce::String& title) const
{
    auto* d = x (display);
    return reinterpret_cast<void*> (findWindowTitled (d, DefaultRootWindow (d), title.toRawUTF8()));
}

void* ScreenUser::ownerOf (void* nativeWindow) const
{
    Window owner = 0;
    // Returns 0 when the window has no WM_TRANSIENT_FOR property.
    if (XGetTransientForHint (x (display), (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow), &owner) == 0)
        return nullptr;
    return reinterpret_cast<void*> (owner);
}

void* ScreenUser::focusedWindow() const
{
    auto* d = x (display);
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (d, &focused, &revertTo);
    // PointerRoot means keys go to whatever window is under the pointer, so no single window
    // counts as focused.
    if (focused == None || focused == PointerRoot || focused == DefaultRootWindow (d))
        return nullptr;
    return reinterpret_cast<void*> (focused);
}

bool ScreenUser::hasFocusIn (void* nativeWindow) const
{
    auto* d = x (display);
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);

    // Climbs from the focused window through its parents, so focus in any window nested inside the
    // given one counts.
    for (auto w = (Window) reinterpret_cast<juce::pointer_sized_uint> (focusedWindow()); w != 0;)
    {
        if (w == window)
            return true;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return false;
        // XQueryTree allocates the list of children; only the parent is needed here.
        if (children != nullptr)
            XFree (children);
        // Stops below the root; the given window is compared before each step, so a top-level
        // window itself still matches.
        w = parent == root ? 0 : parent;
    }
    return false;
}

void ScreenUser::watchFocusOf (void* nativeWindow)
{
    auto* d = x (display);
    XSelectInput (d, (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow), FocusChangeMask);
    XSync (d, False);
}

bool ScreenUser::waitForFocusIn (void* nativeWindow, int timeoutMs)
{
    auto* d = x (display);
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);

    return TestWindow::pumpUntil ([d, window]
    {
        XEvent e {};
        bool seen = false;
        // Drains every queued focus event for that window without blocking, so the next wait sees
        // only newer ones; focus-ins with detail NotifyPointer come from the pointer's position
        // and are not counted.
        while (XCheckWindowEvent (d, window, FocusChangeMask, &e))
            seen = seen || (e.type == FocusIn && e.xfocus.detail != NotifyPointer);
        return seen;
    }, timeoutMs);
}

void* ScreenUser::topLevelOf (void* nativeWindow) const
{
    auto* d = x (display);
    auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);

    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
            return nullptr;
        if (children != nullptr)
            XFree (children);
        // A parent that is the root, or none, makes this window the top level.
        if (parent == root || parent == 0)
            return reinterpret_cast<void*> (window);
        window = parent;
    }
}

bool ScreenUser::isAbove (void* topLevelWindow, void* otherTopLevelWindow) const
{
    auto* d = x (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return false;

    // Bottom to top.
    int a = -1, b = -1;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (children[i] == (Window) reinterpret_cast<juce::pointer_sized_uint> (topLevelWindow))
            a = (int) i;
        if (children[i] == (Window) reinterpret_cast<juce::pointer_sized_uint> (otherTopLevelWindow))
            b = (int) i;
    }
    if (children != nullptr)
        XFree (children);
    // A higher index is stacked higher; with children [w, other, top] and the arguments top and
    // other, a is 2 and b is 1, so true; a window not among the root's children gives false.
    return a >= 0 && b >= 0 && a > b;
}

void ScreenUser::watchTopLevelWindows()
{
    auto* d = x (display);
    // Substructure events on the root report configure, map and unmap of its children, the
    // top-level windows.
    XSelectInput (d, DefaultRootWindow (d), SubstructureNotifyMask);
    XSync (d, False);
}

bool ScreenUser::waitForConfigureOf (void* topLevelWindow, int timeoutMs)
{
    auto* d = x (display);
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (topLevelWindow);

    return TestWindow::pumpUntil ([d, window]
    {
        XEvent e {};
        bool seen = false;
        // Drains every queued substructure event, from any window, so none is left for a later
        // wait; only a ConfigureNotify of that window counts.
        while (XCheckMaskEvent (d, SubstructureNotifyMask, &e))
            seen = seen || (e.type == ConfigureNotify && e.xconfigure.window == window);
        return seen;
    }, timeoutMs);
}

void ScreenUser::moveTopLevel (void* topLevelWindow, juce::Point<int> position)
{
    XMoveWindow (x (display), (Window) reinterpret_cast<juce::pointer_sized_uint> (topLevelWindow), position.x, position.y);
    XFlush (x (display));
}

void ScreenUser::announceWorkArea (juce::Rectangle<int> area)
{
    auto* d = x (display);
    // Xlib takes format-32 property data as an array of long, whatever the size of long.
    const long values[] = { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
    XChangeProperty (d, DefaultRootWindow (d), XInternAtom (d, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (values), 4);
    // The property is set on the server before the framework looks for it.
    XSync (d, False);
}

void ScreenUser::withdrawWorkArea()
{
    auto* d = x (display);
    XDeleteProperty (d, DefaultRootWindow (d), XInternAtom (d, "_NET_WORKAREA", False));
    XSync (d, False);
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    // Only the area is compared, so both images must cover it.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}
