#pragma once

// JUCE handles the X server's events when its display connection's socket becomes readable. An
// Xlib call made anywhere else that waits for a reply (the XSync with which JUCE destroys a
// window, a focus or pointer query, a check for the end of a shared-memory paint) reads the
// events the server sent meanwhile into Xlib's own queue: the socket is then empty, and those
// events (the Expose of what a closed popup, question or dialog uncovered, a button release)
// wait until the next input makes the socket readable again.
//
// While an XEventWake lives, every event that enters Xlib's queue also wakes the event loop,
// through a descriptor of ours registered as JUCE's are: the program's own loop, or a plug-in
// host's run loop that JUCE's VST3 wrapper hands its descriptors to. The loop then lets JUCE
// handle the queue at once. The objects share one hook on JUCE's display, made by the first and
// removed by the last. Message thread only; does nothing without an X display.
class XEventWake
{
public:
    XEventWake();
    ~XEventWake();

    XEventWake (const XEventWake&) = delete;
    XEventWake& operator= (const XEventWake&) = delete;

private:
    bool holds = false;
};
