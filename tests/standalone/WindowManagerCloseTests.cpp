// The built program on an X server of its own where no window manager has run yet, as on a
// desktop whose window manager starts after the program: a window manager that comes later asks
// the window to close (WM_DELETE_WINDOW) only when the window lists that protocol; otherwise it
// drops the program's connection, which ends the process with no question about unsaved changes.

#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// After JUCE: the X headers' macros clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// A virtual screen no other program uses: it forgets its atoms when its last client leaves.
class OwnXServer
{
public:
    OwnXServer()
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            close (fds[0]);
            const auto fd = juce::String (fds[1]);
            execl ("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.toRawUTF8(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);

        char text[32] = {};
        size_t got = 0;
        while (got < sizeof (text) - 1)
        {
            const auto n = read (fds[0], text + got, sizeof (text) - 1 - got);
            if (n <= 0 || text[got + (size_t) n - 1] == '\n')
            {
                got += n > 0 ? (size_t) n : 0;
                break;
            }
            got += (size_t) n;
        }
        close (fds[0]);
        if (got > 0)
            name = ":" + juce::String (text).trim();
    }

    ~OwnXServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    juce::String name;

private:
    pid_t pid = -1;
};

// The main window of a process, found by its _NET_WM_PID and its title (the program makes other,
// passing windows on its way up).
Window windowOf (Display* display, pid_t pid)
{
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;

    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty (display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value) == Success
            && value != nullptr)
        {
            // The title as set, whatever its encoding (it starts with plain ASCII).
            XTextProperty title {};
            if (items == 1 && (pid_t) *reinterpret_cast<unsigned long*> (value) == pid
                && XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
            {
                if (juce::String (reinterpret_cast<const char*> (title.value)).startsWith ("Tolvane - "))
                    found = children[i];
                XFree (title.value);
            }
            XFree (value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool listsProtocol (Display* display, Window window, const char* protocol)
{
    const Atom wanted = XInternAtom (display, protocol, True);
    Atom* protocols = nullptr;
    int count = 0;
    bool listed = false;
    if (wanted != None && XGetWMProtocols (display, window, &protocols, &count) != 0)
    {
        for (int i = 0; i < count; ++i)
            listed = listed || protocols[i] == wanted;
        XFree (protocols);
    }
    return listed;
}
}

TEST (ProgramUnderALaterWindowManager, ItsWindowAsksToBeClosedAndQuitsAsOnItsCloseButton)
{
    OwnXServer server;
    ASSERT_TRUE (server.name.isNotEmpty()) << "needs Xvfb";

    const auto home = juce::File::createTempFile ("home");
    const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");
    folder.createDirectory();
    const auto settings = folder.getChildFile ("ApplicationSetting.xml");
    settings.replaceWithText ("<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>");
    const auto settingsBefore = settings.loadFileAsString();

    const pid_t program = fork();
    if (program == 0)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("DISPLAY", server.name.toRawUTF8(), 1);
        execl (TOLVANE_APP_PATH, TOLVANE_APP_PATH, (char*) nullptr);
        _exit (127);
    }

    // The window manager comes now: it reads the window's protocols.
    Display* wm = XOpenDisplay (server.name.toRawUTF8());
    ASSERT_NE (wm, nullptr);
    Window window = 0;
    EXPECT_TRUE (waitFor ([&] { return (window = windowOf (wm, program)) != 0; }, 20000));
    juce::Thread::sleep (500);

    const bool asksToClose = window != 0 && listsProtocol (wm, window, "WM_DELETE_WINDOW");
    EXPECT_TRUE (asksToClose) << "a window manager would kill the program instead of closing its window";

    if (asksToClose)
    {
        // The close a window manager sends (Alt+F4, the title bar's close button).
        XEvent close {};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom (wm, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = (long) XInternAtom (wm, "WM_DELETE_WINDOW", False);
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent (wm, window, False, NoEventMask, &close);
        XFlush (wm);
    }

    // A song without changes quits at once, the normal way: the settings are written.
    int status = 0;
    const bool ended = waitFor ([&] { return waitpid (program, &status, WNOHANG) == program; }, 20000);
    if (! ended)
    {
        kill (program, SIGKILL);
        waitpid (program, &status, 0);
    }
    EXPECT_TRUE (ended);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_NE (settings.loadFileAsString(), settingsBefore) << "no settings written: not a normal quit";

    XCloseDisplay (wm);
    home.deleteRecursively();
}
