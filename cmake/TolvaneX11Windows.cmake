# JUCE 7.0.5 places its X11 windows with north-west gravity: a position it asks for is where the
# window manager's frame goes, so it subtracts the frame's size (_NET_FRAME_EXTENTS) itself. That
# size is unknown until the window manager has framed the window, and JUCE keeps the last one it
# read: a window placed before it knew its frame lands a frame lower, and once the window manager
# has ended every later placement (JUCE makes one whenever a window repaints after a few idle
# seconds) moves the window up and left by the size of a frame that is no longer there.
#
# With static gravity a window manager frames a window around the place asked for, and takes a
# position asked for later as the window's own (ICCCM 4.1.2.3, 4.1.5); without a window manager
# the position is the window's anyway. The window system is compiled here from a copy that asks
# for static gravity and subtracts nothing; juce_gui_basics from a copy that includes it. A JUCE
# without the fault is compiled as it is (cmake/TolvaneJucePatch.cmake).
#
# JUCE also takes a window's place from the server (a round trip) whenever an event says the
# window moved, changed size or was reparented, and the first paint of a new window asks for that
# place again. A reparenting window manager frames a new window in steps: the frame is made where
# it likes (openbox: the screen's top-left corner), the window goes into it, then the frame moves
# to where the window asked to be. A read between the steps gives the corner, or a size asked for
# earlier and since replaced, and the first paint made the window manager move the window there
# for good: questions and dialogs at (0, 0), questions cut to the size they had before their
# buttons, a dialog kept at its smallest. The copies below take a top-level window's place from
# the events themselves, in their order (ICCCM 4.1.5: a real ConfigureNotify gives the place
# relative to the parent, a window manager's synthetic one the place on the screen; a window in a
# frame keeps its place until the window manager says where the frame put it), and the first
# paint asks for nothing.
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_gui_dir "${JUCE_MODULES_DIR}/juce_gui_basics")

set(tolvane_xws_position_hints [=[
            hints->flags  = USSize | USPosition;
]=])
set(tolvane_xws_position_hints_static [=[
            hints->flags  = USSize | USPosition | PWinGravity;
            hints->win_gravity = StaticGravity;
]=])

set(tolvane_xws_move [=[
        const auto nativeWindowBorder = [&]() -> BorderSize<int>
        {
            if (const auto& frameSize = peer->getFrameSizeIfPresent())
                return frameSize->multipliedBy (peer->getPlatformScaleFactor());

            return {};
        }();

        X11Symbols::getInstance()->xMoveResizeWindow (display, windowH,
                                                      newBounds.getX() - nativeWindowBorder.getLeft(),
                                                      newBounds.getY() - nativeWindowBorder.getTop(),
]=])
set(tolvane_xws_move_static [=[
        X11Symbols::getInstance()->xMoveResizeWindow (display, windowH,
                                                      newBounds.getX(),
                                                      newBounds.getY(),
]=])

# The size limits replace the whole WM_NORMAL_HINTS too: they keep the gravity.
set(tolvane_xws_limits [=[
            hints->flags = PMinSize | PMaxSize;
        }

        X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=])
set(tolvane_xws_limits_static [=[
            hints->flags = PMinSize | PMaxSize;
        }

        hints->flags |= PWinGravity;
        hints->win_gravity = StaticGravity;
        X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=])

# Where a top-level window stands, from the events in the order they come.
set(tolvane_xws_read [=[
Rectangle<int> XWindowSystem::getWindowBounds (::Window windowH, ::Window parentWindow)
{
    jassert (windowH != 0);
]=])
set(tolvane_xws_read_events [=[
Rectangle<int> XWindowSystem::getWindowBounds (::Window windowH, ::Window parentWindow)
{
    jassert (windowH != 0);

    if (parentWindow == 0 && placeForNextRead == windowH)
    {
        placeForNextRead = 0;
        return nextReadPlace;
    }

    placeForNextRead = 0;
]=])

set(tolvane_xws_configure [=[
void XWindowSystem::handleConfigureNotifyEvent (LinuxComponentPeer* peer, XConfigureEvent& confEvent) const
{
    peer->updateWindowBounds();
]=])
set(tolvane_xws_configure_events [=[
void XWindowSystem::handleConfigureNotifyEvent (LinuxComponentPeer* peer, XConfigureEvent& confEvent) const
{
    if (peer->getParentWindow() == 0 && confEvent.window == (::Window) peer->getNativeHandle())
        takePlaceFromEvent (confEvent.window, confEvent.send_event != 0,
                            { confEvent.x, confEvent.y, confEvent.width, confEvent.height }, true);

    peer->updateWindowBounds();
]=])

set(tolvane_xws_reparent [=[
        case ReparentNotify:
        case GravityNotify:         handleGravityNotify (peer);                                        break;
]=])
set(tolvane_xws_reparent_events [=[
        case ReparentNotify:
            if (peer->getParentWindow() == 0 && event.xreparent.window == (::Window) peer->getNativeHandle())
                takePlaceFromReparent (event.xreparent.window,
                                       event.xreparent.parent == X11Symbols::getInstance()->xRootWindow (display, X11Symbols::getInstance()->xDefaultScreen (display)),
                                       { event.xreparent.x, event.xreparent.y });
            handleGravityNotify (peer);
            break;
        case GravityNotify:
            if (peer->getParentWindow() == 0 && event.xgravity.window == (::Window) peer->getNativeHandle())
                takePlaceFromEvent (event.xgravity.window, false, { event.xgravity.x, event.xgravity.y, 0, 0 }, false);
            handleGravityNotify (peer);
            break;
]=])

set(tolvane_xws_destroy [=[
void XWindowSystem::destroyWindow (::Window windowH)
{
]=])
set(tolvane_xws_destroy_events [=[
namespace
{
    // A top-level window's place in physical pixels as its events report it, and whether it is
    // in a window manager's frame.
    struct ReportedPlace
    {
        Rectangle<int> bounds;
        bool known = false, framed = false;
    };

    std::map<::Window, ReportedPlace> reportedPlaces;

    // Whether each window is minimised, as last read; forgotten when its WM_STATE changes.
    std::map<::Window, bool> knownMinimised;

    // The place the next bounds read of that window gives, taken from the event being handled.
    ::Window placeForNextRead = 0;
    Rectangle<int> nextReadPlace;

    void giveNextRead (::Window windowH, Rectangle<int> place)
    {
        auto& reported = reportedPlaces[windowH];
        reported.bounds = place;
        reported.known = true;
        placeForNextRead = windowH;
        nextReadPlace = place;
    }

    // A ConfigureNotify or GravityNotify of a top-level window. Inside a frame a real event's
    // position is the frame's business; the window keeps its place until the window manager's
    // synthetic event says where it is.
    bool takePlaceFromEvent (::Window windowH, bool synthetic, Rectangle<int> place, bool hasSize)
    {
        auto& reported = reportedPlaces[windowH];

        if (! hasSize && ! reported.known)
            return false;

        if (synthetic || ! reported.framed)
        {
            giveNextRead (windowH, hasSize ? place : place.withSize (reported.bounds.getWidth(), reported.bounds.getHeight()));
            return true;
        }

        if (! reported.known)
            return false;

        giveNextRead (windowH, hasSize ? reported.bounds.withSize (place.getWidth(), place.getHeight()) : reported.bounds);
        return true;
    }

    bool takePlaceFromReparent (::Window windowH, bool toRoot, Point<int> position)
    {
        auto& reported = reportedPlaces[windowH];
        reported.framed = ! toRoot;

        if (toRoot)
        {
            giveNextRead (windowH, reported.bounds.withPosition (position));
            return true;
        }

        if (! reported.known)
            return false;

        giveNextRead (windowH, reported.bounds);
        return true;
    }
}

void XWindowSystem::destroyWindow (::Window windowH)
{
    reportedPlaces.erase (windowH);

    {
        XWindowSystemUtilities::ScopedXLock xLock;
        knownMinimised.erase (windowH);
    }
]=])

# Whether a window is minimised is asked of the server (a round trip) by every isShowing() of a
# component in it: a pattern switch that replaces the rows of 64 tracks asked thousands of times.
# The answer changes only with the window's WM_STATE, which the server reports.
set(tolvane_xws_minimised [=[
bool XWindowSystem::isMinimised (::Window windowH) const
{
    jassert (windowH != 0);

    XWindowSystemUtilities::ScopedXLock xLock;
    XWindowSystemUtilities::GetXProperty prop (display, windowH, atoms.state, 0, 64, false, atoms.state);

    if (prop.success && prop.actualType == atoms.state
        && prop.actualFormat == 32 && prop.numItems > 0)
    {
        unsigned long state;
        memcpy (&state, prop.data, sizeof (unsigned long));

        return state == IconicState;
    }

    return false;
}
]=])
set(tolvane_xws_minimised_events [=[
bool XWindowSystem::isMinimised (::Window windowH) const
{
    jassert (windowH != 0);

    XWindowSystemUtilities::ScopedXLock xLock;

    if (const auto known = knownMinimised.find (windowH); known != knownMinimised.end())
        return known->second;

    bool minimised = false;
    XWindowSystemUtilities::GetXProperty prop (display, windowH, atoms.state, 0, 64, false, atoms.state);

    if (prop.success && prop.actualType == atoms.state
        && prop.actualFormat == 32 && prop.numItems > 0)
    {
        unsigned long state;
        memcpy (&state, prop.data, sizeof (unsigned long));

        minimised = state == IconicState;
    }

    knownMinimised[windowH] = minimised;
    return minimised;
}
]=])
set(tolvane_xws_state_change [=[
void XWindowSystem::propertyNotifyEvent (LinuxComponentPeer* peer, const XPropertyEvent& event) const
{
]=])
set(tolvane_xws_state_change_events [=[
void XWindowSystem::propertyNotifyEvent (LinuxComponentPeer* peer, const XPropertyEvent& event) const
{
    if (event.atom == atoms.state)
    {
        XWindowSystemUtilities::ScopedXLock xLock;
        knownMinimised.erase (event.window);
    }

]=])

set(tolvane_lw_first_paint [=[
                        peer.forceSetBounds (ScalingHelpers::scaledScreenPosToUnscaled (peer.component,
                                                                                        peer.component.getBoundsInParent()),
                                             peer.isFullScreen());
]=])

tolvane_patch_juce_file(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
    "Window places for X11 windows"
    "${tolvane_xws_position_hints}" "${tolvane_xws_position_hints_static}"
    "${tolvane_xws_move}" "${tolvane_xws_move_static}"
    "${tolvane_xws_limits}" "${tolvane_xws_limits_static}"
    "${tolvane_xws_read}" "${tolvane_xws_read_events}"
    "${tolvane_xws_configure}" "${tolvane_xws_configure_events}"
    "${tolvane_xws_reparent}" "${tolvane_xws_reparent_events}"
    "${tolvane_xws_destroy}" "${tolvane_xws_destroy_events}"
    "${tolvane_xws_minimised}" "${tolvane_xws_minimised_events}"
    "${tolvane_xws_state_change}" "${tolvane_xws_state_change_events}")

# A plug-in starts no process in its host: a fork copies the host's whole address space and stalls
# its other threads, its audio thread among them. JUCE asks GNOME's and Ubuntu's settings programs
# for a screen's scale factor, which a plug-in's windows never use (they take 1.0), and for the
# theme's name when the X server's settings (XSETTINGS) do not say it, only to tell whether the
# desktop is dark, which the plug-in does not ask. In a plug-in the copy asks neither; the
# standalone program asks as before.
if(tolvane_xws_text)
    tolvane_mend_juce_text(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
        "No settings programs started in a plug-in's host"
        [=[
                                        auto scale = DisplayHelpers::getDisplayScale (output->name, d.dpi);
                                        scale = (scale <= 0.1 || ! JUCEApplicationBase::isStandaloneApp()) ? 1.0 : scale;
]=] [=[
                                        auto scale = JUCEApplicationBase::isStandaloneApp() ? DisplayHelpers::getDisplayScale (output->name, d.dpi) : 1.0;
                                        scale = scale <= 0.1 ? 1.0 : scale;
]=]
        [=[
        ChildProcess gsettings;

        if (File ("/usr/bin/gsettings").existsAsFile()
            && gsettings.start ("/usr/bin/gsettings get org.gnome.desktop.interface gtk-theme", ChildProcess::wantStdOut))
]=] [=[
        if (! JUCEApplicationBase::isStandaloneApp())
            return {};

        ChildProcess gsettings;

        if (File ("/usr/bin/gsettings").existsAsFile()
            && gsettings.start ("/usr/bin/gsettings get org.gnome.desktop.interface gtk-theme", ChildProcess::wantStdOut))
]=])
else()
    message(WARNING "No settings programs started in a plug-in's host: not applied, the window system is not copied")
endif()

# A window manager raises the frame of a window that asks to be the active one, as JUCE's windows
# ask at every mouse press. On a busy machine that answer comes after the press opened a menu (a
# combo box's list), and JUCE took the frame's ConfigureNotify for a drag of the window by its
# title bar: the menu closed as it opened, the click lost. A frame's ConfigureNotify closes the
# menus over the window inside only when the frame moved or changed size; raised, the frame may
# have come over them (a menu's window is no window manager's to keep on top), and they are
# raised over it again.
if(tolvane_xws_text)
    tolvane_mend_juce_text(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
        "Menus kept open when a window manager raises a window"
        [=[
void XWindowSystem::destroyWindow (::Window windowH)
{
    reportedPlaces.erase (windowH);
]=] [=[
namespace
{
    // Where the frame around each top-level window stood at its last ConfigureNotify, by the
    // window inside.
    struct FramePlace
    {
        ::Window frame = 0;
        int x = 0, y = 0, width = 0, height = 0, border = 0;

        bool operator== (const FramePlace& other) const noexcept
        {
            return frame == other.frame && x == other.x && y == other.y && width == other.width
                && height == other.height && border == other.border;
        }
    };

    std::map<::Window, FramePlace> framePlaces;

    // A ConfigureNotify of the frame around the window: whether the frame moved or changed size
    // since the last one (restacked only, it did not). The first one of a frame counts as a move.
    bool frameMovedOrResized (::Window windowH, const XConfigureEvent& configure)
    {
        const FramePlace now { configure.window, configure.x, configure.y, configure.width, configure.height,
                               configure.border_width };
        const auto known = framePlaces.find (windowH);
        const bool changed = known == framePlaces.end() || ! (known->second == now);
        framePlaces[windowH] = now;
        return changed;
    }
}

void XWindowSystem::destroyWindow (::Window windowH)
{
    reportedPlaces.erase (windowH);
    framePlaces.erase (windowH);
]=]
        [=[
    if (configure.window != peerHandle && isParentWindowOf (configure.window, peerHandle))
        dismissBlockingModals (peer);
]=] [=[
    if (configure.window != peerHandle && isParentWindowOf (configure.window, peerHandle))
    {
        if (frameMovedOrResized (peerHandle, configure))
        {
            dismissBlockingModals (peer);
        }
        else if (peer->getComponent().isCurrentlyBlockedByAnotherModalComponent())
        {
            // The menus over the window, the one shown last on top.
            auto& modals = *ModalComponentManager::getInstance();

            for (int i = modals.getNumModalComponents(); --i >= 0;)
                if (auto* modal = modals.getModalComponent (i); modal != nullptr && modal->isVisible())
                    if (auto* modalPeer = modal->getPeer(); modalPeer != nullptr && (modalPeer->getStyleFlags() & ComponentPeer::windowIsTemporary) != 0)
                    {
                        XWindowSystemUtilities::ScopedXLock xLock;
                        X11Symbols::getInstance()->xMapRaised (display, (::Window) modalPeer->getNativeHandle());
                    }
        }
    }
]=])
else()
    message(WARNING "Menus kept open when a window manager raises a window: not applied, the window system is not copied")
endif()
# While a dialog is open the window it belongs to is blocked: a key that reaches it goes to the
# dialog's window component itself, not to what has the keys inside the dialog (its text field).
# A window manager gives the keys to a window whose title bar is clicked and keeps the dialog
# above it; the window then gave them to the component that had them before the dialog opened,
# and brought the dialog back only when there was none: typed text and Space went nowhere until a
# click on the window's body. A blocked window that gets the keys hands them to the dialog, as
# JUCE's Windows peer does when a blocked window is activated. Menus take no keys and are left as
# they are: the keys that reach any window go to them.
if(tolvane_xws_text)
    tolvane_mend_juce_text(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
        "Keys that reach a window blocked by a dialog go to the dialog"
        [=[
    if (isFocused ((::Window) peer->getNativeHandle()) && ! peer->focused)
    {
        peer->focused = true;
        peer->handleFocusGain();
    }
]=] [=[
    if (isFocused ((::Window) peer->getNativeHandle()) && ! peer->focused)
    {
        peer->focused = true;

        if (auto* modal = Component::getCurrentlyModalComponent();
            modal != nullptr && modal->isShowing() && peer->getComponent().isCurrentlyBlockedByAnotherModalComponent())
        {
            if (auto* modalPeer = modal->getPeer();
                modalPeer != nullptr && modalPeer != peer && (modalPeer->getStyleFlags() & ComponentPeer::windowIgnoresKeyPresses) == 0)
            {
                ModalComponentManager::getInstance()->bringModalComponentsToFront();
                return;
            }
        }

        peer->handleFocusGain();
    }
]=])
else()
    message(WARNING "Keys that reach a window blocked by a dialog go to the dialog: not applied, the window system is not copied")
endif()
# A window JUCE put behind another went above it: XRestackWindows keeps the first window of its
# list where it is and stacks the others below it, and JUCE listed the window first. A click on a
# window blocked by a question brings the open dialogs to the front, each put behind the one above
# it: the File dialog went over the question that blocked it, which kept the keys. Without a
# window manager, or under one that carries out the request as asked, the question stayed hidden.
if(tolvane_xws_text)
    tolvane_mend_juce_text(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
        "A window put behind another goes below it"
        [=[
    Window newStack[] = { topLevelA, topLevelB };
]=] [=[
    Window newStack[] = { topLevelB, topLevelA };
]=])
else()
    message(WARNING "A window put behind another goes below it: not applied, the window system is not copied")
endif()
tolvane_patch_juce_file(tolvane_lw_text "${tolvane_gui_dir}/native/juce_linux_Windowing.cpp"
    "Window places for X11 windows" "${tolvane_lw_first_paint}" "")
# Every mouse press asks for the keys for the window pressed, a menu's too. A menu's window is no
# window manager's (override-redirect) and takes no keys; holding the focus as it went, it left it
# to its parent, the root window: after a pick with the mouse the keys went nowhere, unless a
# window manager took the focus back (openbox does, fluxbox does not). A window that takes no keys
# leaves them where they are.
if(tolvane_lw_text)
    tolvane_mend_juce_text(tolvane_lw_text "${tolvane_gui_dir}/native/juce_linux_Windowing.cpp"
        "Windows that take no keys leave the keyboard focus where it is"
        [=[
    void grabFocus() override
    {
        if (XWindowSystem::getInstance()->grabFocus (windowH))
]=] [=[
    void grabFocus() override
    {
        if ((styleFlags & windowIgnoresKeyPresses) != 0)
            return;

        if (XWindowSystem::getInstance()->grabFocus (windowH))
]=])
endif()
# The window system is swapped in whole or not at all.
if(tolvane_xws_text AND tolvane_lw_text)
    tolvane_use_juce_copy(juce_gui_basics "native/x11/juce_linux_XWindowSystem.cpp" "${tolvane_xws_text}")
    tolvane_use_juce_copy(juce_gui_basics "native/juce_linux_Windowing.cpp" "${tolvane_lw_text}")
endif()
