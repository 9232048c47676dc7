#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A dialog belongs to the window it is opened from, its owner, as in any desktop program: the
// window manager keeps it above that window, so a click on the owner's title bar does not bury it
// (on X11 its WM_TRANSIENT_FOR names the owner's top-level window: the program's main window, or
// the host's window around a plug-in's editor). JUCE names no owner for its windows.
// And when the dialog goes while its window has the keyboard focus, the focus goes back to the
// owner's window before the dialog's own window is hidden or destroyed. Left to the X server, it
// would fall to the window's parent, the window manager's frame, which the window manager destroys
// a moment later: the next question about the focus (JUCE walks up from the focused window)
// then named a window that had gone (BadWindow), which ends a host with no X error handler.
// Message thread only; does nothing without an X display.
namespace DialogOwner
{
    // Ties the dialog, a window on the desktop whether shown yet or not, to the window of owner,
    // for the dialog's life. Before the dialog shows, so that the window manager knows it from the
    // start; a dialog whose window is made anew keeps the tie. A later call names another owner;
    // none when owner is null.
    void attach (juce::Component& dialog, juce::Component* owner);

    // The dialog of the options, made, tied to owner, then shown modal and deleted when it is
    // dismissed, as LaunchOptions::launchAsync does.
    juce::DialogWindow* launchAsync (juce::DialogWindow::LaunchOptions& options, juce::Component* owner);
}
