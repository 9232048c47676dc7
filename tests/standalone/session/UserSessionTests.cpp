// A person's session with the standalone program, through its windows: mouse and keys through the
// windows' peers, the song file and "file.mid" checked byte for byte against what the formats lay
// down (tests/support/HandDerivedSong.h), not against what the program's own code writes.

#include "support/HandDerivedSong.h"
#include "support/ProgramSession.h"
#include "support/SessionSteps.h"

#include "core/TrackTestSupport.h"
#include "core/model/Pattern.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"

#include <gtest/gtest.h>

namespace
{
// The song on disk against the hand-derived text, with the file's own random identifiers.
void expectSongFile (const juce::File& file, const HandDerivedSong::Song& expected)
{
    const auto text = file.loadFileAsString();
    auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr) << file.getFullPathName();

    const auto ids = HandDerivedSong::Identifiers::of (*root);
    EXPECT_EQ (ids.problems(), juce::StringArray());
    ASSERT_EQ (ids.patterns.size(), (int) expected.patterns.size());

    const auto wanted = HandDerivedSong::songFileText (expected, ids);
    if (text == wanted)
        return;

    // The first line that differs, to read the difference.
    juce::StringArray got, want;
    got.addLines (text);
    want.addLines (wanted);
    for (int i = 0; i < juce::jmax (got.size(), want.size()); ++i)
        if (got[i] != want[i])
        {
            ADD_FAILURE() << "line " << i + 1 << "\n  file:     " << got[i] << "\n  expected: " << want[i];
            return;
        }
    ADD_FAILURE() << "the texts differ in their line ends or encoding";
}

HandDerivedSong::Song newSong()
{
    HandDerivedSong::Song song;
    HandDerivedSong::Pattern pattern { "Pattern1", 8, "Track1", {} };
    HandDerivedSong::Track track;
    track.name = "Track1";
    track.rec = 1;
    track.selected = true;
    track.notes = HandDerivedSong::starterKick();
    pattern.tracks.push_back (track);
    song.patterns.push_back (pattern);
    return song;
}
}

TEST (UserSession, ANewSongIsWrittenAsTheFormatLaysItDown)
{
    ProgramSession session (FakeMidiSystem::create());
    const auto file = userDataFolder().getChildFile ("New.sng");
    userDataFolder().createDirectory();
    ASSERT_TRUE (session.document().saveToFile (file, false));
    expectSongFile (file, newSong());
}

// The first steps of the README: the new song's track is record-armed from the start, and the R
// follows the track selected by a click on its row or in its piano roll; a pattern added with
// the "+" tile comes with a track of its own, the starter kick, selected and not yet armed.
TEST (UserSession, TheRFollowsTheSelectedTrackAndANewPatternHasATrackOfItsOwn)
{
    ProgramSession session (FakeMidiSystem::create());
    auto& main = session.mainComponent();
    auto& document = session.document();
    const auto recShown = [&session]
    {
        juce::String shown;
        for (int i = 0; i < session.mainComponent().getPatternView().getNumTrackPanels(); ++i)
            shown << SessionSteps::row (session, i).getMuteSoloRecButtons().getCellState (2, 0);
        return shown;
    };
    const auto recHeld = [&document]
    {
        juce::String held;
        for (auto& track : document.getCurrentPattern()->getTracks())
            held << track->getRec();
        return held;
    };

    EXPECT_EQ (recHeld(), "1");
    EXPECT_EQ (recShown(), "1");

    ProgramSession::click (main.getPatternUpperBar().getAddButton());
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return main.getPatternView().getNumTrackPanels() == 2; }));
    EXPECT_EQ (recHeld(), "10") << "an added track is not armed";

    // A click on the second row's name side, then in the first track's piano roll.
    auto& second = SessionSteps::row (session, 1);
    SessionSteps::scrollIntoView (session, second);
    ProgramSession::click (second.getNameLabel());
    EXPECT_EQ (recHeld(), "01");
    EXPECT_EQ (recShown(), "01");

    auto& first = SessionSteps::row (session, 0);
    SessionSteps::scrollIntoView (session, first);
    auto& roll = first.getPianoRoll();
    ProgramSession::click (roll, roll.getLocalBounds().getCentre());
    EXPECT_EQ (recHeld(), "10");
    EXPECT_EQ (recShown(), "10");

    auto& tiles = main.getPatternSelector();
    ProgramSession::click (tiles.getAdditionTile());
    ASSERT_EQ (document.getPatterns().size(), 2u);
    ASSERT_EQ (document.getCurrentPattern()->getName(), "Pattern2");
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return main.getPatternView().getNumTrackPanels() == 1; }));
    const auto& tracks = document.getCurrentPattern()->getTracks();
    ASSERT_EQ (tracks.size(), 1u);
    EXPECT_EQ (tracks.front()->getName(), "Track1");
    EXPECT_TRUE (tracks.front()->isSelected());
    EXPECT_EQ (recHeld(), "0") << "the new pattern's track is armed before it is clicked";
    EXPECT_NE (tracks.front()->getUuid(), document.getPatterns().front()->getTracks().front()->getUuid());
    EXPECT_EQ (TrackTest::presentNotes (*tracks.front()), (std::vector<std::pair<int, int>> { { 0, 36 }, { 8, 36 }, { 16, 36 }, { 24, 36 } }));
}
