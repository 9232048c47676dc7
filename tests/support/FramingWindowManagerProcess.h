#pragma once

// The tests' window manager (support/FramingWindowManager.cpp) on this program's X server, as a
// process of its own, for as long as the object lives or until end(). Windows mapped before it
// starts stay unframed. For programs built with TOLVANE_FRAMING_WM_PATH.

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class FramingWindowManagerProcess
{
public:
    // framesInSteps: frames new windows in steps, as openbox does; takeFocus: tells the windows
    // that ask for it to take the keyboard focus, as openbox does (see FramingWindowManager.cpp).
    explicit FramingWindowManagerProcess (bool framesInSteps = false, bool takeFocus = false)
    {
        int out[2];
        if (::pipe (out) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        posix_spawn_file_actions_addclose (&actions, out[1]);

        char path[] = TOLVANE_FRAMING_WM_PATH;
        char inSteps[] = "--frame-in-steps";
        char takingFocus[] = "--take-focus";
        char* argv[] = { path, nullptr, nullptr, nullptr };
        int argc = 1;
        if (framesInSteps)
            argv[argc++] = inSteps;
        if (takeFocus)
            argv[argc++] = takingFocus;
        if (posix_spawn (&pid, path, &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);

        // Its first line says whether it manages the screen.
        char line[16] = {};
        size_t got = 0;
        while (pid > 0 && got < sizeof (line) - 1)
        {
            pollfd wait { out[0], POLLIN, 0 };
            if (::poll (&wait, 1, 5000) <= 0)
                break;
            const auto n = ::read (out[0], line + got, 1);
            if (n <= 0 || line[got] == '\n')
                break;
            got += (size_t) n;
        }
        ::close (out[0]);

        managing = juce::String (line).trim() == "ready";
        if (! managing)
            end();
    }

    ~FramingWindowManagerProcess() { end(); }

    // True once it manages the screen.
    bool isManaging() const noexcept { return managing; }

    // Ends it as a window manager ends (SIGTERM) and waits until it has.
    void end()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
        managing = false;
    }

    // Stops it, and lets it go on: what clients ask of it meanwhile waits, and is answered once
    // it goes on, late, as a window manager answers on a busy machine.
    void pause()
    {
        if (pid > 0)
            ::kill (pid, SIGSTOP);
    }

    void resume()
    {
        if (pid > 0)
            ::kill (pid, SIGCONT);
    }

    // The frame's size around a client: left, right, top and bottom.
    static constexpr int frameLeft = 1, frameRight = 1, frameTop = 20, frameBottom = 1;

    FramingWindowManagerProcess (const FramingWindowManagerProcess&) = delete;
    FramingWindowManagerProcess& operator= (const FramingWindowManagerProcess&) = delete;

private:
    pid_t pid = -1;
    bool managing = false;
};
