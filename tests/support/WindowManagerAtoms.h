#pragma once

#include "core/platform/Platform.h"

// Without a window manager (a virtual screen) the X server may not know the atoms JUCE only looks
// up; JUCE then sets a property of atom 0 when a window first appears, which fails the window
// setup. Programs that show windows there intern these first, on a connection they keep open (a
// server with no clients left resets its atoms).
using Platform::windowManagerAtoms;
