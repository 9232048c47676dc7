// A dialog of the plug-in's editor that closes under a window manager leaves no question about a
// window that has gone on the plug-in's X connection: such a question fails (BadWindow), and a host
// that has no X error handler of its own is ended by Xlib's. The window manager here gives the
// windows the focus as openbox does (it has them take it themselves, so the focus of a window that
// goes falls to its parent, the window manager's frame, which goes right after).
// (The X headers clash with JUCE's names: this file is compiled outside the unity batches.)

#include "EditorOnScreen.h"
#include "PluginHost.h"
#include "ScreenUser.h"

#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// After everything else: their macros clash with the names there.
#include <X11/Xlib.h>

namespace
{
// The X errors of every connection of the process but those named here (the plug-in's, the
// host's own), as a host's handler would see them.
struct ErrorsOfOthers
{
    explicit ErrorsOfOthers (std::vector<Display*> ignored)
    {
        ignoredConnections() = std::move (ignored);
        errors().clear();
        previous = XSetErrorHandler (&record);
    }

    ~ErrorsOfOthers() { XSetErrorHandler (previous); }

    static std::vector<juce::String>& errors()
    {
        static std::vector<juce::String> seen;
        return seen;
    }

private:
    static std::vector<Display*>& ignoredConnections()
    {
        static std::vector<Display*> connections;
        return connections;
    }

    static int record (Display* display, XErrorEvent* error)
    {
        const auto& ignored = ignoredConnections();
        if (std::find (ignored.begin(), ignored.end(), display) == ignored.end())
            errors().push_back ("error " + juce::String (error->error_code) + " of request " + juce::String (error->request_code)
                                + " about 0x" + juce::String::toHexString ((juce::int64) error->resourceid));
        return 0;
    }

    int (*previous) (Display*, XErrorEvent*) = nullptr;
};

Window parentOf (Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent;
}
}

TEST (PluginDialogClose, LeavesNoQuestionAboutAWindowThatWent)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;
    FramingWindowManagerProcess windowManager (false, true);
    ASSERT_TRUE (windowManager.isManaging());

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto editor = openHostEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    TestWindow::pump (500);
    EditorTwin twin (*editor);

    // A connection of the test's own watches where the keyboard focus goes.
    auto* watcher = XOpenDisplay (nullptr);
    ASSERT_NE (watcher, nullptr);
    const ErrorsOfOthers errors ({ static_cast<Display*> (person.connection()), watcher });
    int focusOnGoneFrames = 0;

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        person.click (twin.centreOf (twin.getMain().getUpperBar().getImportButton()));
        void* chooser = nullptr;
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return (chooser = person.windowTitled (MidiImportChooser::title)) != nullptr; }));
        TestWindow::pump (300);

        const auto frame = parentOf (watcher, (Window) reinterpret_cast<juce::pointer_sized_uint> (chooser));
        ASSERT_NE (frame, 0u);
        XSelectInput (watcher, frame, FocusChangeMask);
        XSync (watcher, False);

        // Cancelled with Escape, then with a click on Cancel.
        if (round % 2 == 0)
            person.typeKey ("Escape");
        else
            person.click ({ person.placeOf (chooser).getRight() - 120, person.placeOf (chooser).getBottom() - 23 });
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.windowTitled (MidiImportChooser::title) == nullptr; }));
        TestWindow::pump (300);

        XSync (watcher, False);
        while (XPending (watcher) > 0)
        {
            XEvent event;
            XNextEvent (watcher, &event);
            if (event.type == FocusIn && event.xfocus.window == frame)
                ++focusOnGoneFrames;
        }
    }

    EXPECT_EQ (focusOnGoneFrames, 0) << "the keyboard focus fell to the frame of a closed chooser, which then went";
    EXPECT_TRUE (errors.errors().empty()) << juce::StringArray (errors.errors().data(), (int) errors.errors().size()).joinIntoString ("; ");

    XCloseDisplay (watcher);
    editor.reset();
    TestWindow::pump (50);
}
