// While a dialog is open, the keys that reach the window it belongs to go to the dialog, as in any
// desktop program: a click on the main window's title bar makes the window manager give the keys
// to the main window (the dialog stays above it), and the dialog takes them back at once, with
// the focus where it was inside it. The window manager gives the focus as openbox does; mouse and
// keys go through the X server (XTEST), as a person's do.

#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FolderMenuSteps.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"
#include "ui/DirectoryView.h"
#include "ui/DesktopHelpers.h"
#include "ui/MidiImportOptionView.h"
#include "ui/import/SmfBuilder.h"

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

// What a channel field of the import options shows is what the dialog goes on with, whatever
// closes it: a click on "Import" or "Cancel" takes no keys from the field, Return does not either.
// The next time the dialog opens it shows the channel again. A person clicks and types at the X
// server, with and without a window manager.
TEST (DialogKeys, AChannelTypedInTheImportOptionsIsWhatTheDialogGoesOnWithWhateverClosesIt)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    const auto midi = juce::File::createTempFile (".mid");
    SmfBuilder::write (midi, SmfBuilder::file (1, 96, {
        { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
        { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
    }));

    enum class Closing { importClicked, cancelClicked, returnPressed };
    const struct
    {
        const char* name;
        bool sequential;   // the field right of "Sequential channel from :", else of "Fixed channel :"
        const char* typed;   // in place of the field's number
        int channel;
        Closing closing;
    } cases[] = {
        { "a fixed channel, Import clicked", false, "9", 9, Closing::importClicked },
        { "a fixed channel, Cancel clicked", false, "11", 11, Closing::cancelClicked },
        { "a fixed channel, Return", false, "7", 7, Closing::returnPressed },
        { "a first channel, Import clicked", true, "3", 3, Closing::importClicked },
    };

    for (const bool withWindowManager : { false, true })
    {
        SCOPED_TRACE (withWindowManager ? "with a window manager" : "without a window manager");
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (withWindowManager)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess> (false, true);
            ASSERT_TRUE (windowManager->isManaging());
        }

        ProgramSession session (FakeMidiSystem::create());
        auto& document = session.document();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }));
        TestWindow::pump (300);
        int shownFixed = document.fixedChannelOnImport, shownStart = document.startChannelOnImport;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto tracksBefore = document.getCurrentPattern()->getTracks().size();
            ASSERT_TRUE (session.dropFiles ({ midi.getFullPathName() }));
            auto* dialog = ProgramSession::findDialog ("MIDI file import option", TestWindow::patientMs);
            ASSERT_NE (dialog, nullptr);
            const juce::Component::SafePointer<juce::Component> safe (dialog);
            auto* view = dynamic_cast<MidiImportOptionView*> (dialog->getContentComponent());
            ASSERT_NE (view, nullptr);
            ASSERT_TRUE (TestWindow::pumpUntil ([&]
                                                {
                                                    return safe != nullptr && view->importButton.hasKeyboardFocus (false)
                                                        && person.hasFocusIn (dialog->getPeer()->getNativeHandle())
                                                        && person.placeOf (dialog->getPeer()->getNativeHandle()) == dialog->getScreenBounds();
                                                }))
                << "the dialog shows with the keys";

            // It shows what the last closing left.
            EXPECT_EQ (view->fixedChannelEditor.editor.getText(), "Ch#" + juce::String (shownFixed));
            EXPECT_EQ (view->startChannelEditor.editor.getText(), "Ch#" + juce::String (shownStart));

            auto& radio = c.sequential ? view->sequentialRadio : view->fixedRadio;
            auto& field = c.sequential ? view->startChannelEditor.editor : view->fixedChannelEditor.editor;
            person.click (centreOnScreen (radio));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return radio.getToggleState(); }));
            person.click (centreOnScreen (field));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return field.hasKeyboardFocus (false); }));
            person.typeKey ("End");
            for (int i = field.getText().length(); i > 3; --i)   // the number after "Ch#"
                person.typeKey ("BackSpace");
            for (auto* digit = c.typed; *digit != 0; ++digit)
                person.typeKey (juce::String::charToString ((juce::juce_wchar) *digit).toRawUTF8());
            const auto shown = "Ch#" + juce::String (c.channel);
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return field.getText() == shown; })) << "the field reads " << field.getText();

            if (c.closing == Closing::returnPressed)
                person.typeKey ("Return");
            else
                person.click (centreOnScreen (c.closing == Closing::importClicked ? view->importButton : view->cancelButton));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return safe == nullptr; })) << "the dialog closes";

            (c.sequential ? shownStart : shownFixed) = c.channel;
            EXPECT_EQ (document.fixedChannelOnImport, shownFixed);
            EXPECT_EQ (document.startChannelOnImport, shownStart);

            const auto& tracks = document.getCurrentPattern()->getTracks();
            if (c.closing == Closing::cancelClicked)
            {
                EXPECT_EQ (tracks.size(), tracksBefore) << "Cancel imports nothing";
                continue;
            }

            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return tracks.size() == tracksBefore + 2; })) << tracks.size() << " tracks";
            EXPECT_EQ (tracks[tracksBefore]->getMidiOutChannel(), c.channel);
            EXPECT_EQ (tracks[tracksBefore + 1]->getMidiOutChannel(), c.sequential ? c.channel + 1 : c.channel);
        }

        session.closeEveryDialog();
        session.end();
    }

    midi.deleteFile();
}

// A question over the File dialog ("Add directory") blocks it and the main window. A click on the
// main window, on its title bar or its body, brings the question back above both, and the keys
// back into its field with the text and the caret as the person left them; the next key goes
// where the caret was. With and without a window manager that focuses on a click, as openbox does.
TEST (DialogKeys, AQuestionOverTheFileDialogStaysAboveAndKeepsItsTextThroughAClickOnTheMainWindow)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    const struct
    {
        const char* name;
        bool withWindowManager;
        bool onTitleBar;
    } cases[] = {
        { "no window manager, a click on the body", false, false },
        { "a window manager, a click on the title bar", true, true },
        { "a window manager, a click on the body", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (c.withWindowManager)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess> (false, true);
            ASSERT_TRUE (windowManager->isManaging());
        }

        userDataFolder().createDirectory();
        ProgramSession session (FakeMidiSystem::create());
        void* const mainWindow = session.window().getPeer()->getNativeHandle();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); }));
        TestWindow::pump (300);

        auto* fileDialog = FolderMenuSteps::openFileDialog (person, session);
        ASSERT_NE (fileDialog, nullptr);
        void* const fileWindow = fileDialog->getPeer()->getNativeHandle();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (fileWindow)
                                                         && person.placeOf (fileWindow) == fileDialog->getScreenBounds(); }));
        TestWindow::pump (300);

        // "User Data", right-clicked in the folder tree; "Add directory" in its menu.
        auto* userData = session.document().getFileChooser()->getDirectoryView().getTree().getRootItem()->getSubItem (0);
        ASSERT_NE (userData, nullptr);
        auto* question = FolderMenuSteps::ask (person, *userData, "Add directory", "Add directory");
        ASSERT_NE (question, nullptr);
        const juce::Component::SafePointer<juce::Component> safe (question);
        auto* field = question->getTextEditor ("Directory name");
        ASSERT_NE (field, nullptr);
        void* const questionWindow = question->getPeer()->getNativeHandle();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return safe != nullptr && person.hasFocusIn (questionWindow) && field->hasKeyboardFocus (false); }))
            << "the question opens with the keys in its field";

        // The name offered is replaced by what is typed; the caret goes back one letter.
        for (auto* key : { "a", "b", "c", "Left" })
            person.typeKey (key);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return safe != nullptr && field->getText() == "abc" && field->getCaretPosition() == 2; }))
            << "the field reads \"" << field->getText() << "\"";

        // Clear of the dialogs: left on the title bar, or low left in the body.
        const auto mainArea = person.placeOf (person.topLevelOf (mainWindow));
        const juce::Point<int> clicked = c.onTitleBar ? juce::Point<int> { mainArea.getX() + 60, mainArea.getY() + FramingWindowManagerProcess::frameTop / 2 }
                                                      : juce::Point<int> { mainArea.getX() + 20, mainArea.getBottom() - 20 };
        ASSERT_FALSE (fileDialog->getScreenBounds().contains (clicked) || question->getScreenBounds().contains (clicked));
        person.watchFocusOf (mainWindow);
        person.click (clicked);
        EXPECT_TRUE (person.waitForFocusIn (mainWindow, TestWindow::patientMs)) << "the main window got the keys a moment";

        const auto questionAbove = [&]
        {
            const auto top = person.topLevelOf (questionWindow);
            return person.isAbove (top, person.topLevelOf (fileWindow)) && person.isAbove (top, person.topLevelOf (mainWindow));
        };
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return safe != nullptr && questionAbove() && person.hasFocusIn (questionWindow)
                                                         && field->hasKeyboardFocus (false); }))
            << "the question is " << (questionAbove() ? "above" : "below") << " the File dialog, the keys on 0x"
            << juce::String::toHexString ((juce::pointer_sized_int) person.focusedWindow());
        TestWindow::pump (300);
        EXPECT_TRUE (questionAbove()) << "a while later";
        EXPECT_TRUE (person.isAbove (person.topLevelOf (fileWindow), person.topLevelOf (mainWindow))) << "the File dialog stays above the main window";

        ASSERT_NE (safe, nullptr);
        EXPECT_EQ (field->getText(), "abc");
        EXPECT_EQ (field->getCaretPosition(), 2);
        EXPECT_TRUE (field->getHighlightedRegion().isEmpty()) << "selected: " << field->getHighlightedText();
        person.typeKey ("d");
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return safe != nullptr && field->getText() == "abdc"; }))
            << "the field reads \"" << field->getText() << "\"";

        // Tab through "OK" and "Cancel" back to the field selects its text, as before.
        for (int i = 0; i < 3; ++i)
            person.typeKey ("Tab");
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return safe != nullptr && field->hasKeyboardFocus (false)
                                                         && field->getHighlightedText() == "abdc"; }))
            << "selected: \"" << field->getHighlightedText() << "\"";

        session.closeEveryDialog();
        session.end();
        userDataFolder().deleteRecursively();
    }
}
