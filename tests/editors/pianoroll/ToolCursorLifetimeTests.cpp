// The Edit and Erase tools' mouse cursors are shared by every piano roll of the process and are
// X resources of the display they were made on. JUCE's GUI may end and start again in one
// process (a plug-in host unloading its last instance and loading a new one, a program that
// starts JUCE for each of its jobs): the cursors go with the GUI they were made on, and the next
// GUI's views make their own.

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "editors/pianoroll/ToolCursors.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Pattern rows on their own, without a main window, as a benchmark or another window shows them.
void showPatternRows()
{
    TrevantDocument document;
    PatternViewComponent rows (&document);
    rows.rebuildTrackPanels();
    rows.setSize (1200, 400);
}

void showAndCloseMainWindow()
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    main.setVisible (true);
    TestWindow::pump (100);
}

// In a child process of its own: the GUI of the test program ends there, and starts again.
[[noreturn]] void cursorsAcrossTwoGuis()
{
    showPatternRows();
    const bool made = editToolCursor != nullptr && eraseToolCursor != nullptr;

    juce::shutdownJuce_GUI();
    const bool releasedWithTheirGui = editToolCursor == nullptr && eraseToolCursor == nullptr;

    // The next GUI makes and frees its own, on its own display.
    juce::initialiseJuce_GUI();
    showPatternRows();
    const bool madeAgain = editToolCursor != nullptr && eraseToolCursor != nullptr;
    showAndCloseMainWindow();
    juce::shutdownJuce_GUI();

    if (const char* home = std::getenv ("HOME"))
        juce::File (home).deleteRecursively();

    std::_Exit (! made ? 2 : ! releasedWithTheirGui ? 3 : ! madeAgain ? 4 : 0);
}
}

TEST (ToolCursorsDeathTest, GoWithTheGuiTheyWereMadeOn)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (cursorsAcrossTwoGuis(), ::testing::ExitedWithCode (0), "");
}

// One window going leaves the cursors that the rolls of the other windows show.
TEST (ToolCursors, AreKeptWhenOneOfTwoMainWindowsCloses)
{
    TrevantDocument first, second;
    auto keptWindow = std::make_unique<TrevantMainComponent> (&first);
    auto closedWindow = std::make_unique<TrevantMainComponent> (&second);
    showPatternRows();
    ASSERT_NE (editToolCursor, nullptr);
    const auto* pencil = editToolCursor.get();
    const auto* eraser = eraseToolCursor.get();

    closedWindow.reset();
    EXPECT_EQ (editToolCursor.get(), pencil);
    EXPECT_EQ (eraseToolCursor.get(), eraser);
}
