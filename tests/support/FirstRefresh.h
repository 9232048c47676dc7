#pragma once

#include "editors/PatternSelectorComponent.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

// The main component makes its rows, tiles and scroll range in its first refresh, a message
// after it was made: a test that reaches a row or a tile waits for them.
inline bool waitForRows (TrevantMainComponent& main, int rows = 1)
{
    return TestWindow::pumpUntil ([&main, rows] { return main.getPatternView().getNumTrackPanels() >= rows; });
}

inline bool waitForTiles (TrevantMainComponent& main, size_t tiles)
{
    return TestWindow::pumpUntil ([&main, tiles] { return main.getPatternSelector().getTiles().size() == tiles; });
}
