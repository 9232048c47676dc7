// Two instances of the plug-in in one host, both editors open: the host deletes one instance
// (hiding and closing its editor first, as hosts do) and the other's editor lives on. Both
// instances share one copy of the framework in the bundle, with its default look-and-feel, mouse
// cursors, timers and listeners; the editor left must still repaint and take the person's clicks.

#include "EditorOnScreen.h"
#include "PluginHost.h"
#include "ScreenUser.h"
#include "StateChunks.h"

#include "support/TestWindow.h"

#include <gtest/gtest.h>

namespace
{
// The host's window for an editor at a place on the screen, in front of other programs' windows.
std::unique_ptr<juce::AudioProcessorEditor> showEditorAt (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (topLeft);
    editor->setAlwaysOnTop (true);
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestWindow::pump (600);
    return editor;
}

bool songOfInstanceHasNote (juce::AudioPluginInstance& plugin, int step, int noteNo)
{
    auto song = juce::parseXML (songOfChunk (componentStateOf (plugin)));
    if (song == nullptr)
        return false;

    for (auto* pattern : song->getChildByName ("Patterns")->getChildIterator())
        for (auto* track : pattern->getChildIterator())
            if (auto* notes = track->getChildByName ("Notes"))
                for (auto* note : notes->getChildIterator())
                    if (note->getIntAttribute ("Index") == step && note->getIntAttribute ("NoteNo") == noteNo)
                        return true;
    return false;
}
}

TEST (TwoPluginInstances, DeletingOneLeavesTheOthersEditorPaintingAndTakingClicks)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    // Which editor the host opened last: each editor makes its instance's look the default.
    for (const bool goneOpenedLast : { true, false })
    {
        SCOPED_TRACE (goneOpenedLast ? "the deleted instance's editor opened last" : "it opened first");

        auto gone = loadPlugin();
        auto kept = loadPlugin();
        ASSERT_NE (gone, nullptr);
        ASSERT_NE (kept, nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> goneEditor, keptEditor;
        if (goneOpenedLast)
        {
            keptEditor = showEditorAt (*kept, { 1000, 440 });
            goneEditor = showEditorAt (*gone, { 40, 40 });
        }
        else
        {
            goneEditor = showEditorAt (*gone, { 40, 40 });
            keptEditor = showEditorAt (*kept, { 1000, 440 });
        }
        ASSERT_NE (goneEditor, nullptr);
        ASSERT_NE (keptEditor, nullptr);

        // The person draws in both rolls first (Ctrl+click with the Select tool writes a note),
        // so both editors have made their tools' mouse cursors and run their timers.
        person.click (cellOnScreen (*goneEditor, 1, 38), true);
        person.click (cellOnScreen (*keptEditor, 1, 38), true);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return songOfInstanceHasNote (*gone, 1, 38); }));
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return songOfInstanceHasNote (*kept, 1, 38); }));

        // The host hides the editor, later the person deletes the instance: the window goes,
        // then the plug-in.
        goneEditor->setVisible (false);
        TestWindow::pump (200);
        goneEditor->removeFromDesktop();
        goneEditor.reset();
        TestWindow::pump (100);
        gone.reset();
        TestWindow::pump (300);

        // The editor left takes a click and shows its result.
        const auto area = keptEditor->getScreenBounds();
        person.moveTo (area.getBottomRight() + juce::Point<int> (-5, -5));
        TestWindow::pump (200);
        const auto before = person.grab (area);

        const auto cell = cellOnScreen (*keptEditor, 4, 37);
        person.click (cell, true);
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return songOfInstanceHasNote (*kept, 4, 37); }))
            << "the editor left did not take the click";

        person.moveTo (area.getBottomRight() + juce::Point<int> (-5, -5));
        const auto cellArea = juce::Rectangle<int> (cell.x - 3, cell.y - 3, 7, 7) - area.getPosition();
        EXPECT_TRUE (TestWindow::pumpUntil ([&]
        {
            return differingPixels (before.getClippedImage (cellArea), person.grab (area).getClippedImage (cellArea), cellArea.withZeroOrigin()) > 0;
        })) << "the editor left did not paint the note";

        keptEditor->removeFromDesktop();
        keptEditor.reset();
        kept.reset();
        TestWindow::pump (100);
    }
}
