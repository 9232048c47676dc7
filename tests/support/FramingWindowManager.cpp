// A small reparenting window manager for tests, behaving as a desktop's does where the program
// meets it: every top-level window that is not override-redirect gets a frame of its own (a
// 1-pixel border and a 20-pixel title bar; none for a window that asks for no decorations through
// _MOTIF_WM_HINTS), published as _NET_FRAME_EXTENTS. Frames move and resize as their clients ask,
// by the client's gravity (ICCCM 4.1.2.3, 4.1.5): with north-west gravity (the default) the asked
// position is the frame's, with static gravity the client's own. A window placed without a
// position in its WM_NORMAL_HINTS (USPosition or PPosition) goes to the screen's top-left corner,
// where the window manager's own placement puts it. A window that appears, asks to be activated
// (_NET_ACTIVE_WINDOW) or whose title bar is pressed comes to the front with the keyboard focus,
// and the top window left gets the focus when one goes. A window that names another as its owner
// (WM_TRANSIENT_FOR, a dialog) stays above it. Being a process of its own, it answers each request
// at its own pace, after the client has gone on.
//
// With --frame-in-steps it frames a new window as openbox does: the frame is made at the screen's
// top-left corner, the window goes into it and shows, and only after a pause (other clients run
// meanwhile) does the frame move to where the window asked to be; requests that came in between
// are answered after that.
//
// With --take-focus it also tells a client that asks for it (WM_TAKE_FOCUS in its WM_PROTOCOLS)
// to take the keyboard focus whenever it gives the client the focus, as openbox does (ICCCM
// 4.1.7): JUCE then sets the focus itself, to revert to the window's parent, the frame.
//
// It frames only windows mapped after it started. SIGTERM ends it as a window manager ends: every
// client goes back to the root window where its gravity puts it without the frame (the frame's
// place for north-west, its own for static), keeping its _NET_FRAME_EXTENTS. It prints "ready"
// once it manages the screen (DISPLAY), "busy" when another window manager does.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace
{
constexpr int frameBorder = 1;
constexpr int frameTitleHeight = 20;

volatile std::sig_atomic_t ending = 0;
bool anotherManager = false;
bool framesInSteps = false;
bool sendsTakeFocus = false;

Display* display = nullptr;
Window root = 0;
Atom frameExtents, wmState, activeWindow, supported, supportingCheck, wmName, utf8String, motifHints, wmProtocols, wmTakeFocus;

struct Frame
{
    Window window = 0;
    int x = 0, y = 0;            // the frame's top-left on the screen
    int width = 0, height = 0;   // the client's size
    int border = frameBorder, titleHeight = frameTitleHeight;

    // The frame's place for a position the client asks for.
    void placeForClientAt (int clientX, int clientY, bool staticGravity)
    {
        x = staticGravity ? clientX - border : clientX;
        y = staticGravity ? clientY - titleHeight : clientY;
    }
};

XSizeHints normalHintsOf (Window client)
{
    XSizeHints hints {};
    long supplied = 0;
    if (XGetWMNormalHints (display, client, &hints, &supplied) == 0)
        hints.flags = 0;
    return hints;
}

bool hasStaticGravity (Window client)
{
    const auto hints = normalHintsOf (client);
    return (hints.flags & PWinGravity) != 0 && hints.win_gravity == StaticGravity;
}

bool asksForPosition (Window client)
{
    return (normalHintsOf (client).flags & (USPosition | PPosition)) != 0;
}

// Whether the client asks for no decorations (_MOTIF_WM_HINTS: flags, functions, decorations...).
bool wantsNoDecorations (Window client)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool none = false;
    if (XGetWindowProperty (display, client, motifHints, 0, 5, False, AnyPropertyType, &type, &format, &items, &after, &data) == Success
        && data != nullptr)
    {
        const auto* hints = reinterpret_cast<const long*> (data);
        none = format == 32 && items >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;
        XFree (data);
    }
    return none;
}

std::map<Window, Frame> frames;   // by client
std::vector<Window> stack;        // clients, bottom to top

int whenStarting (Display*, XErrorEvent*)
{
    anotherManager = true;
    return 0;
}

// Windows go away between a request and its answer.
int ignoringErrors (Display*, XErrorEvent*) { return 0; }

Window ownerOf (Window client)
{
    Window owner = 0;
    return XGetTransientForHint (display, client, &owner) != 0 ? owner : 0;
}

// The client's frame to the top, and then the windows that name it as their owner above it, in
// the order they had.
void raise (Window client, int depth = 0)
{
    stack.erase (std::remove (stack.begin(), stack.end(), client), stack.end());
    stack.push_back (client);
    XRaiseWindow (display, frames[client].window);

    if (depth > 8)
        return;

    const auto below = stack;
    for (auto other : below)
        if (other != client && ownerOf (other) == client)
            raise (other, depth + 1);
}

void focus (Window client)
{
    XWMHints* hints = XGetWMHints (display, client);
    const bool takesInput = hints == nullptr || (hints->flags & InputHint) == 0 || hints->input;
    if (hints != nullptr)
        XFree (hints);

    if (takesInput)
        XSetInputFocus (display, client, RevertToPointerRoot, CurrentTime);

    Atom* protocols = nullptr;
    int count = 0;
    bool takesFocus = false;
    if (sendsTakeFocus && XGetWMProtocols (display, client, &protocols, &count) != 0)
    {
        takesFocus = std::find (protocols, protocols + count, wmTakeFocus) != protocols + count;
        XFree (protocols);
    }

    if (takesFocus)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = client;
        e.xclient.message_type = wmProtocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long) wmTakeFocus;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, client, False, NoEventMask, &e);
    }
}

void focusTopWindow()
{
    if (stack.empty())
        XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
    else
        focus (stack.back());
}

// Tells the client where it now stands on the screen (ICCCM 4.1.5).
void sendPlace (Window client)
{
    const auto& f = frames[client];
    XEvent e {};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.display = display;
    e.xconfigure.event = client;
    e.xconfigure.window = client;
    e.xconfigure.x = f.x + f.border;
    e.xconfigure.y = f.y + f.titleHeight;
    e.xconfigure.width = f.width;
    e.xconfigure.height = f.height;
    e.xconfigure.border_width = 0;
    e.xconfigure.above = None;
    e.xconfigure.override_redirect = False;
    XSendEvent (display, client, False, StructureNotifyMask, &e);
}

void manage (Window client)
{
    if (auto known = frames.find (client); known != frames.end())
    {
        XMapWindow (display, client);
        XMapWindow (display, known->second.window);
        raise (client);
        focus (client);
        return;
    }

    XWindowAttributes a {};
    if (XGetWindowAttributes (display, client, &a) == 0)
        return;

    if (a.override_redirect)
    {
        XMapWindow (display, client);
        return;
    }

    Frame f;
    f.width = a.width;
    f.height = a.height;
    if (wantsNoDecorations (client))
        f.border = f.titleHeight = 0;
    if (asksForPosition (client))
        f.placeForClientAt (a.x, a.y, hasStaticGravity (client));
    const int placeX = f.x, placeY = f.y;
    if (framesInSteps)
        f.x = f.y = 0;
    f.window = XCreateSimpleWindow (display, root, f.x, f.y, (unsigned) (f.width + 2 * f.border),
                                    (unsigned) (f.height + f.titleHeight + f.border), 0, BlackPixel (display, 0), 0x505050);
    XSelectInput (display, f.window, SubstructureRedirectMask | SubstructureNotifyMask | ButtonPressMask);
    XSelectInput (display, client, PropertyChangeMask);
    XAddToSaveSet (display, client);
    XSetWindowBorderWidth (display, client, 0);
    XReparentWindow (display, client, f.window, f.border, f.titleHeight);
    frames[client] = f;

    const long extents[4] = { f.border, f.border, f.titleHeight, f.border };   // left, right, top, bottom
    XChangeProperty (display, client, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (extents), 4);
    const long state[2] = { NormalState, None };
    XChangeProperty (display, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (state), 2);

    XMapWindow (display, client);
    XMapWindow (display, f.window);
    raise (client);

    if (framesInSteps)
    {
        XSync (display, False);
        ::poll (nullptr, 0, 300);
        auto& placed = frames[client];
        placed.x = placeX;
        placed.y = placeY;
        XMoveWindow (display, placed.window, placed.x, placed.y);
    }

    sendPlace (client);
    focus (client);
}

// The client goes back to the root window where its frame stood.
void release (Window client, bool focusNext)
{
    auto known = frames.find (client);
    if (known == frames.end())
        return;

    const auto f = known->second;
    frames.erase (known);
    stack.erase (std::remove (stack.begin(), stack.end(), client), stack.end());

    const bool staticGravity = hasStaticGravity (client);
    XReparentWindow (display, client, root, staticGravity ? f.x + f.border : f.x, staticGravity ? f.y + f.titleHeight : f.y);
    XRemoveFromSaveSet (display, client);
    XDestroyWindow (display, f.window);

    if (focusNext)
        focusTopWindow();
}

void forget (Window client)
{
    auto known = frames.find (client);
    if (known == frames.end())
        return;

    XDestroyWindow (display, known->second.window);
    frames.erase (known);
    stack.erase (std::remove (stack.begin(), stack.end(), client), stack.end());
    focusTopWindow();
}

void configure (const XConfigureRequestEvent& r)
{
    auto known = frames.find (r.window);
    if (known == frames.end())
    {
        XWindowChanges c {};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        c.sibling = r.above;
        c.stack_mode = r.detail;
        XConfigureWindow (display, r.window, (unsigned) r.value_mask, &c);
        return;
    }

    auto& f = known->second;
    const bool staticGravity = hasStaticGravity (r.window);
    if (r.value_mask & (CWX | CWY))
    {
        Frame asked = f;
        asked.placeForClientAt (r.x, r.y, staticGravity);
        if (r.value_mask & CWX)
            f.x = asked.x;
        if (r.value_mask & CWY)
            f.y = asked.y;
    }
    if (r.value_mask & CWWidth)
        f.width = r.width;
    if (r.value_mask & CWHeight)
        f.height = r.height;

    XMoveResizeWindow (display, f.window, f.x, f.y, (unsigned) (f.width + 2 * f.border),
                       (unsigned) (f.height + f.titleHeight + f.border));
    XResizeWindow (display, r.window, (unsigned) f.width, (unsigned) f.height);

    if ((r.value_mask & CWStackMode) && r.detail == Above)
        raise (r.window);

    sendPlace (r.window);
}

void handle (XEvent& e)
{
    switch (e.type)
    {
        case MapRequest:
            manage (e.xmaprequest.window);
            break;

        case ConfigureRequest:
            configure (e.xconfigurerequest);
            break;

        case UnmapNotify:
            // A client withdrawing its window (not the unmap of a reparenting, which we do only
            // to windows not yet mapped).
            if (e.xunmap.event != root && frames.count (e.xunmap.window) != 0)
                release (e.xunmap.window, true);
            break;

        case DestroyNotify:
            forget (e.xdestroywindow.window);
            break;

        case ButtonPress:
            // A press on a frame outside its client: its title bar.
            for (const auto& [client, frame] : frames)
                if (frame.window == e.xbutton.window)
                {
                    const auto pressed = client;
                    raise (pressed);
                    focus (pressed);
                    break;
                }
            break;

        case ClientMessage:
            if (e.xclient.message_type == activeWindow && frames.count (e.xclient.window) != 0)
            {
                raise (e.xclient.window);
                focus (e.xclient.window);
            }
            break;

        default:
            break;
    }
}

void announce()
{
    supportingCheck = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window check = XCreateSimpleWindow (display, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty (display, root, supportingCheck, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&check), 1);
    XChangeProperty (display, check, supportingCheck, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&check), 1);
    const char name[] = "FramingWindowManager";
    XChangeProperty (display, check, wmName, utf8String, 8, PropModeReplace, reinterpret_cast<const unsigned char*> (name),
                     (int) sizeof (name) - 1);

    const Atom list[] = { frameExtents, activeWindow, supportingCheck };
    XChangeProperty (display, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (list), 3);
}
}

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        framesInSteps = framesInSteps || std::string (argv[i]) == "--frame-in-steps";
        sendsTakeFocus = sendsTakeFocus || std::string (argv[i]) == "--take-focus";
    }

    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1;

    root = DefaultRootWindow (display);
    frameExtents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
    wmState = XInternAtom (display, "WM_STATE", False);
    activeWindow = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
    supported = XInternAtom (display, "_NET_SUPPORTED", False);
    wmName = XInternAtom (display, "_NET_WM_NAME", False);
    utf8String = XInternAtom (display, "UTF8_STRING", False);
    motifHints = XInternAtom (display, "_MOTIF_WM_HINTS", False);
    wmProtocols = XInternAtom (display, "WM_PROTOCOLS", False);
    wmTakeFocus = XInternAtom (display, "WM_TAKE_FOCUS", False);

    XSetErrorHandler (whenStarting);
    XSelectInput (display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (display, False);
    if (anotherManager)
    {
        std::puts ("busy");
        return 2;
    }
    XSetErrorHandler (ignoringErrors);

    announce();
    XSync (display, False);

    std::signal (SIGTERM, [] (int) { ending = 1; });
    std::puts ("ready");
    std::fflush (stdout);

    while (! ending)
    {
        while (XPending (display) > 0 && ! ending)
        {
            XEvent e;
            XNextEvent (display, &e);
            handle (e);
        }

        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, 50);
    }

    // Ends as a window manager does: the clients go back to the root window.
    std::vector<Window> clients (stack.begin(), stack.end());
    for (auto client : clients)
        release (client, false);

    XDeleteProperty (display, root, supportingCheck);
    XSync (display, False);
    XCloseDisplay (display);
    return 0;
}
