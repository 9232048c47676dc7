#pragma once

// Without a window manager (a virtual screen) the X server may not know the atoms JUCE only looks
// up; JUCE then sets a property of atom 0 when a window first appears, which fails the window
// setup. Programs that show windows there intern these first, on a connection they keep open (a
// server with no clients left resets its atoms).
inline constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                                      "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                                      "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
