// A person whose home folder an older system named in an 8-bit code page ("M\xfcller" in
// Latin-1, bytes that are no UTF-8): the program keeps its songs in the song folders there as in
// any home. The real program runs in the test process; mouse and keys go through its windows'
// peers.

#include "core/Globals.h"
#include "core/platform/Platform.h"
#include "editors/UpperBar.h"
#include "support/ProgramSession.h"
#include "support/SessionSteps.h"
#include "support/SongBuilder.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"
#include "ui/widgets/SVGButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{
// HOME named "M\xfcller", inside the test's own home, for as long as this lives.
struct Latin1Home
{
    Latin1Home() : previous (std::getenv ("HOME")), path (previous + "/M\xfcller")
    {
        set = ::mkdir (path.c_str(), 0700) == 0 && ::setenv ("HOME", path.c_str(), 1) == 0;
    }

    ~Latin1Home()
    {
        ::setenv ("HOME", previous.c_str(), 1);
        juce::File (juce::String (juce::CharPointer_UTF8 (path.c_str()))).deleteRecursively();
    }

    const std::string previous, path;
    bool set = false;
};

// An edit through the window: the common bar's engine switch is saved with the song.
void switchTheEngineOf (ProgramSession& session)
{
    ProgramSession::click (session.mainComponent().getCommonBar().getBypassButton());
}
}

// Saved under a new name through the File dialog, then saved over its own file when the window
// closes: no error, and the file holds the song each time.
TEST (Latin1HomeFolder, SongsAreSavedInItsSongFoldersAsInAnyHome)
{
    const Latin1Home home;
    ASSERT_TRUE (home.set);
    const auto userData = Platform::getProgramDataFolder().getChildFile (userDataFolderName);
    ASSERT_EQ (userData.getFullPathName().toStdString().rfind (home.path + "/", 0), 0u);
    ASSERT_TRUE (userData.createDirectory());
    const auto song = userData.getChildFile ("Groove.sng");

    ProgramSession session (FakeMidiSystem::create());
    auto& document = session.document();
    switchTheEngineOf (session);
    ASSERT_TRUE (document.isModified());

    ProgramSession::click (session.mainComponent().getUpperBar().getOpenSaveButton());
    ASSERT_NE (ProgramSession::findDialog ("File"), nullptr);
    auto* chooser = document.getFileChooser();
    SessionSteps::typeInto (chooser->getNameField(), "Groove");
    ProgramSession::click (chooser->getSaveButton());
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr
                                                    || ProgramSession::findAlert ("Error", 0) != nullptr; }));
    if (auto* error = ProgramSession::findAlert ("Error", 0))
        FAIL() << ProgramSession::messageOf (*error);

    EXPECT_EQ (document.getFilePath(), song.getFullPathName());
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (song.loadFileAsString(), SongBuilder::textOf (document));

    switchTheEngineOf (session);
    const auto changed = SongBuilder::textOf (document);
    session.closeWindow();
    auto* question = ProgramSession::findAlert ("Confirmation");
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (ProgramSession::answer (*question, "Yes"));
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.quitRequests() > 0 || ProgramSession::findAlert ("Error", 0) != nullptr; }));
    if (auto* error = ProgramSession::findAlert ("Error", 0))
        FAIL() << ProgramSession::messageOf (*error);

    EXPECT_EQ (song.loadFileAsString(), changed);
    session.end();
}
