/*
 * Creates the window-manager atoms on an X connection of its own, loading Xlib at run time and
 * keeping that connection open so the server keeps them.
 */
#include "core/platform/Platform.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace Platform
{
void announceWindowManagerProtocols()
{
   #if JUCE_LINUX
    // Through the library loaded at run time, as JUCE does: its headers clash with JUCE's names.
    static void* keptConnection = nullptr;
    // A kept connection means the atoms already exist; without DISPLAY there is no server to ask.
    if (keptConnection != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;

    auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));

    if (open == nullptr || intern == nullptr || (keptConnection = open (nullptr)) == nullptr)
        return;

    // The last argument 0 makes the server create each atom rather than only look it up.
    for (auto* name : windowManagerAtoms)
        intern (keptConnection, name, 0);
   #endif
}
}
