// Starts the built program as its own process, the way a user does.

#include "core/files/XmlText.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Starts the program with HOME at home, in the working folder of these bytes (the test's own
// when none), waits for its log, then quits it the way the desktop does; false when it did not
// start, quit or exit cleanly in time.
::testing::AssertionResult startAndQuit (const juce::File& home, const std::string& workingFolder = {})
{
    const auto log = home.getChildFile (".config/LUMR AUDIO/Tolvane/Tolvane.log");

    // A fresh update list naming this version: the program does not ask the network.
    const auto updates = home.getChildFile (".config/LUMR AUDIO/updates.xml");
    updates.getParentDirectory().createDirectory();
    updates.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UpdateList downloadtime=\""
                             + juce::String (juce::Time::currentTimeMillis()) + "\"><Products>"
                             "<Product name=\"Tolvane\" ver=\"1.6.1\" downloadpage=\"https://lumr-audio.com/tolvane\"/>"
                             "</Products></UpdateList>\n");

    // The log is appended to: this start has written it once its welcome line is one more.
    const auto welcomes = [&]
    {
        const auto text = log.loadFileAsString();
        int count = 0;
        for (int at = text.indexOf ("Welcome to Tolvane log"); at >= 0; at = text.indexOf (at + 1, "Welcome to Tolvane log"))
            ++count;
        return count;
    };
    const auto welcomesBefore = welcomes();

    const pid_t pid = fork();
    if (pid < 0)
        return ::testing::AssertionFailure() << "fork failed";
    if (pid == 0)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        if (! workingFolder.empty() && chdir (workingFolder.c_str()) != 0)
            _exit (126);
        execl (TOLVANE_APP_PATH, TOLVANE_APP_PATH, (char*) nullptr);
        _exit (127);
    }

    const bool started = waitFor ([&] { return welcomes() > welcomesBefore; }, 20000);

    // Give the window time to appear, then quit the way the desktop does.
    juce::Thread::sleep (500);
    kill (pid, SIGINT);
    int status = 0;
    if (! waitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 20000))
    {
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        return ::testing::AssertionFailure() << "the program did not quit";
    }

    if (! started)
        return ::testing::AssertionFailure() << "the program wrote no log";
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return ::testing::AssertionFailure() << "the program did not exit cleanly";
    return ::testing::AssertionSuccess();
}
}

TEST (Program, StartsWritesItsLogAndSavesItsSettingsOnQuit)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");

    // The program's update check asks a closed port of this machine, not the network.
    folder.createDirectory();
    folder.getChildFile ("ApplicationSetting.xml")
        .replaceWithText ("<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>");

    EXPECT_TRUE (startAndQuit (home));

    auto settings = XmlText::parseFile (folder.getChildFile ("ApplicationSetting.xml"), (juce::int64) 16 << 20);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "Tolvane");
    EXPECT_EQ (settings->getStringAttribute ("xmlver"), "2");
    EXPECT_NE (settings->getChildByName ("Parameter"), nullptr);
    ASSERT_NE (settings->getChildByName ("UpdateCheck"), nullptr);   // kept when the file is written again
    EXPECT_EQ (settings->getChildByName ("UpdateCheck")->getStringAttribute ("endpoint"), "http://127.0.0.1:9/updates.xml");

    home.deleteRecursively();
}

// Settings that do not read (a FIFO, a link to /dev/zero, a cut-off file): the program starts
// and quits as usual, the file is kept aside as "ApplicationSetting.bad.xml", the log says so,
// and the defaults are written in its place.
TEST (Program, StartsAndKeepsSettingsThatDoNotRead)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    for (const auto* kind : { "fifo", "zero", "cut" })
    {
        SCOPED_TRACE (kind);
        const auto home = juce::File::createTempFile ("home");
        const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");
        ASSERT_TRUE (folder.createDirectory());
        const auto settings = folder.getChildFile ("ApplicationSetting.xml");
        const auto bad = folder.getChildFile ("ApplicationSetting.bad.xml");
        const juce::String cut = "<Tolvane xmlver=\"2\"><Parameter defaultVelocity=\"0.3\"";

        if (juce::String (kind) == "fifo")
            ASSERT_EQ (mkfifo (settings.getFullPathName().toRawUTF8(), 0600), 0);
        else if (juce::String (kind) == "zero")
            ASSERT_EQ (symlink ("/dev/zero", settings.getFullPathName().toRawUTF8()), 0);
        else
            ASSERT_TRUE (settings.replaceWithText (cut));

        EXPECT_TRUE (startAndQuit (home));

        struct stat kept {};
        ASSERT_EQ (lstat (bad.getFullPathName().toRawUTF8(), &kept), 0);
        if (juce::String (kind) == "fifo")
            EXPECT_TRUE (S_ISFIFO (kept.st_mode));
        else if (juce::String (kind) == "zero")
            EXPECT_TRUE (S_ISLNK (kept.st_mode));
        else
            EXPECT_EQ (bad.loadFileAsString(), cut);

        EXPECT_TRUE (folder.getChildFile ("Tolvane.log").loadFileAsString().contains ("ApplicationSetting.bad.xml"));
        auto written = XmlText::parseFile (settings, (juce::int64) 16 << 20);
        ASSERT_NE (written, nullptr);
        EXPECT_NE (written->getChildByName ("Parameter"), nullptr);

        home.deleteRecursively();
    }
}

// Started in a folder whose name is no UTF-8 (Latin-1, a continuation byte after a dot that JUCE
// took for a separator, a lead byte at the end, an overlong zero), the program starts, writes its
// log and quits cleanly: it reads its working folder as it looks for fonts.
TEST (Program, StartsInAWorkingFolderWhoseNameIsNoUtf8)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    const auto home = juce::File::createTempFile ("home");
    const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("ApplicationSetting.xml")
        .replaceWithText ("<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>");

    for (const std::string name : { "x.\xaf", "M\xfcsik", "Chansons \xe0", "\xc0\x80 zero" })
    {
        SCOPED_TRACE (juce::String::toHexString (name.data(), (int) name.size()));
        const auto working = home.getFullPathName().toStdString() + "/" + name;
        ASSERT_EQ (mkdir (working.c_str(), 0700), 0);
        EXPECT_TRUE (startAndQuit (home, working));
    }

    home.deleteRecursively();
}
