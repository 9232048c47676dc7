#include "editors/PlayControlButtons.h"

PlayControlButtons::PlayControlButtons()
{
    cellText = [] (int column, int) -> juce::String
    {
        switch (column)
        {
            case stopCell: return "Stop";
            case playCell: return "Play";
            case recCell:  return "Rec";
            default:       return {};
        }
    };

    setCellState (stopCell, 0, 1, false);
}

PlayControlButtons::~PlayControlButtons() = default;

void PlayControlButtons::triggerClick (int column)
{
    if (column < 0 || column >= columns)
        return;

    // Toggle mode: the pressed cell flips before the callbacks see it.
    cellStates[(size_t) column] = 1 - cellStates[(size_t) column];
    repaint();

    if (onPress != nullptr)       onPress (column, 0);
    if (onStateChange != nullptr) onStateChange (cellStates[(size_t) column], column, 0);
    if (onClick != nullptr)       onClick (column, 0);
    if (onRelease != nullptr)     onRelease (column, 0);
}

void PlayControlButtons::setCellState (int column, int row, int state, bool notify)
{
    if (column < 0 || column >= columns || row != 0)
        return;

    const bool changed = cellStates[(size_t) column] != state;
    cellStates[(size_t) column] = state;

    if (notify && onStateChange != nullptr)
        onStateChange (state, column, row);

    if (changed)
        repaint();
}

int PlayControlButtons::getCellState (int column, int row) const
{
    if (column < 0 || column >= columns || row != 0)
        return 0;

    return cellStates[(size_t) column];
}
