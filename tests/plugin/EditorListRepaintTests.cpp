// A list of the plug-in's editor closed by a pick, in a host: what it covered shows again at once,
// with nothing more done. The host's run loop drives the editor's display connection, through the
// descriptors JUCE's VST3 wrapper hands it; the mouse goes through the X server and the picture is
// read back from it. Without a window manager and with one.

#include "PluginHost.h"
#include "ScreenUser.h"

#include "core/TrevantDocument.h"
#include "core/platform/XEventWake.h"
#include "editors/PatternUpperBar.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/TestWindow.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
// Where the pattern length box lies on the screen in an editor showing a new song: the editor in
// the bundle lays itself out with the same code as this twin.
juce::Rectangle<int> lengthBoxOnScreen (juce::AudioProcessorEditor& editor)
{
    TrevantDocument twin (true);
    TrevantMainComponent main (&twin);
    main.setSize (editor.getWidth(), editor.getHeight());
    main.handleUpdateNowIfNeeded();
    main.resized();

    auto& box = main.getPatternUpperBar().getLengthCombo();
    return main.getLocalArea (&box, box.getLocalBounds()) + editor.getScreenPosition();
}

// The area where two pictures of one screen area differ, below a line (screen coordinates).
juce::Rectangle<int> changedBelow (const juce::Image& before, const juce::Image& after, juce::Point<int> origin, int top)
{
    juce::Rectangle<int> changed;
    for (int y = juce::jmax (0, top - origin.y); y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });
    return changed + origin;
}
}

TEST (PluginEditorList, APickLeavesNothingOfTheListBehind)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;
    // The host's own window (this program's framework) takes the server's events as they come,
    // as a host does: where the window manager put it, for one.
    const XEventWake hostEvents;

    for (const bool withWindowManager : { false, true })
    {
        SCOPED_TRACE (withWindowManager ? "with a window manager" : "without a window manager");
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (withWindowManager)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess>();
            ASSERT_TRUE (windowManager->isManaging());
        }

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40, 60);
        editor->addToDesktop (0);
        editor->setVisible (true);
        TestWindow::pump (800);
        // The window where the window manager put it.
        TestWindow::pumpUntil ([&] { return ! withWindowManager || editor->getScreenPosition() != juce::Point<int> (40, 60); });
        TestWindow::pump (200);

        const auto area = editor->getScreenBounds();
        const auto box = lengthBoxOnScreen (*editor);

        // The lengths listed: 4, 8, 16, 32 and 64 beats, 8 chosen.
        for (const int row : { 2, 1, 2 })
        {
            SCOPED_TRACE (row);
            const auto before = person.grab (area);

            person.click ({ box.getRight() - box.getHeight() / 2, box.getCentreY() });
            juce::Rectangle<int> list;
            TestWindow::pumpUntil ([&]
            {
                list = changedBelow (before, person.grab (area), area.getPosition(), box.getBottom() + 1);
                return ! list.isEmpty();
            });
            ASSERT_FALSE (list.isEmpty()) << "no list opened below " << box.toString() << " in " << area.toString();
            // Drawn whole, and ready for a click (popup menus ignore a release right after they open).
            TestWindow::pump (400);
            list = changedBelow (before, person.grab (area), area.getPosition(), box.getBottom() + 1);

            const juce::Point<int> pick { list.getCentreX(), list.getY() + list.getHeight() * (2 * row + 1) / 10 };
            person.click (pick);

            // What the screen shows a moment later with nothing done, against what it shows once a
            // key that does nothing (Shift) has been pressed, which brings any waiting picture.
            TestWindow::pump (1500);
            const auto shown = person.grab (list);
            person.typeKey ("Shift_L");
            TestWindow::pump (400);
            const auto settled = person.grab (list);

            EXPECT_EQ (differingPixels (shown, settled, list.withZeroOrigin()), 0)
                << "the list stayed on the screen until the mouse moved";
        }

        editor->setVisible (false);
        editor->removeFromDesktop();
        editor.reset();
        plugin.reset();
        TestWindow::pump (200);
    }
}
