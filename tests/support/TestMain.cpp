#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <X11/Xlib.h>

namespace
{
void* keptDisplay = nullptr;   // open for the program's life, and reachable for leak checks

// Xlib's default handler ends the program on any protocol error. Test programs share one
// server, so a window can be gone by the time JUCE asks about it (BadWindow from XQueryTree);
// the app gets JUCE's own forgiving handler, test programs get this one.
int reportXError (Display*, XErrorEvent* e)
{
    std::fprintf (stderr, "X error %d for request %d ignored\n", (int) e->error_code, (int) e->request_code);
    return 0;
}

// Without a window manager the X server may not know the atoms JUCE only looks up (WM_PROTOCOLS,
// WM_STATE ...); JUCE then sets a property of atom 0 when a window first appears, which fails
// the window setup. Interning them first, on a connection kept open (a server with no clients left
// resets its atoms), makes window tests independent of which program used the server before.
void internWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using SetErrorHandler = XErrorHandler (*) (XErrorHandler);

    if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
        setHandler (reportXError);

    auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (open != nullptr && intern != nullptr)
        if ((keptDisplay = open (nullptr)) != nullptr)
            for (auto* name : windowManagerAtoms)
                intern (keptDisplay, name, 0);
}
}

// Every test program runs with HOME pointing at a fresh temporary folder, so nothing touches
// the real per-user settings, log or songs.
int main (int argc, char** argv)
{
    // A write to a display or message socket that has gone away is an error to handle, not a
    // reason to kill the test program (it happened once at shutdown on a loaded machine).
    std::signal (SIGPIPE, SIG_IGN);

    char pattern[] = "/tmp/tolvane-test-home-XXXXXX";
    if (const char* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);
    else
        return 2;

    const std::string home = pattern;

    // Every window a test opens runs the update check. A list fetched just now that names the
    // running version keeps it off the network for a day, even for tests that write a settings
    // file of their own; when it is due after all it asks a closed port of this machine. Tests
    // of the check point it at servers and caches of their own.
    {
        const auto maker = juce::File (home).getChildFile (".config/LUMR AUDIO");
        const auto settings = maker.getChildFile ("Tolvane/ApplicationSetting.xml");
        settings.getParentDirectory().createDirectory();
        settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>\n");
        maker.getChildFile ("updates.xml")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UpdateList downloadtime=\""
                              + juce::String (juce::Time::currentTimeMillis()) + "\"><Products>"
                              "<Product name=\"Tolvane\" ver=\"1.6.1\" downloadpage=\"https://lumr-audio.com/tolvane\"/>"
                              "</Products></UpdateList>\n");
    }

    ::testing::InitGoogleTest (&argc, argv);
    internWindowManagerAtoms();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
