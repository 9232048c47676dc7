// Starts the built program as its own process, the way a user does.

#include "core/XmlText.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool waitFor (std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    }
    return condition();
}
}

TEST (Program, StartsWritesItsLogAndSavesItsSettingsOnQuit)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "runs under Xvfb";

    const auto home = juce::File::createTempFile ("home");
    home.createDirectory();
    const auto folder = home.getChildFile (".config/LUMR AUDIO/Tolvane");

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        execl (TOLVANE_APP_PATH, TOLVANE_APP_PATH, (char*) nullptr);
        _exit (127);
    }

    const auto log = folder.getChildFile ("Tolvane.log");
    EXPECT_TRUE (waitFor ([&] { return log.loadFileAsString().contains ("Welcome to Tolvane log"); }, 20000));

    // Give the window time to appear, then quit the way the desktop does.
    juce::Thread::sleep (500);
    kill (pid, SIGINT);
    int status = 0;
    ASSERT_TRUE (waitFor ([&] { return waitpid (pid, &status, WNOHANG) == pid; }, 20000));
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);

    auto settings = XmlText::parseFile (folder.getChildFile ("ApplicationSetting.xml"), (juce::int64) 16 << 20);
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "Tolvane");
    EXPECT_EQ (settings->getStringAttribute ("xmlver"), "2");
    EXPECT_NE (settings->getChildByName ("Parameter"), nullptr);

    home.deleteRecursively();
}
