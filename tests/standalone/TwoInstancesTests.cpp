// Two copies of the program open on one song, both saving it over and over at the same time: every
// save succeeds, the file is at every moment one whole song of one of them, and no stray file is
// left beside it. The second copy is this test program started again as a child process.

#include "core/platform/Platform.h"
#include "support/ProgramSession.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* childVariable = "TOLVANE_SECOND_INSTANCE_SONG";
constexpr int saves = 40;

// The parent's song; the child, with a HOME of its own, is told where it is.
juce::File sharedSong()
{
    if (const char* path = std::getenv (childVariable))
        return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("LUMR AUDIO/Tolvane/userdata/Shared.sng");
}

// A song that tells the two copies apart and is large enough that a write takes a while.
juce::String memoOf (const juce::String& who)
{
    return juce::String::repeatedString (who + " was here. ", 4000);
}

// The memo of the song in the file, or an empty text when the file is no whole song. Read as the
// program reads songs: JUCE's loadFileAsString stops at the size the path has at the end, so a
// longer file replaced by a shorter one while it is read comes out cut.
juce::String memoInFile (const juce::File& file)
{
    const auto content = Platform::readRegularFile (file, 64 * 1024 * 1024);
    if (content.status != Platform::FileRead::read)
        return {};
    auto root = juce::parseXML (content.data.toString());
    if (root == nullptr || ! root->hasTagName ("Tolvane"))
        return {};
    auto* memo = root->getChildByName ("Memo");
    return memo != nullptr ? memo->getAllSubText() : juce::String();
}

// Saves the session's song `saves` times, checking the file after each save.
void saveOverAndOver (ProgramSession& session, const juce::StringArray& wholeSongs, int& failures, int& broken)
{
    for (int i = 0; i < saves; ++i)
    {
        if (! session.document().saveToFile (sharedSong(), false))
            ++failures;
        if (! wholeSongs.contains (memoInFile (sharedSong())))
            ++broken;
        TestWindow::pump (1);
    }
}
}

TEST (TwoInstances, SavingTheSameSongAtOnceLeavesOneWholeSong)
{
    const bool child = std::getenv (childVariable) != nullptr;
    const juce::StringArray wholeSongs { memoOf ("first"), memoOf ("second") };

    ProgramSession session (FakeMidiSystem::create());
    session.document().memo = child ? wholeSongs[1] : wholeSongs[0];
    sharedSong().getParentDirectory().createDirectory();

    if (child)
    {
        // The child starts once the parent's first save is there.
        int failures = 0, broken = 0;
        saveOverAndOver (session, wholeSongs, failures, broken);
        EXPECT_EQ (failures, 0);
        EXPECT_EQ (broken, 0);
        return;
    }

    ASSERT_TRUE (session.document().saveToFile (sharedSong(), false));

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    setenv (childVariable, sharedSong().getFullPathName().toRawUTF8(), 1);
    setenv ("TOLVANE_PARENT_HOLDS_FOCUS_TURN", "1", 1);
    juce::ChildProcess second;
    const bool started = second.start (juce::StringArray { self, "--gtest_filter=TwoInstances.*" });
    unsetenv (childVariable);
    unsetenv ("TOLVANE_PARENT_HOLDS_FOCUS_TURN");
    ASSERT_TRUE (started);

    int failures = 0, broken = 0;
    saveOverAndOver (session, wholeSongs, failures, broken);
    const auto output = second.readAllProcessOutput();
    ASSERT_TRUE (second.waitForProcessToFinish (120000));

    EXPECT_EQ (second.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_EQ (failures, 0);
    EXPECT_EQ (broken, 0);
    EXPECT_TRUE (wholeSongs.contains (memoInFile (sharedSong())));

    // Nothing but the song beside it.
    const auto left = sharedSong().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], sharedSong());

    // The session's own song is unchanged by the other copy's saves, and saves again.
    EXPECT_EQ (session.document().memo, wholeSongs[0]);
    ASSERT_TRUE (session.document().saveToFile (sharedSong(), false));
    EXPECT_EQ (memoInFile (sharedSong()), wholeSongs[0]);
}
