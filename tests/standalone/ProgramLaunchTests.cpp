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

    // The program's update check asks a closed port of this machine, not the network.
    folder.createDirectory();
    folder.getChildFile ("ApplicationSetting.xml")
        .replaceWithText ("<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>");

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

    auto settings = XmlText::parseFile (folder.getChildFile ("ApplicationSetting.xml"));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "Tolvane");
    EXPECT_EQ (settings->getStringAttribute ("xmlver"), "2");
    EXPECT_NE (settings->getChildByName ("Parameter"), nullptr);
    ASSERT_NE (settings->getChildByName ("UpdateCheck"), nullptr);   // kept when the file is written again
    EXPECT_EQ (settings->getChildByName ("UpdateCheck")->getStringAttribute ("endpoint"), "http://127.0.0.1:9/updates.xml");

    home.deleteRecursively();
}
