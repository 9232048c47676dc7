#pragma once

#include "ui/widgets/GestureTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The play cursor over the track rows: a 1 px white line that moves itself every 41 ms onto the
// piano rolls' grid. It also keeps the document's cursor history (the cursor's x over the last
// 100 ms), from which the piano rolls, lanes and ruler repaint only the pixels it crossed.
// The main component sets its top and height and resets its x to 0 in every layout.
class TimeIndicator : public juce::Component,
                      private juce::Timer
{
public:
    static constexpr int intervalMs = 41;

    // The clock stamps the history; tests pass their own.
    explicit TimeIndicator (TrevantDocument& document, MillisecondClock clock = monotonicMilliseconds);
    ~TimeIndicator() override;

    void paint (juce::Graphics& g) override;
    // The main component's layout puts the cursor back at x 0: it returns at once to where the
    // play position has it, so no white line flashes over the track headers.
    void moved() override;
    void visibilityChanged() override;

    // One tick: follows the play position, updates the history. The timer calls it.
    void update();

    // Empties the history: nothing is left for the views to repaint.
    static void clearHistory (TrevantDocument& document);

private:
    void timerCallback() override;
    int getHeaderWidth() const;

    void place (int left, bool show);

    TrevantDocument& document;
    MillisecondClock clock;
    int placedLeft = 0;
    bool placedVisible = false;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeIndicator)
};
