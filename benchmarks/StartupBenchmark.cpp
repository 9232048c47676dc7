// What a person waits for: the standalone program from its start to a painted main window, and
// opening a song of 16 patterns x 8 tracks x 64 steps into a showing main window. Both need an
// X display (run the benchmarks under xvfb-run).

#include "BusyTrack.h"
#include "LargeSong.h"

#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "tests/support/WindowManagerAtoms.h"
#include "ui/TrevantMainComponent.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/XWindowTitles.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// The X server's view of the program's main window: found by its title, painted once most of
// a few sampled pixels are no longer the black of an unpainted window.
class ScreenWatcher
{
public:
    ScreenWatcher() : display (XOpenDisplay (nullptr))
    {
        XSetErrorHandler (ignoreXErrors);
        if (display != nullptr)
            for (auto* name : windowManagerAtoms)
                XInternAtom (display, name, False);
    }
    ~ScreenWatcher()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool ok() const noexcept { return display != nullptr; }

    bool mainWindowPainted()
    {
        const auto window = findWindowTitled ("Tolvane");
        if (window == 0)
            return false;

        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;

        int painted = 0;
        for (auto [fx, fy] : { std::pair { 0.5, 0.5 }, { 0.1, 0.2 }, { 0.9, 0.3 }, { 0.3, 0.8 }, { 0.8, 0.9 } })
        {
            const int x = (int) (fx * attributes.width), y = (int) (fy * attributes.height);
            if (auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap))
            {
                painted += (XGetPixel (image, 0, 0) & 0xffffff) != 0 ? 1 : 0;
                XDestroyImage (image);
            }
        }
        return painted >= 3;
    }

private:
    Window findWindowTitled (const char* prefix) { return ::findWindowTitled (display, DefaultRootWindow (display), prefix); }

    Display* display;
};

// From fork and exec of the built program to its painted main window; then it quits as on
// SIGINT. Each start has a fresh per-user folder, as on a first start.
void BM_StandaloneStartToPaintedWindow (benchmark::State& state)
{
    ScreenWatcher screen;
    if (! screen.ok())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    for (auto _ : state)
    {
        BusyTrack::ScratchHome home;
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0)
        {
            execl (TOLVANE_APP_PATH, TOLVANE_APP_PATH, (char*) nullptr);
            _exit (127);
        }

        bool painted = false;
        while (! (painted = screen.mainWindowPainted()) && secondsSince (start) < 30.0)
            usleep (1000);
        const double elapsed = secondsSince (start);

        kill (pid, SIGINT);
        int status = 0;
        waitpid (pid, &status, 0);

        if (! painted)
        {
            state.SkipWithError ("the main window did not appear");
            return;
        }
        state.SetIterationTime (elapsed);
    }
}
BENCHMARK (BM_StandaloneStartToPaintedWindow)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);

//==============================================================================
constexpr int numPatterns = 16;
constexpr int tracksPerPattern = 8;
constexpr int beatsPerPattern = 16;   // 64 steps at 4 steps per beat

// 16 patterns of 8 tracks of 64 steps, each pattern once in the song, saved as a song file.
void writeSong16x8x64 (const juce::File& file)
{
    TrevantDocument document;
    LargeSong::build (document, numPatterns, tracksPerPattern, beatsPerPattern);
    document.saveToFile (file, false);
}

// Opening the song into the main window of a new song, on the screen: read, rebuilt views and
// the window painted again. The Waiter's wait for the engine comes on top (up to one block
// and one 100 ms check in the program).
void BM_OpenSong16x8x64 (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    static ScreenWatcher screen;   // keeps the atoms JUCE needs known to the server
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI gui;

    // A name of its own in the temporary folder, so runs side by side do not meet.
    const juce::TemporaryFile song (".sng");
    const auto file = song.getFile();
    writeSong16x8x64 (file);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<TrevantDocument>();
        auto main = std::make_unique<TrevantMainComponent> (document.get());
        main->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        main->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        main->getPeer()->performAnyPendingRepaintsNow();
        state.ResumeTiming();

        const bool loaded = document->loadFromFile (file);
        main->getPeer()->performAnyPendingRepaintsNow();

        state.PauseTiming();
        if (! loaded)
            state.SkipWithError ("the song did not open");
        state.counters["patterns"] = (double) document->getPatterns().size();
        main.reset();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_OpenSong16x8x64)->Iterations (10)->Unit (benchmark::kMillisecond);
}
