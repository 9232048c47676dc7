// The README's pictures, taken of the real program's windows under a virtual screen:
// scripts/screenshots.sh builds this program and runs it with TOLVANE_SCREENSHOT_DIR set.
// Each picture is one test: it starts the program, does what a person does for that picture
// (mouse and keys through the windows' peers) and writes a PNG.

#include "support/ProgramSession.h"
#include "support/SessionSteps.h"

#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/UpperBar.h"
#include "editors/patterns/PatternThumbnail.h"
#include "editors/song/SongStructureView.h"
#include "modifiers/PluginWindow.h"

#include <gtest/gtest.h>

namespace
{
juce::File pictureFolder()
{
    const char* dir = std::getenv ("TOLVANE_SCREENSHOT_DIR");
    return dir != nullptr ? juce::File (dir) : juce::File();
}

void writePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = pictureFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
    std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
}

using namespace SessionSteps;

// A groove drawn into the new song's track with the pencil, in the rows the track shows: a snare
// (D1) and a side stick (C#1) over the kick.
void drawGroove (ProgramSession& session)
{
    auto& main = session.mainComponent();
    auto& tools = main.getPatternUpperBar().getToolSwitch();
    ProgramSession::click (tools, cellOf (tools, 1));

    auto& roll = row (session, 0).getPianoRoll();
    const auto draw = [&] (int step, int noteNo)
    {
        if (const auto p = cellIn (session, roll, step, noteNo); roll.getLocalBounds().contains (p))
            ProgramSession::click (roll, p);
    };
    for (int step : { 4, 12, 20, 28 })
        draw (step, 38);
    for (int step : { 10, 14, 26, 30 })
        draw (step, 37);
}

class Pictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (pictureFolder() == juce::File())
            GTEST_SKIP() << "TOLVANE_SCREENSHOT_DIR names the folder for the pictures";
    }
};

// A new song, as the program opens.
TEST_F (Pictures, MainWindow)
{
    ProgramSession session (FakeMidiSystem::create());
    TestWindow::pump (300);
    writePicture (session.screenGrab(), "main-window.png");
}

// The piano roll with notes drawn in it.
TEST_F (Pictures, PianoRoll)
{
    ProgramSession session (FakeMidiSystem::create());
    drawGroove (session);
    TestWindow::pump (300);
    writePicture (session.screenGrab(), "piano-roll.png");
}

// The swing's window, opened from its button on the track row.
TEST_F (Pictures, ModifierWindow)
{
    ProgramSession session (FakeMidiSystem::create());
    drawGroove (session);
    auto* swing = modifierButton (row (session, 0), "SwingModulator");
    ASSERT_NE (swing, nullptr);
    ProgramSession::click (*swing, { swing->getWidth() - 10, swing->getHeight() / 2 });
    auto* window = findVisible<PluginWindow> (session.mainComponent());
    ASSERT_NE (window, nullptr);
    // Pinned, so it stays open while its knob is turned up by typing into the value under it.
    ProgramSession::click (window->getPinButton());
    if (auto* knob = findVisible<juce::Slider> (*window))
        if (auto* text = findVisible<juce::Label> (*knob))
        {
            ProgramSession::click (*text);
            if (auto* editor = text->getCurrentTextEditor())
                typeInto (*editor, "40");
        }
    TestWindow::pump (300);
    writePicture (session.screenGrab(), "modifier-window.png");
}

// The song view: two patterns dragged into the song, twice.
TEST_F (Pictures, SongView)
{
    ProgramSession session (FakeMidiSystem::create());
    auto& main = session.mainComponent();
    drawGroove (session);
    auto& tiles = main.getPatternSelector();
    ProgramSession::click (tiles.getAdditionTile());
    auto& modes = main.getUpperBar().getViewSwitch();
    ProgramSession::click (modes, cellOf (modes, 1));
    TestWindow::pump (100);

    auto& strip = main.getSongView().getStructureView();
    for (int i : { 0, 0, 1, 0 })
    {
        auto& tile = *tiles.getTiles()[(size_t) i];
        ProgramSession::drag (tile, tile.getLocalBounds().getCentre(), strip, { strip.getWidth() - 20, strip.getHeight() / 2 });
        TestWindow::pump (200);
    }
    TestWindow::pump (300);
    writePicture (session.screenGrab(), "song-view.png");
}
}
