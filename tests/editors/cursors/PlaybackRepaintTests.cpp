#include "core/model/Pattern.h"
#include "editors/TimeIndicator.h"
#include "editors/EditorTestSupport.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
// Sits on the window as its cached image and writes down every area asked to be repainted,
// in window coordinates, passing the request on. It paints nothing itself.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& areas, juce::Component& window)
        : recorded (areas), owner (window) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { recorded.push_back (owner.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { recorded.push_back (area); return true; }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>>& recorded;
    juce::Component& owner;
};
}

TEST (PlaybackRepaints, NothingLeftOfTheHeaderEdgeIsRepaintedWhilePlaying)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (4);
    for (int i = 0; i < 3; ++i)
        pattern->addNewTrack ({});

    TrevantMainComponent main (&document);
    main.setSize (1400, 800);
    TestWindow window (main);
    pump (100);

    std::vector<juce::Rectangle<int>> areas;
    window.window().setCachedComponentImage (new RepaintRecorder (areas, window.window()));
    areas.clear();   // the recorder's own arrival repaints the window

    // One second of playback at 120 bpm, the position moving on as the engine would move it;
    // a 4-beat pattern wraps once in that time.
    document.playing.store (runningOnOwnClock);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double elapsed = 0.0;

    while (elapsed < 1000.0)
    {
        document.audiblePosition.store (1.5 + elapsed / 1000.0 * 2.0 * 1.5);
        pump (5);
        elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    }

    window.window().setCachedComponentImage (nullptr);

    const int headerEdge = main.getHeaderColumnWidth();
    int cursorMoves = 0;

    for (auto& area : areas)
    {
        EXPECT_GE (area.getX(), headerEdge) << area.toString().toStdString();
        cursorMoves += area.getWidth() == 1 ? 1 : 0;
    }

    EXPECT_GT (cursorMoves, 10);   // the cursor moved about 24 times
}
