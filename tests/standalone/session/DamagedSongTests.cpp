// Opening a song file that was damaged (cut off by a crash, garbage after its start) through the
// "File" dialog: a clear message, the open song with its unsaved edit and its undo history
// unchanged, the dialog still open for another choice. Files that are no songs at all (empty,
// another program's XML, garbage) are not offered.

#include "support/ProgramSession.h"
#include "support/SongBuilder.h"

#include "editors/UpperBar.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"
#include "ui/widgets/SVGButton.h"

#include <gtest/gtest.h>

namespace
{
CategorizedFileChooserSaver* chooserIn (juce::Component& parent)
{
    if (auto* c = dynamic_cast<CategorizedFileChooserSaver*> (&parent))
        return c;
    for (auto* child : parent.getChildren())
        if (auto* found = chooserIn (*child))
            return found;
    return nullptr;
}
}

TEST (OpeningADamagedSong, TellsAndKeepsTheOpenSong)
{
    userDataFolder().createDirectory();

    // A whole song to damage.
    juce::String whole;
    {
        ProgramSession donor (FakeMidiSystem::create());
        whole = SongBuilder::textOf (donor.document());
    }

    struct Damage
    {
        const char* name;
        juce::String text;
    };
    // Files that start as a song and are listed, but do not read as one.
    const Damage listed[] {
        { "Cut Off", whole.substring (0, whole.length() / 2) },
        { "Binary Tail", whole.substring (0, 200) + juce::String::repeatedString ("\x01\x02\x03", 40) },
        { "Unclosed", "<?xml version=\"1.0\"?>\n<Tolvane xmlver=\"1\" bpm=\"120\"><Patterns><Pattern" },
    };
    // Files the dialog does not even list as songs.
    const Damage hidden[] {
        { "Empty", {} },
        { "Not A Song", "<?xml version=\"1.0\"?>\n<Playlist><Entry/></Playlist>\n" },
        { "Garbage", juce::String::repeatedString ("garbage ", 50) },
    };
    for (auto* set : { &listed, &hidden })
        for (auto& c : *set)
            ASSERT_TRUE (userDataFolder().getChildFile (juce::String (c.name) + ".sng").replaceWithText (c.text));

    ProgramSession session (FakeMidiSystem::create());
    auto& document = session.document();
    // An unsaved edit through the window, with its undo step.
    ProgramSession::click (session.mainComponent().getCommonBar().getBypassButton());
    const auto before = SongBuilder::textOf (document);
    const bool modifiedBefore = document.isModified();
    const int undoSteps = document.getActionManager().getNumActions();

    for (auto& c : listed)
    {
        SCOPED_TRACE (c.name);
        const auto file = userDataFolder().getChildFile (juce::String (c.name) + ".sng");

        ProgramSession::click (session.mainComponent().getUpperBar().getOpenSaveButton());
        auto* dialog = ProgramSession::findDialog ("File");
        ASSERT_NE (dialog, nullptr);
        auto* chooser = chooserIn (*dialog);
        ASSERT_NE (chooser, nullptr);
        chooser->selectFile (file);
        ASSERT_EQ (chooser->getSelectedFile(), file);
        ProgramSession::click (chooser->getLoadButton());

        // With unsaved changes the program first asks; No goes on to open the file.
        auto* question = ProgramSession::findAlert();
        ASSERT_NE (question, nullptr);
        EXPECT_TRUE (question->getDescription().contains ("Do you want to save changes ?")) << question->getDescription();
        ASSERT_TRUE (ProgramSession::answer (*question, "No"));

        auto* error = ProgramSession::findAlert ("Error");
        ASSERT_NE (error, nullptr);
        EXPECT_EQ (ProgramSession::messageOf (*error),
                   file.getFullPathName() + " could not be read as a sequence: it is not a sequence file. The open sequence is unchanged.");
        ASSERT_TRUE (ProgramSession::answer (*error, "OK"));

        EXPECT_EQ (SongBuilder::textOf (document), before);
        EXPECT_EQ (document.isModified(), modifiedBefore);
        EXPECT_EQ (document.getFilePath(), juce::String());
        EXPECT_EQ (document.getActionManager().getNumActions(), undoSteps);
        EXPECT_TRUE (file.existsAsFile()) << "the damaged file is the user's: it stays";

        // The dialog stays open for another choice; Escape closes it.
        ASSERT_NE (ProgramSession::findDialog ("File", 200), nullptr);
        ProgramSession::key (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr; }));
    }

    // The files that are no songs at all are not offered.
    {
        ProgramSession::click (session.mainComponent().getUpperBar().getOpenSaveButton());
        auto* dialog = ProgramSession::findDialog ("File");
        ASSERT_NE (dialog, nullptr);
        auto* chooser = chooserIn (*dialog);
        ASSERT_NE (chooser, nullptr);
        chooser->setCurrentFolder (userDataFolder().getFullPathName());
        juce::StringArray titles;
        for (auto& row : chooser->getRows())
            titles.add (row.title);
        for (auto& c : listed)
            EXPECT_TRUE (titles.contains (c.name)) << c.name;
        for (auto& c : hidden)
            EXPECT_FALSE (titles.contains (c.name)) << c.name;
        ProgramSession::key (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr; }));
    }

    EXPECT_TRUE (session.window().isShowing());
    EXPECT_EQ (SongBuilder::textOf (document), before);
}
