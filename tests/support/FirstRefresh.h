#pragma once

#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

// The main component makes its rows, tiles and scroll range in its first refresh, a message
// after it was made: a test that reaches a row waits for them.
inline bool waitForRows (TrevantMainComponent& main, int rows = 1)
{
    return TestWindow::pumpUntil ([&main, rows] { return main.getPatternView().getNumTrackPanels() >= rows; });
}
