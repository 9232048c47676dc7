#pragma once

#include "RollTestSupport.h"

#include "editors/TrackPanel.h"
#include "support/FirstRefresh.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <memory>

namespace RollTest
{
// The whole main window, so that the keys the roll leaves alone (undo, redo) reach the main
// component as they do in the program.
struct RollInMainWindow
{
    RollInMainWindow()
    {
        main = std::make_unique<TrevantMainComponent> (&document);
        main->updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main->setSize (1000, 500);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (100);
        waitForRows (*main);
        pattern = document.getCurrentPattern();
    }

    ~RollInMainWindow()
    {
        window.reset();
        main.reset();
    }

    Track& track() const { return *pattern->getTracks().front(); }
    TrackPanel& row() const { return *main->getPatternView().getTrackPanel (0); }
    PianoRoll& roll() const { return row().getPianoRoll(); }

    // A point a fraction into a step of a note's row, in the window.
    juce::Point<float> at (double stepPosition, int noteNo) const
    {
        auto& r = roll();
        const StepGeometry geometry (document, track().getSubdiv(), track().getNumSteps());
        const juce::Point<float> local { geometry.stepToX (stepPosition) + 0.5f,
                                         std::floor (r.getRowTop (r.noteNumberToRow (noteNo)) + r.getRowHeight() / 2.0f) };
        return main->getLocalPoint (&r, local);
    }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};
}
