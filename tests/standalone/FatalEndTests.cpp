// The built program ended by a fault, as a person may meet it: a crash, or the display connection
// cut by the window system (a window manager that kills a client it takes for stuck). The song
// cannot be saved then, but the log tells what ended the program.

#include "core/platform/FatalErrorLog.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The program with HOME at a fresh folder, its window shown; its log and process id.
struct RunningProgram
{
    RunningProgram()
    {
        home = juce::File::createTempFile ("home");
        const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");
        folder.createDirectory();
        folder.getChildFile ("ApplicationSetting.xml")
            .replaceWithText ("<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>");
        log = folder.getChildFile ("Tolvane.log");

        pid = fork();
        if (pid == 0)
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            execl (TOLVANE_APP_PATH, TOLVANE_APP_PATH, (char*) nullptr);
            _exit (127);
        }

        started = waitFor ([this] { return log.loadFileAsString().contains ("Welcome to Tolvane log"); }, 20000);
        juce::Thread::sleep (1500);   // the window appears
    }

    ~RunningProgram()
    {
        if (pid > 0 && ! ended)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }
        home.deleteRecursively();
    }

    // Waits for the end; false when the program still runs.
    bool waitForEnd()
    {
        ended = waitFor ([this] { return waitpid (pid, &status, WNOHANG) == pid; }, 20000);
        return ended;
    }

    juce::File home, log;
    pid_t pid = -1;
    int status = 0;
    bool started = false, ended = false;
};

// The X server told to drop the connection of the process's windows, as a window manager does to
// a client that does not answer (xkill alike). Through the X library loaded at run time: its
// headers clash with the framework's names.
bool cutDisplayConnectionOf (pid_t pid)
{
    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;

    using Window = unsigned long;
    using Atom = unsigned long;
    auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
    auto defaultRoot = reinterpret_cast<Window (*) (void*)> (dlsym (x11, "XDefaultRootWindow"));
    auto internAtom = reinterpret_cast<Atom (*) (void*, const char*, int)> (dlsym (x11, "XInternAtom"));
    auto queryTree = reinterpret_cast<int (*) (void*, Window, Window*, Window*, Window**, unsigned int*)> (dlsym (x11, "XQueryTree"));
    auto getProperty = reinterpret_cast<int (*) (void*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                                                 unsigned long*, unsigned char**)> (dlsym (x11, "XGetWindowProperty"));
    auto killClient = reinterpret_cast<int (*) (void*, Window)> (dlsym (x11, "XKillClient"));
    auto xfree = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XFree"));
    auto sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));

    bool cut = false;
    if (auto* display = openDisplay (nullptr))
    {
        const Atom pidAtom = internAtom (display, "_NET_WM_PID", 1);
        constexpr Atom cardinal = 6;   // XA_CARDINAL

        // Depth first: a window manager puts the program's window inside a frame of its own.
        std::function<void (Window)> search = [&] (Window parent)
        {
            Window root = 0, up = 0, *children = nullptr;
            unsigned int count = 0;
            if (queryTree (display, parent, &root, &up, &children, &count) == 0)
                return;
            for (unsigned int i = 0; i < count && ! cut; ++i)
            {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* value = nullptr;
                if (pidAtom != 0
                    && getProperty (display, children[i], pidAtom, 0, 1, 0, cardinal, &type, &format, &items, &after, &value) == 0
                    && value != nullptr)
                {
                    if (items == 1 && format == 32 && (pid_t) *reinterpret_cast<unsigned long*> (value) == pid)
                    {
                        killClient (display, children[i]);
                        cut = true;
                    }
                    xfree (value);
                }
                if (! cut)
                    search (children[i]);
            }
            if (children != nullptr)
                xfree (children);
        };
        search (defaultRoot (display));
        sync (display, 0);
        closeDisplay (display);
    }
    dlclose (x11);
    return cut;
}
}

TEST (ProgramFatalEnd, ACrashLeavesALineInTheLog)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    for (int signalNumber : { SIGSEGV, SIGABRT })
    {
        SCOPED_TRACE (signalNumber);
        RunningProgram program;
        ASSERT_TRUE (program.started);

        kill (program.pid, signalNumber);
        ASSERT_TRUE (program.waitForEnd());
        EXPECT_TRUE (WIFSIGNALED (program.status) && WTERMSIG (program.status) == signalNumber)
            << "the fault still ends the program as it would";
        EXPECT_TRUE (program.log.loadFileAsString().contains (FatalErrorLog::lineForSignal (signalNumber)))
            << program.log.loadFileAsString();
    }
}

TEST (ProgramFatalEnd, ALostDisplayConnectionLeavesALineInTheLog)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    RunningProgram program;
    ASSERT_TRUE (program.started);

    ASSERT_TRUE (cutDisplayConnectionOf (program.pid));
    ASSERT_TRUE (program.waitForEnd());
    EXPECT_TRUE (program.log.loadFileAsString().contains (FatalErrorLog::displayLostLine)) << program.log.loadFileAsString();
    // Xlib's end, with nothing found wrong on the way out (a checker ends the program otherwise).
    EXPECT_TRUE (WIFEXITED (program.status) && WEXITSTATUS (program.status) == 1) << program.status;
}

// An exception nobody catches ends the program through std::terminate.
TEST (ProgramFatalEnd, TerminateLeavesALineInTheLog)
{
    const auto log = juce::File::createTempFile ("log");
    EXPECT_DEATH (
        {
            FatalErrorLog::install (log);
            std::terminate();
        },
        "");

    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.contains (FatalErrorLog::terminateLine)) << text;
    EXPECT_FALSE (text.contains (FatalErrorLog::lineForSignal (SIGABRT))) << "one line for one end";
    log.deleteFile();
}
