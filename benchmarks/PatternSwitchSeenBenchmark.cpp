// What a person waits for when switching patterns: from the click on a pattern's tile (through
// the window's peer) until the X server shows the whole new picture, rows and rolls, in a
// 1920 x 1080 window; a pattern of N tracks replacing one of 1 track. Counted too: the pictures
// seen on the way that were neither the old nor the new one (half-drawn, judged on one line in 24).
// Needs an X server.

#include "BusyTrack.h"
#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/patterns/PatternThumbnail.h"
#include "tests/support/WindowManagerAtoms.h"
#include "ui/TrevantMainComponent.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>

namespace
{
int ignoreServerErrors (Display*, XErrorEvent*) { return 0; }

// The window's pixels as the X server has them.
class ServerPicture
{
public:
    // The atoms a window manager would make exist, as on a desktop (JUCE asks for some by name).
    ServerPicture() : display (XOpenDisplay (nullptr))
    {
        XSetErrorHandler (ignoreServerErrors);
        if (display != nullptr)
            for (auto* name : windowManagerAtoms)
                XInternAtom (display, name, False);
    }
    ~ServerPicture()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool ok() const { return display != nullptr; }

    std::vector<char> grab (::Window window, int y, int width, int height)
    {
        std::vector<char> pixels;
        if (auto* image = XGetImage (display, window, 0, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
        {
            pixels.resize ((size_t) (image->bytes_per_line * image->height));
            std::memcpy (pixels.data(), image->data, pixels.size());
            XDestroyImage (image);
        }
        return pixels;
    }

    // One line of every 24: cheap enough to look often without holding up the program.
    std::vector<char> sample (::Window window, int width, int height)
    {
        std::vector<char> lines;
        for (int y = 0; y < height; y += 24)
        {
            const auto line = grab (window, y, width, 1);
            lines.insert (lines.end(), line.begin(), line.end());
        }
        return lines;
    }

private:
    Display* display = nullptr;
};

struct SwitchFixture
{
    explicit SwitchFixture (int tracks)
    {
        document = std::make_unique<TrevantDocument>();
        small = document->getCurrentPattern();
        large = document->getPatterns()[(size_t) document->indexOfPattern (document->addNewPattern()->getUuid())];
        BusyTrack::fillPattern (*large, tracks, 24);
        document->setCurrentPattern (small);

        main = std::make_unique<TrevantMainComponent> (document.get());
        main->updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main->setBounds (0, 0, 1920, 1080);
        main->addToDesktop (0);
        main->setVisible (true);
        settle();
        window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (main->getPeer()->getNativeHandle());
    }

    ~SwitchFixture()
    {
        main.reset();
        document.reset();
    }

    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (700); }

    juce::Component& tileOf (const std::shared_ptr<Pattern>& pattern)
    {
        for (auto& tile : main->getPatternSelector().getTiles())
            if (tile->getPattern() == pattern)
                return *tile;
        return *main;
    }

    // A click through the window's peer, press and release, at the tile's centre.
    void click (juce::Component& tile)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        const auto at = main->getLocalPoint (&tile, tile.getLocalBounds().getCentre()).toFloat();
        auto* peer = main->getPeer();
        const auto left = juce::ModifierKeys::leftButtonModifier;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (left);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (left),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 1000);
        juce::ModifierKeys::currentModifiers = {};
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time += 60);

        // The hand leaves the window: no hover and no tooltip changes the picture.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 2500.0f, 1500.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 10);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<TrevantDocument> document;
    std::shared_ptr<Pattern> small, large;
    std::unique_ptr<TrevantMainComponent> main;
    ::Window window = 0;
};

void BM_PatternSwitchSeen (benchmark::State& state)
{
    ServerPicture server;
    if (! server.ok())
    {
        state.SkipWithError ("needs an X server");
        return;
    }

    SwitchFixture f ((int) state.range (0));
    const auto seen = [&] { return server.grab (f.window, 0, 1920, 1080); };
    const auto sampled = [&] { return server.sample (f.window, 1920, 1080); };

    // What the server shows once each pattern has settled.
    f.click (f.tileOf (f.large));
    f.settle();
    const auto largePicture = seen();
    const auto largeSample = sampled();
    f.click (f.tileOf (f.small));
    f.settle();
    const auto smallPicture = seen();
    const auto smallSample = sampled();

    int halfDrawn = 0, timedOut = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        f.click (f.tileOf (f.large));

        bool complete = false;
        auto shownAt = start;
        std::vector<char> last = smallSample;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds (5))
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            auto now = sampled();
            // The whole picture was there when its sample was: the full read only confirms it.
            shownAt = std::chrono::steady_clock::now();
            if (now == largeSample && seen() == largePicture)
            {
                complete = true;
                break;
            }
            if (now != last && now != smallSample && now != largeSample)
                ++halfDrawn;
            last = std::move (now);
        }

        state.SetIterationTime (std::chrono::duration<double> ((complete ? shownAt : std::chrono::steady_clock::now()) - start).count());
        timedOut += complete ? 0 : 1;

        // Back to the small pattern, untimed.
        f.click (f.tileOf (f.small));
        const auto back = std::chrono::steady_clock::now();
        while (sampled() != smallSample && std::chrono::steady_clock::now() - back < std::chrono::seconds (5))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    state.counters["halfDrawn"] = benchmark::Counter (halfDrawn, benchmark::Counter::kAvgIterations);
    state.counters["timedOut"] = timedOut;
}
BENCHMARK (BM_PatternSwitchSeen)->Arg (64)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
}
