// Edits of the editors made while an engine thread runs blocks, as the clock thread does. Built
// for the thread check (scripts/checks.sh thread), these show any data race between the two.

#include "core/model/Pattern.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/TrackPanel.h"
#include "editors/patterns/PatternThumbnail.h"
#include "editors/song/SongStructureView.h"
#include "editors/song/SongUpperBar.h"
#include "editors/EditorTestSupport.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
// Runs engine blocks on a thread of its own until stopped, moving the position along.
class EngineThread
{
public:
    explicit EngineThread (TrevantDocument& doc) : document (doc)
    {
        document.prepareToPlay (48000.0, 480);
        document.bpm.store (240.0);
        document.playing.store (runningOnOwnClock);
        thread = std::thread ([this] { run(); });
    }

    ~EngineThread()
    {
        running.store (false);
        thread.join();
    }

    int getBlocks() const { return blocks.load(); }

private:
    void run()
    {
        MidiOutputPairs pairs;
        pairs.reserve (256);
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer input;

        while (running.load())
        {
            pairs.clear();
            document.processBlock (audio, input, pairs);
            document.advancePosition (480 / 48000.0 * 240.0 / 60.0);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    }

    TrevantDocument& document;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
}

TEST (EngineWhileEditing, LoopLengthAndReordersWhileBlocksRun)
{
    TrevantDocument document;
    auto patterns = makeSong (document, { 8, 4, 8 });
    for (auto& pattern : patterns)
        pattern->addNewTrack ({});
    document.setCurrentPattern (patterns[0]);
    document.patternMode.store (false);

    TrevantMainComponent main (&document);
    main.setSize (1000, 800);
    TestWindow window (main);
    pump (50);

    auto& loop = main.getSongView().getUpperBar().getLoopToggle();
    auto& bar = main.getPatternUpperBar();
    auto& view = main.getPatternView();

    EngineThread engine (document);

    for (int round = 0; round < 6; ++round)
    {
        const int blocksBefore = engine.getBlocks();

        // The song's loop flag.
        window.click (centreIn (main, loop));

        // The current pattern's length, with the song's positions.
        bar.setPatternLength (round % 2 == 0 ? 16 : 8);

        // A track row dragged below the other one.
        if (view.getNumTrackPanels() == 2)
        {
            auto& first = *view.getTrackPanel (0);
            const auto from = centreIn (main, first) + juce::Point<float> (-250, 0);
            window.press (from);
            window.drag (from + juce::Point<float> (0, 60));
            window.drag (from + juce::Point<float> (0, 150));
            window.release (from + juce::Point<float> (0, 150));
        }

        // A pattern tile moved along the list with Ctrl.
        auto& tile = *main.getPatternSelector().getTiles().front();
        const auto start = centreIn (main, tile);
        window.press (start, juce::ModifierKeys::ctrlModifier);
        window.drag (start + juce::Point<float> (90, 0), juce::ModifierKeys::ctrlModifier);
        window.release (start + juce::Point<float> (90, 0), juce::ModifierKeys::ctrlModifier);

        // Undo and redo of all of it.
        document.getActionManager().undo();
        document.getActionManager().redo();
        pump (5);

        // The engine ran blocks among this round's edits, however seldom a busy machine lets it.
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return engine.getBlocks() > blocksBefore; })) << "round " << round;
    }

    EXPECT_EQ (document.getSong().getTotalLength(),
               (double) (patterns[0]->getNumBeats() + patterns[1]->getNumBeats() + patterns[2]->getNumBeats()));
}
