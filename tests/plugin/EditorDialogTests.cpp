// The dialogs of the plug-in's editor belong to the host's window around the editor, as a window
// manager reads it from the X server (WM_TRANSIENT_FOR): it keeps them above that window. Opened
// by a person at the X server, with and without a window manager that frames the windows.

#include "EditorOnScreen.h"
#include "PluginHost.h"
#include "ScreenUser.h"

#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/TestWindow.h"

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
