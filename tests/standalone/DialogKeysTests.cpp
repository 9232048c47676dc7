// While a dialog is open, the keys that reach the window it belongs to go to the dialog, as in any
// desktop program: a click on the main window's title bar makes the window manager give the keys
// to the main window (the dialog stays above it), and the dialog takes them back at once, with
// the focus where it was inside it. The window manager gives the focus as openbox does; mouse and
// keys go through the X server (XTEST), as a person's do.

#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/CommonBar.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::Point<int> centreOnScreen (juce::Component& c) { return c.getScreenBounds().getCentre(); }

struct KeyDialog
{
    const char* name;
    // Opens it as a person does; the dialog's window, or null when it did not open.
    std::function<juce::Component* (ScreenUser&, ProgramSession&)> open;
    // Whether the keys start in a text field of it (typed text shows there).
    bool typesText;
};

juce::Component* openedFileChooserBox()
{
    juce::Component* found = nullptr;
    TestWindow::pumpUntil ([&]
                           {
                               if (auto* browser = TestWindow::findOnDesktop<juce::FileBrowserComponent> (0))
                                   found = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
                               return found != nullptr;
                           });
    return found;
}

const KeyDialog keyDialogs[] = {
    { "Information", [] (ScreenUser& person, ProgramSession& s) -> juce::Component*
      {
          person.click (centreOnScreen (s.mainComponent().getUpperBar().getInformationButton()));
          return ProgramSession::findDialog ("Information");
      }, true },
    { "File", [] (ScreenUser& person, ProgramSession& s) -> juce::Component*
      {
          person.click (centreOnScreen (s.mainComponent().getUpperBar().getOpenSaveButton()));
          return ProgramSession::findDialog ("File");
      }, true },
    { "Import MIDI file", [] (ScreenUser& person, ProgramSession& s) -> juce::Component*
      {
          person.click (centreOnScreen (s.mainComponent().getUpperBar().getImportButton()));
          return openedFileChooserBox();
      }, false },
    { "Setting", [] (ScreenUser& person, ProgramSession& s) -> juce::Component*
      {
          person.click (centreOnScreen (s.mainComponent().getCommonBar().getConfigButton()));
          return ProgramSession::findDialog ("Setting");
      }, false },
    { "the question of New", [] (ScreenUser& person, ProgramSession& s) -> juce::Component*
      {
          s.document().markChanged();
          person.click (centreOnScreen (s.mainComponent().getUpperBar().getNewButton()));
          return ProgramSession::findAlert();
      }, false },
};

}

TEST (DialogKeys, AClickOnTheOwnersTitleBarLeavesTheKeysWithTheDialog)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    FramingWindowManagerProcess windowManager (false, true);
    ASSERT_TRUE (windowManager.isManaging());

    userDataFolder().createDirectory();
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    void* const mainWindow = window.getPeer()->getNativeHandle();
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); }));
    auto* frame = person.topLevelOf (mainWindow);
    ASSERT_NE (frame, mainWindow) << "the window manager framed the window";
    TestWindow::pump (300);

    for (const auto& c : keyDialogs)
    {
        SCOPED_TRACE (c.name);
        // The window manager frames and shows the dialog after the program has asked for the
        // keys, as openbox and fluxbox do: the program goes on while they frame it.
        windowManager.pause();
        auto* opened = c.open (person, session);
        TestWindow::pump (200);
        windowManager.resume();
        ASSERT_NE (opened, nullptr) << "it opens";
        const juce::Component::SafePointer<juce::Component> dialog (opened);
        void* const dialogWindow = dialog->getPeer()->getNativeHandle();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (dialogWindow) && dialog->hasKeyboardFocus (true); }))
            << "the dialog has the keys as it opens";
        TestWindow::pump (300);
        const juce::Component::SafePointer<juce::Component> keysInside (juce::Component::getCurrentlyFocusedComponent());
        auto* field = dynamic_cast<juce::TextEditor*> (keysInside.getComponent());
        ASSERT_EQ (field != nullptr, c.typesText);

        // A click on the main window's title bar, left of the dialog: the window manager raises
        // the window and gives it the keys.
        person.watchFocusOf (mainWindow);
        const auto titleBar = person.placeOf (frame);
        person.click ({ titleBar.getX() + 60, titleBar.getY() + FramingWindowManagerProcess::frameTop / 2 });
        ASSERT_TRUE (person.waitForFocusIn (mainWindow, TestWindow::patientMs)) << "the window manager gave the window the keys";
        ASSERT_NE (dialog, nullptr) << "the dialog stays open";
        EXPECT_TRUE (person.isAbove (person.topLevelOf (dialogWindow), frame)) << "the dialog stays above the window";

        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (dialogWindow) && keysInside != nullptr
                                                         && keysInside->hasKeyboardFocus (false); }))
            << "the keys are on 0x" << juce::String::toHexString ((juce::pointer_sized_int) person.focusedWindow())
            << ", not where they were in the dialog (0x" << juce::String::toHexString ((juce::pointer_sized_int) dialogWindow) << ")";

        if (field != nullptr)
        {
            person.typeKey ("c");
            person.typeKey ("d");
            person.typeKey ("space");
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return keysInside != nullptr && field->getText().endsWith ("cd "); }))
                << "the field holds \"" << field->getText() << "\"";
            EXPECT_EQ (session.document().playing.load(), 0) << "Space reached the transport";
        }

        session.closeEveryDialog();
        if (! person.hasFocusIn (mainWindow))
        {
            window.toFront (true);
            TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); });
        }
    }

    session.end();
    userDataFolder().deleteRecursively();
}
