// The dialogs of the plug-in's editor belong to the host's window around the editor, as a window
// manager reads it from the X server (WM_TRANSIENT_FOR): it keeps them above that window. Opened
// by a person at the X server, with and without a window manager that frames the windows.

#include "EditorOnScreen.h"
#include "PluginHost.h"
#include "ScreenUser.h"
#include "StateChunks.h"

#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/TestWindow.h"
#include "ui/MidiImportOptionView.h"
#include "ui/import/SmfBuilder.h"

#include <gtest/gtest.h>

TEST (PluginEditorDialogs, BelongToTheHostsWindow)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    for (const bool framed : { false, true })
    {
        SCOPED_TRACE (framed ? "with a window manager" : "no window manager");
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (framed)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess>();
            ASSERT_TRUE (windowManager->isManaging());
        }

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto editor = openHostEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        TestWindow::pump (500);

        EditorTwin twin (*editor);
        auto& bar = twin.getMain().getUpperBar();
        const std::pair<juce::Component*, const char*> dialogs[] = {
            { &bar.getImportButton(), MidiImportChooser::title },
            { &bar.getInformationButton(), "Information" },
        };

        for (const auto& dialogOf : dialogs)
        {
            auto* const button = dialogOf.first;
            const juce::String title (dialogOf.second);
            SCOPED_TRACE (title);
            person.click (twin.centreOf (*button));
            void* dialog = nullptr;
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return (dialog = person.windowTitled (title)) != nullptr; }));

            void* const hostWindow = editor->getPeer()->getNativeHandle();
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.ownerOf (dialog) == hostWindow; }, 3000))
                << "it names " << juce::String::toHexString ((juce::pointer_sized_int) person.ownerOf (dialog))
                << ", the host's window is " << juce::String::toHexString ((juce::pointer_sized_int) hostWindow);

            person.typeKey ("Escape");
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.windowTitled (title) == nullptr; }));
        }

        editor.reset();
        TestWindow::pump (50);
    }
}

// The import options in the plug-in's editor: a channel typed in its field and "Import" clicked
// with the mouse, which takes no keys from the field; the tracks come in on the channel the field
// shows. The file is picked in the chooser with the keys, as a person does.
TEST (PluginEditorDialogs, TheImportOptionsImportOnTheChannelTypedInTheirField)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    // The chooser opens on the working folder, which holds one MIDI file of two tracks.
    const auto folder = juce::File::createTempFile ("import-options");
    ASSERT_TRUE (folder.createDirectory());
    SmfBuilder::write (folder.getChildFile ("two.mid"), SmfBuilder::file (1, 96, {
        { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
        { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
    }));
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());

    // Where the dialog's controls lie: it lays itself out with the same code.
    TrevantDocument twinDocument { true };
    MidiImportOptionView twin (&twinDocument);
    const auto centreIn = [&twin] (juce::Rectangle<int> dialog, juce::Component& c)
    {
        return dialog.getPosition() + twin.getLocalArea (&c, c.getLocalBounds()).getCentre();
    };

    for (const bool framed : { false, true })
    {
        SCOPED_TRACE (framed ? "with a window manager" : "no window manager");
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (framed)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess> (false, true);
            ASSERT_TRUE (windowManager->isManaging());
        }

        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto editor = openHostEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        TestWindow::pump (500);
        EditorTwin main (*editor);

        person.click (main.centreOf (main.getMain().getUpperBar().getImportButton()));
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.windowTitled (MidiImportChooser::title) != nullptr; }));

        // Down picks the file once the list has read the folder; Return takes it.
        const juce::String optionsTitle ("MIDI file import option");
        ASSERT_TRUE (TestWindow::pumpUntil ([&]
                                            {
                                                person.typeKey ("Down");
                                                person.typeKey ("Return");
                                                TestWindow::pump (100);
                                                return person.windowTitled (optionsTitle) != nullptr;
                                            }))
            << "the options open";
        void* const options = person.windowTitled (optionsTitle);
        TestWindow::pump (500);
        const auto dialog = person.placeOf (options);

        person.click (centreIn (dialog, twin.fixedRadio));
        person.click (centreIn (dialog, twin.fixedChannelEditor.editor));
        person.controlKey (true);
        person.typeKey ("a");
        person.controlKey (false);
        person.shiftKey (true);
        person.typeKey ("c");
        person.shiftKey (false);
        person.typeKey ("h");
        person.shiftKey (true);
        person.typeKey ("numbersign");
        person.shiftKey (false);
        person.typeKey ("9");
        person.click (centreIn (dialog, twin.importButton));
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.windowTitled (optionsTitle) == nullptr; })) << "Import closes the options";

        // The song the host keeps: the new tracks on channel 9.
        juce::String song;
        EXPECT_TRUE (TestWindow::pumpUntil ([&]
                                            {
                                                song = songOfChunk (componentStateOf (*plugin));
                                                return song.contains ("midiOutChannel=\"9\"");
                                            }, 5000));
        int onNine = 0;
        for (int at = song.indexOf ("midiOutChannel=\"9\""); at >= 0; at = song.indexOf (at + 1, "midiOutChannel=\"9\""))
            ++onNine;
        EXPECT_EQ (onNine, 2) << song;

        editor.reset();
        TestWindow::pump (50);
    }

    previousFolder.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}
