// Pictures of the editors for a person to look at: written only when TOLVANE_PICTURES_DIR names
// a folder (e.g. TOLVANE_PICTURES_DIR=/tmp/pictures ./tolvane_editors_tests --gtest_filter='Gallery.*').

#include "core/Pattern.h"
#include "editors/PatternUpperBar.h"
#include "editors/SongView.h"
#include "editors/EditorTestSupport.h"

namespace
{
juce::File picturesFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("TOLVANE_PICTURES_DIR", {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

void save (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    const auto folder = picturesFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds(), true, scale), out);
}

class Gallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (picturesFolder() == juce::File())
            GTEST_SKIP() << "TOLVANE_PICTURES_DIR not set";
    }
};
}

TEST_F (Gallery, SongPage)
{
    TrevantDocument document;
    auto patterns = EditorTest::makeSong (document, { 8, 4, 8, 16, 2 });
    patterns[1]->setName ("Breakdown with a long name");
    document.patternMode.store (false);
    document.audiblePosition.store (13.0);

    SongView view (document);
    view.setSize (880, 100);
    TestWindow window (view);
    EditorTest::pump (100);
    save (view, "song-page");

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

    document.shrinkModCtrl = true;
    bar.resized();
    bar.getToolSwitch().triggerClick (1);
    EditorTest::pump (50);
    save (bar, "pattern-bar-compact", 2.0f);
}
