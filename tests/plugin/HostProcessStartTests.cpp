// A guest starts no process in its host's process: a fork copies the host's whole address space
// and stalls its other threads, the audio thread among them, for as long as the copy takes (in a
// host holding a gigabyte, hundreds of milliseconds). Loading the bundle, creating an instance and
// opening its editor, as a host does, start none, also on a desktop that announces its work area.

#include "PluginHost.h"
#include "ScreenUser.h"

#include "support/ProcessStartCounter.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
juce::String describeStarts (const ScopedProcessStartCounter& counter)
{
    juce::StringArray callers;
    for (const auto& caller : counter.callers())
        callers.add (caller);
    return juce::String ((int) counter.count()) + " started, by " + callers.joinIntoString (", ");
}
}

TEST (HostProcessStarts, NoneAtLoadInstanceCreationOrEditorOpening)
{
    if (! ScopedProcessStartCounter::isAvailable())
        GTEST_SKIP() << "process starts are not watched under the sanitizers";

    // A desktop's screen, as a window manager describes it: the framework then also asks for its
    // scale factor.
    ScreenUser screen;
    ASSERT_TRUE (screen.ok()) << "needs an X server";
    screen.announceWorkArea ({ 0, 0, 1920, 1080 });
    struct Withdrawn
    {
        ScreenUser& screen;
        ~Withdrawn() { screen.withdrawWorkArea(); }
    } withdrawn { screen };

    // The host's own framework asks the desktop its questions first, so that only the plug-in's
    // are counted.
    auto& desktop = juce::Desktop::getInstance();
    desktop.getDisplays();
    desktop.isDarkModeActive();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    {
        const ScopedProcessStartCounter counter;
        format.findAllTypesForFile (descriptions, PluginHost::getBundle().getFullPathName());
        ASSERT_EQ (descriptions.size(), 1);
        EXPECT_EQ (counter.count(), 0u) << "loading the bundle: " << describeStarts (counter);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    {
        const ScopedProcessStartCounter counter;
        juce::String error;
        plugin = format.createInstanceFromDescription (*descriptions[0], PluginHost::rate, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (PluginHost::rate, 512);
        EXPECT_EQ (counter.count(), 0u) << "creating an instance: " << describeStarts (counter);
    }

    {
        const ScopedProcessStartCounter counter;
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        // Its first refresh and its update check, at least 100 ms after it was made.
        TestWindow::pump (500);
        EXPECT_EQ (counter.count(), 0u) << "opening the editor: " << describeStarts (counter);

        editor.reset();
        TestWindow::pump (50);
    }

    plugin->releaseResources();
}
