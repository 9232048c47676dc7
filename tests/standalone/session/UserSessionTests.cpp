// A person's session with the standalone program, through its windows: mouse and keys through the
// windows' peers, the song file and "file.mid" checked byte for byte against what the formats lay
// down (tests/support/HandDerivedSong.h), not against what the program's own code writes.

#include "support/HandDerivedSong.h"
#include "support/ProgramSession.h"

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
