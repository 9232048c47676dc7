#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The transport cells of the upper bar: Stop, Play and Rec, toggled by a click or by the
// main component's play/stop key through triggerClick.
//
// Until the shared contiguous-button widget is in, this is a plain component with that
// widget's interface (cell states, callbacks, triggerClick) and no drawing.
class PlayControlButtons : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    static constexpr int stopCell = 0;
    static constexpr int playCell = 1;
    static constexpr int recCell = 2;

    PlayControlButtons();
    ~PlayControlButtons() override;

    // Presses and releases cell (column, 0) as a mouse click would, running the callbacks.
    void triggerClick (int column);

    void setCellState (int column, int row, int state, bool notify);
    int getCellState (int column, int row) const;

    std::function<juce::String (int column, int row)> cellText;
    std::function<void (int state, int column, int row)> onStateChange;
    std::function<void (int column, int row)> onClick;
    std::function<void (int column, int row)> onPress;
    std::function<void (int column, int row)> onRelease;

    float iconMargin = 0.0f;

private:
    static constexpr int columns = 3;
    std::vector<int> cellStates = std::vector<int> (columns, 0);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayControlButtons)
};
