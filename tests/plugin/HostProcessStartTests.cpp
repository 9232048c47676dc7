// A guest starts no process in its host's process: a fork copies the host's whole address space
// and stalls its other threads, the audio thread among them, for as long as the copy takes (in a
// host holding a gigabyte, hundreds of milliseconds). Loading the bundle, creating an instance and
// opening its editor, as a host does, start none, also on a desktop that announces its work area;
// nor does the person's Import in the editor, whose chooser is a window of the plug-in's own.

#include "PluginHost.h"
#include "ScreenUser.h"

#include "core/TrevantDocument.h"
#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "support/ProcessStartCounter.h"
#include "support/TestWindow.h"
#include "ui/TrevantMainComponent.h"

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

// The host's window for the editor, shown, refreshed once and past its update check (at least
// 100 ms after it was made); null when it did not show.
std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& plugin)
{
    auto editor = openHostEditor (plugin);
    if (editor == nullptr || ! TestWindow::pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }))
        return nullptr;

    TestWindow::pump (500);
    return editor;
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
        auto editor = showEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (counter.count(), 0u) << "opening the editor: " << describeStarts (counter);

        editor.reset();
        TestWindow::pump (50);
    }

    plugin->releaseResources();
}

TEST (HostProcessStarts, NoneWhenThePersonImportsInTheEditor)
{
    if (! ScopedProcessStartCounter::isAvailable())
        GTEST_SKIP() << "process starts are not watched under the sanitizers";

    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    auto editor = showEditor (*plugin);
    ASSERT_NE (editor, nullptr);

    // Where the editor has its Import button: it lays itself out as this twin does.
    juce::Point<int> importButton;
    {
        TrevantDocument twin (true);
        TrevantMainComponent main (&twin);
        main.setSize (editor->getWidth(), editor->getHeight());
        auto& button = main.getUpperBar().getImportButton();
        importButton = editor->getScreenPosition() + main.getLocalPoint (&button, button.getLocalBounds().getCentre());
    }

    juce::Rectangle<int> chooser;
    {
        const ScopedProcessStartCounter counter;
        person.click (importButton);
        ASSERT_TRUE (TestWindow::pumpUntil ([&]
                                            {
                                                chooser = person.placeOfWindowTitled (MidiImportChooser::title);
                                                return ! chooser.isEmpty();
                                            }));
        TestWindow::pump (300);
        EXPECT_EQ (counter.count(), 0u) << "importing: " << describeStarts (counter);
    }

    const auto centre = editor->getScreenBounds().getCentre();
    EXPECT_LE (std::abs (chooser.getCentreX() - centre.x), 1) << chooser.toString() << " over the editor at " << editor->getScreenBounds().toString();
    EXPECT_LE (std::abs (chooser.getCentreY() - centre.y), 1) << chooser.toString() << " over the editor at " << editor->getScreenBounds().toString();

    // Escape cancels it, and it goes.
    person.typeKey ("Escape");
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.placeOfWindowTitled (MidiImportChooser::title).isEmpty(); }));

    editor.reset();
    TestWindow::pump (50);
}
