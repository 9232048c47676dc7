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

    auto cursorMoves = [&areas]
    {
        return std::count_if (areas.begin(), areas.end(), [] (auto& area) { return area.getWidth() == 1; });
    };

    // Playback at 120 bpm from beat 1.5, the position moving on with the time as the engine would
    // move it, until the 4-beat pattern has wrapped and the cursor has moved often (about 24
    // times a second) however slowly the machine runs.
    document.playing.store (runningOnOwnClock);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double position = 1.5;

    const bool played = TestWindow::pumpUntil ([&]
    {
        position = 1.5 + (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0 * 2.0 * 1.5;
        document.audiblePosition.store (position);
        return position >= 4.5 && cursorMoves() > 10;
    });

    window.window().setCachedComponentImage (nullptr);
    EXPECT_TRUE (played) << cursorMoves() << " cursor moves up to beat " << position;

    const int headerEdge = main.getHeaderColumnWidth();

    for (auto& area : areas)
        EXPECT_GE (area.getX(), headerEdge) << area.toString().toStdString();
}
