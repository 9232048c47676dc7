#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A person at the X server: mouse and keys through its XTEST extension, and what the screen
// shows. For windows of another JUCE instance in this process, such as a plug-in's editor loaded
// from its bundle: the host's components cannot reach them; the X server delivers to them as to
// any window. (The X headers stay in the .cpp: their macros clash with the framework's names.)
class ScreenUser
{
public:
    ScreenUser();
    ~ScreenUser();

    // False without a display or without the extension.
    bool ok() const;

    // Its own connection to the X server (a Display*), to tell its requests from others'.
    void* connection() const noexcept { return display; }

    void moveTo (juce::Point<int> screenPosition);
    void button (bool down);
    void rightButton (bool down);
    void controlKey (bool down);
    void shiftKey (bool down);

    // Presses and lets go one key, named as X names it ("y", "Escape"), running the host's
    // message loop after it.
    void typeKey (const char* keyName);

    // Moves there, presses and lets go, as a hand does, running the host's message loop between
    // the steps so the plug-in's windows see each event.
    void click (juce::Point<int> screenPosition, bool withControl = false);

    // The same with the right button.
    void rightClick (juce::Point<int> screenPosition);

    // Presses at the first point, moves through the others and lets go at the last, as a hand
    // drags, running the host's message loop between the steps.
    void drag (const std::vector<juce::Point<int>>& path);

    // Turns the wheel by a number of notches (positive: away from the person) with the mouse there.
    void wheel (juce::Point<int> screenPosition, int notches);

    // What the screen shows in that area.
    juce::Image grab (juce::Rectangle<int> screenArea) const;

    // Asks the X server to give a window (a peer's native handle) that size, as a window manager
    // or another program may.
    void resize (void* nativeWindow, int width, int height);

    // Where the X server has a window (a peer's native handle) on the screen, and its size; empty
    // when there is no such window.
    juce::Rectangle<int> placeOf (void* nativeWindow) const;

    // The same for the first window whose title starts with that text (a window manager's frames
    // are looked into); empty when there is none.
    juce::Rectangle<int> placeOfWindowTitled (const juce::String& title) const;

    // The first window whose title starts with that text, as placeOfWindowTitled finds it; null
    // when there is none.
    void* windowTitled (const juce::String& title) const;

    // The window a window says it belongs to (its WM_TRANSIENT_FOR), as a window manager reads
    // it; null when it names none.
    void* ownerOf (void* nativeWindow) const;

    // The window that has the keyboard focus, as the X server says; null when none has, or the
    // keys go to whichever window the pointer is over (the root window or PointerRoot).
    void* focusedWindow() const;

    // Whether the keyboard focus is in that window (a peer's native handle) or a window inside it.
    bool hasFocusIn (void* nativeWindow) const;

    // Watches from now on where the keyboard focus goes in and out of a window (a peer's native
    // handle), as the X server tells it.
    void watchFocusOf (void* nativeWindow);

    // Waits, running the host's message loop, until the X server reports that the watched window
    // got the keyboard focus since the watch began or the last wait returned; false when it does
    // not within timeoutMs.
    bool waitForFocusIn (void* nativeWindow, int timeoutMs);

    // The top-level window a window (a peer's native handle) is in: the window manager's frame
    // around it, or the window itself when it is not framed.
    void* topLevelOf (void* nativeWindow) const;

    // Whether the X server shows one top-level window (see topLevelOf) above another.
    bool isAbove (void* topLevelWindow, void* otherTopLevelWindow) const;

    // Watches the top-level windows from now on (what the X server tells of their changes).
    void watchTopLevelWindows();

    // Waits, running the host's message loop, until the X server reports that a top-level window
    // (see topLevelOf) was restacked, moved or resized since the watch began or the last wait
    // returned; false when it does not within timeoutMs.
    bool waitForConfigureOf (void* topLevelWindow, int timeoutMs);

    // Moves a top-level window (see topLevelOf) to a place on the screen, as a window manager
    // moves the frame a person drags by its title bar.
    void moveTopLevel (void* topLevelWindow, juce::Point<int> position);

    // The work area a desktop's window manager announces on the root window (_NET_WORKAREA), as
    // one there would: the framework asks the screens' own sizes and scale factors (XRandR) only
    // when there is one. Withdrawn, the screen is as the virtual one starts.
    void announceWorkArea (juce::Rectangle<int> area);
    void withdrawWorkArea();

private:
    void* display = nullptr;
};

// How many pixels of area differ between two pictures of the screen.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
