// Pictures of the editors for a person to look at: written only when TOLVANE_PICTURES_DIR names
// a folder (e.g. TOLVANE_PICTURES_DIR=/tmp/pictures ./tolvane_editors_tests --gtest_filter='Gallery.*').

#include "core/model/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/UpperBar.h"
#include "ui/TrevantMainComponent.h"
#include "editors/EditorTestSupport.h"

namespace
{
juce::File picturesFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("TOLVANE_PICTURES_DIR", {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

// Writes a PNG snapshot of the component's whole bounds to name.png in the pictures folder. The
// scale multiplies the pixel size, so an 880x30 bar saved at 2.0 gives a 1760x60 image. Each test
// pumps the message loop before calling this.
void save (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    const auto folder = picturesFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream writes after any existing content, so the old picture is removed first;
    // otherwise a rerun would leave stale bytes ahead of the new image.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds(), true, scale), out);
}

class Gallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default juce::File here means the variable is unset or empty, so every Gallery test is
        // skipped.
        if (picturesFolder() == juce::File())
            GTEST_SKIP() << "TOLVANE_PICTURES_DIR not set";
    }
};

TEST_F (Gallery, SongPage)
{
    TrevantDocument document;
    // Builds five patterns of 8, 4, 8, 16 and 2 beats, each placed in the song in that order.
    auto patterns = EditorTest::makeSong (document, { 8, 4, 8, 16, 2 });
    patterns[1]->setName ("Breakdown with a long name");
    document.patternMode.store (false);
    document.audiblePosition.store (13.0);

    SongView view (document);
    view.setSize (880, 100);
    TestWindow window (view);
    EditorTest::pump (100);
    save (view, "song-page");

    // A separate document with no song built, saved as song-page-empty.
    TrevantDocument empty;
    SongView emptyView (empty);
    emptyView.setSize (880, 100);
    TestWindow emptyWindow (emptyView);
    EditorTest::pump (100);
    save (emptyView, "song-page-empty");
}

TEST_F (Gallery, PatternBar)
{
    TrevantDocument document;
    PatternUpperBar bar (document);
    bar.setSize (880, 30);
    TestWindow window (bar);
    EditorTest::pump (100);
    save (bar, "pattern-bar", 2.0f);

    // resized() is called by hand after the flag changes so the bar lays itself out again under
    // the compact setting.
    document.shrinkModCtrl = true;
    bar.resized();
    bar.getToolSwitch().triggerClick (1);
    EditorTest::pump (50);
    save (bar, "pattern-bar-compact", 2.0f);
}

TEST_F (Gallery, UpperBar)
{
    // Each pass builds its own document and bar, first not hosted and then hosted, and saves each
    // under its own name.
    for (bool hosted : { false, true })
    {
        TrevantDocument document (hosted);
        UpperBar bar (document);
        bar.setSize (880, 30);
        TestWindow window (bar);
        EditorTest::pump (100);
        save (bar, hosted ? "upper-bar-hosted" : "upper-bar", 2.0f);
    }
}

TEST_F (Gallery, MainWindow)
{
    TrevantDocument document;
    auto patterns = EditorTest::makeSong (document, { 8, 4, 8 });
    auto pattern = document.getCurrentPattern();
    pattern->addNewTrack ("Bass");
    pattern->addNewTrack ("Lead");
    pattern->getTracks()[1]->setSelected (true);
    pattern->getTracks()[1]->trackColour = juce::Colour (0xff2080c0);
    pattern->getTracks()[2]->trackHeight = 28;

    // A few notes on the first two tracks, and the value lanes on the second.
    pattern->getTracks()[0]->clearSteps (0, -1);
    for (int step = 0; step < 16; step += 2)
        pattern->getTracks()[0]->setNote (step, 60 + (step % 5), NoteData { 0.5f + 0.03f * (float) step, 200 }, true);
    for (int step = 0; step < 16; step += 4)
        pattern->getTracks()[1]->setNote (step, 36 + (step % 3), NoteData { 0.8f, 900 }, true);
    pattern->getTracks()[1]->showDetailView = true;
    document.audiblePosition.store (3.0);

    TrevantMainComponent main (&document);
    main.setSize (1400, 800);
    TestWindow window (main);
    EditorTest::pump (300);
    save (main, "main-window");

    document.patternMode.store (false);
    // Storing the flag alone does not tell listeners, so viewMode is notified before pumping.
    document.notifyListeners (DocInfoFlag::viewMode, false);
    EditorTest::pump (300);
    save (main, "main-window-song");
}
}
