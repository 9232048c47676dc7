/*
 * Tests the MIDI import options dialog, from the option view alone to the whole flow inside a main
 * component shown in a test window. The fixture writes a temporary MIDI file with two single-note
 * tracks. Each test opens the dialog through showMidiImportDialog, a file drop or the upper bar's
 * chooser, then drives it with clicks or with key presses sent to the dialog's peer. It pumps the
 * message loop until the dialog is gone and checks the current pattern's track count and the
 * document's options. Options changed in the dialog are written to the document straight away, so
 * a cancelled or closed dialog still leaves them changed.
 */
#include "../DesktopHelpers.h"
#include "SmfBuilder.h"

#include "core/TrevantDocument.h"
#include "editors/TrackPanel.h"
#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "ui/MidiImportOptionView.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

using namespace DesktopHelpers;

// Builds the view straight from a document whose options are set away from a plain default, so
// each control must have read its own field.
TEST (MidiImportOptions, TheViewShowsTheOptionsAndLeavesImportAndCancelARow)
{
    TrevantDocument document;
    document.ignoreTrackWithoutNoteOnImport = false;
    document.dissolveByChannelOnImport = true;
    // Assignment 1 stands for the sequential choice: the checks expect sequentialRadio on and
    // fixedRadio off. Elsewhere 0 goes with the fixed channel and 2 with the file's own channels.
    document.channelAssignmentOnImport = 1;
    document.startChannelOnImport = 15;
    document.fixedChannelOnImport = 3;

    MidiImportOptionView view (&document);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 300, 166));
    EXPECT_FALSE (view.ignoreToggle.getToggleState());
    EXPECT_TRUE (view.dissolveToggle.getToggleState());
    EXPECT_FALSE (view.fixedRadio.getToggleState());
    EXPECT_TRUE (view.sequentialRadio.getToggleState());
    // The channel fields show the number after a "Ch#" prefix, with no padding: 15 gives "Ch#15"
    // and 3 gives "Ch#3".
    EXPECT_EQ (view.startChannelEditor.editor.getText(), "Ch#15");
    EXPECT_EQ (view.fixedChannelEditor.editor.getText(), "Ch#3");
    EXPECT_EQ (view.fixedRadio.getRadioGroupId(), 128);
    EXPECT_EQ (&view.fileChannelRadio.getLookAndFeel(), &view.radioLookAndFeel);

    // The rows stack down a 4 px margin. The toggles are 20 px high at y 4 and 28, and the label
    // is at 52. The radios follow at 72, 93 and 114, 21 px apart, and the buttons sit at 138 with
    // height 24, so 138 + 24 + 4 gives the view's height of 166. The full width is 300 - 2 * 4 =
    // 292; the two buttons split it into 146 each, with Cancel at x 150. Each radio row is 170
    // wide, with its 70-wide field at x 174.
    EXPECT_EQ (view.ignoreToggle.getBounds(), juce::Rectangle<int> (4, 4, 292, 20));
    EXPECT_EQ (view.dissolveToggle.getBounds(), juce::Rectangle<int> (4, 28, 292, 20));
    EXPECT_EQ (view.assignmentLabel.getBounds(), juce::Rectangle<int> (4, 52, 292, 20));
    EXPECT_EQ (view.fixedRadio.getBounds(), juce::Rectangle<int> (4, 72, 170, 20));
    EXPECT_EQ (view.fixedChannelEditor.getBounds(), juce::Rectangle<int> (174, 72, 70, 20));
    EXPECT_EQ (view.sequentialRadio.getBounds(), juce::Rectangle<int> (4, 93, 170, 20));
    EXPECT_EQ (view.startChannelEditor.getBounds(), juce::Rectangle<int> (174, 93, 70, 20));
    EXPECT_EQ (view.fileChannelRadio.getBounds(), juce::Rectangle<int> (4, 114, 292, 20));
    EXPECT_EQ (view.importButton.getBounds(), juce::Rectangle<int> (4, 138, 146, 24));
    EXPECT_EQ (view.cancelButton.getBounds(), juce::Rectangle<int> (150, 138, 146, 24));

    // A value the settings file could hold but no radio button stands for turns none on.
    document.channelAssignmentOnImport = 7;
    // A second view of the same document is built so the out-of-range value is read at
    // construction.
    MidiImportOptionView other (&document);
    EXPECT_FALSE (other.fixedRadio.getToggleState() || other.sequentialRadio.getToggleState()
                  || other.fileChannelRadio.getToggleState());
}

namespace
{
// Each test gets a fresh document, a temporary MIDI file and a focused main component of 900 by
// 600 in a test window.
class ImportDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = juce::File::createTempFile ("dialog.mid");
        // Two tracks, each with one note on and its note off, on channels 2 and 5. The later
        // getMidiOutChannel checks rely on those channels.
        SmfBuilder::write (file, SmfBuilder::file (1, 96, {
            { SmfBuilder::on (0, 2, 60, 100), SmfBuilder::off (24, 2, 60) },
            { SmfBuilder::on (0, 5, 62, 100), SmfBuilder::off (24, 5, 62) },
        }));

        main = std::make_unique<TrevantMainComponent> (&document);
        // The update check is replaced by a lambda that returns false and leaves its arguments
        // alone, so the tests do not depend on the real check.
        main->updateCheck = [] (const juce::String&, const juce::String&, juce::String&) { return false; };
        main->setSize (900, 600);
        // The main component must be in a focused window before the modal dialog opens over it and
        // key presses can reach it.
        window = std::make_unique<TestWindow> (*main);
        window->focus (*main);
    }

    void TearDown() override
    {
        // Open dialogs are closed before the window and main component they were shown over are
        // destroyed. The temporary file is removed last.
        closeAll();
        window.reset();
        main.reset();
        file.deleteFile();
    }

    // Shows the dialog for the one file and looks for a window by its title; null means no dialog
    // appeared. It then waits until the dialog is showing and pumps a little longer so layout and
    // focus settle before a test measures or presses keys. The result is also null if the content
    // is not a MidiImportOptionView.
    MidiImportOptionView* open()
    {
        main->showMidiImportDialog ({ file });
        auto* dialog = findDialog ("MIDI file import option");
        if (dialog == nullptr)
            return nullptr;
        TestWindow::pumpUntil ([dialog] { return dialog->isShowing(); });
        TestWindow::pump (100);
        return dynamic_cast<MidiImportOptionView*> (dialog->getContentComponent());
    }

    // Used as a pumpUntil condition: true once no dialog with that title is found.
    static bool dialogGone() { return findDialog ("MIDI file import option", 0) == nullptr; }

    // A fresh document's current pattern has one track, as the tests that import nothing assert.
    // Each import adds the file's tracks after it.
    size_t numTracks() { return document.getCurrentPattern()->getTracks().size(); }

    TrevantDocument document;
    juce::File file;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};

TEST_F (ImportDialog, ImportClickedImportsWithTheOptionsSetInTheDialog)
{
    auto* view = open();
    ASSERT_NE (view, nullptr);
    auto* dialog = findDialog ("MIDI file import option");
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff1f1f1f));

    // The whole button row is on screen and clickable.
    EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->getLocalArea (view, view->importButton.getBounds())));
    EXPECT_GE (view->importButton.getHeight(), 24);

    // clickUntil keeps clicking until the predicate holds. The radio writes assignment 2 into the
    // document without waiting for Import.
    EXPECT_TRUE (clickUntil (view->fileChannelRadio, [this] { return document.channelAssignmentOnImport == 2; }));
    EXPECT_TRUE (clickUntil (view->dissolveToggle, [this] { return document.dissolveByChannelOnImport; }));

    // dialogLeftModalState and then dialogGone are waited for in that order, because the track
    // count is only final once the dialog has closed.
    ASSERT_TRUE (clickUntil (view->importButton, dialogLeftModalState ("MIDI file import option")));
    ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
    // The pattern had 1 track and the file adds 2, giving 3. With file channels chosen, they keep
    // channels 2 and 5 in file order.
    EXPECT_EQ (numTracks(), 3u);
    EXPECT_EQ (document.getCurrentPattern()->getTracks()[1]->getMidiOutChannel(), 2);
    EXPECT_EQ (document.getCurrentPattern()->getTracks()[2]->getMidiOutChannel(), 5);
}

TEST_F (ImportDialog, CancelAndEscapeKeepTheChangedOptionsAndImportNothing)
{
    auto* view = open();
    ASSERT_NE (view, nullptr);
    // The toggle's change reaches the document at once, before Cancel is pressed.
    EXPECT_TRUE (clickUntil (view->ignoreToggle, [this] { return ! document.ignoreTrackWithoutNoteOnImport; }));
    // The field's setValue call updates fixedChannelOnImport at once, as the next check shows.
    view->fixedChannelEditor.editor.setValue (9, true);
    EXPECT_EQ (document.fixedChannelOnImport, 9);

    ASSERT_TRUE (clickUntil (view->cancelButton, dialogLeftModalState ("MIDI file import option")));
    ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
    // Cancel imports nothing but keeps both changed options.
    EXPECT_EQ (numTracks(), 1u);
    EXPECT_FALSE (document.ignoreTrackWithoutNoteOnImport);
    EXPECT_EQ (document.fixedChannelOnImport, 9);

    ASSERT_NE (open(), nullptr);
    // Escape is sent through the dialog window's peer, as a real key would arrive.
    findDialog ("MIDI file import option")->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
    EXPECT_EQ (numTracks(), 1u);
    // Neither closing adds an undoable action, and the option changes themselves are not recorded
    // as undo steps either.
    EXPECT_FALSE (document.getActionManager().canUndo());
}

// "Import" is the default button, as in any desktop dialog: it has the keys when the dialog opens,
// so Return imports at once; a click on an option leaves the keys where they were; a channel typed
// in its field is taken by Return, which then imports too. Tab takes the keys through every control
// in reading order and back to "Import"; the picture shows an outline around the one that has them,
// and "Import" drawn unlike "Cancel" wherever the keys are. The keys go through the dialog's window.
TEST_F (ImportDialog, ReturnPressesTheDefaultButtonAndTabShowsWhereTheKeysAre)
{
    // Fixed channel 1 with dissolving off: each import through Return adds the file's two tracks,
    // and the last one gets the fixed channel.
    document.dissolveByChannelOnImport = false;
    document.channelAssignmentOnImport = 0;
    document.fixedChannelOnImport = 1;

    // The view's pixel at the middle of a control's left edge.
    const auto outline = [] (MidiImportOptionView& v, juce::Component& c)
    {
        const auto area = v.getLocalArea (&c, c.getLocalBounds());
        return TestWindow::snapshot (v).getPixelAt (area.getX(), area.getCentreY());
    };
    // Inside a button, clear of its text and of an outline.
    const auto fill = [] (MidiImportOptionView& v, juce::Button& b)
    {
        const auto area = v.getLocalArea (&b, b.getLocalBounds());
        return TestWindow::snapshot (v).getPixelAt (area.getX() + 6, area.getY() + 6);
    };
    // Brings the dialog's window to the front before each key so the peer delivers it to the
    // focused control, then lets the loop run.
    const auto press = [] (juce::DialogWindow& d, const juce::KeyPress& key)
    {
        focusWindowOf (d);
        d.getPeer()->handleKeyPress (key);
        TestWindow::pump (20);
    };

    // before runs once Import has the keys and before Return is pressed. tracksAfter counts from
    // the start of the test.
    const struct
    {
        const char* name;
        std::function<void (MidiImportOptionView&, juce::DialogWindow&)> before;
        size_t tracksAfter;
        int fixedChannel;
    } cases[] = {
        { "Return at once", [] (MidiImportOptionView&, juce::DialogWindow&) {}, 3u, 1 },
        { "an option clicked, then Return", [] (MidiImportOptionView& v, juce::DialogWindow&)
          {
              ASSERT_TRUE (clickUntil (v.dissolveToggle, [&v] { return v.dissolveToggle.getToggleState(); }));
          },
          5u, 1 },
        { "a channel typed in its field, then Return", [&press] (MidiImportOptionView& v, juce::DialogWindow& d)
          {
              // From Import, Tab goes to the ignore toggle, the dissolve toggle, the fixed radio,
              // then the fixed channel field, so four presses reach the field.
              for (int i = 0; i < 4; ++i)
                  press (d, juce::KeyPress (juce::KeyPress::tabKey));
              ASSERT_TRUE (v.fixedChannelEditor.editor.hasKeyboardFocus (false));
              // End puts the caret after "Ch#1", Backspace removes the 1 and '5' makes "Ch#5".
              press (d, juce::KeyPress (juce::KeyPress::endKey));
              press (d, juce::KeyPress (juce::KeyPress::backspaceKey));
              press (d, juce::KeyPress ('5', {}, '5'));
              ASSERT_EQ (v.fixedChannelEditor.editor.getText(), "Ch#5");
          },
          7u, 5 },
    };

    // The document is not reset between cases, so track counts build up: 1 + 2 = 3, then 5, then
    // 7.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* view = open();
        ASSERT_NE (view, nullptr);
        auto& dialog = *findDialog ("MIDI file import option");
        focusWindowOf (dialog);
        // Import has the keys as soon as the dialog opens, before any Tab.
        EXPECT_TRUE (TestWindow::pumpUntil ([view] { return view->importButton.hasKeyboardFocus (false); }));

        c.before (*view, dialog);
        press (dialog, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
        EXPECT_EQ (numTracks(), c.tracksAfter);
        EXPECT_EQ (document.fixedChannelOnImport, c.fixedChannel);
        // Assignment 0 gives imported tracks the fixed channel, so the last track's out channel
        // shows which channel Return took.
        EXPECT_EQ (document.getCurrentPattern()->getTracks().back()->getMidiOutChannel(), c.fixedChannel);
    }

    {
        SCOPED_TRACE ("Tab, then Escape");
        auto* view = open();
        ASSERT_NE (view, nullptr);
        auto& dialog = *findDialog ("MIDI file import option");
        focusWindowOf (dialog);
        EXPECT_TRUE (TestWindow::pumpUntil ([view] { return view->importButton.hasKeyboardFocus (false); }));
        // The outline colour expected on every stop, buttons included, is the view's TextEditor
        // focused-outline colour.
        const auto focusColour = view->findColour (juce::TextEditor::focusedOutlineColourId);

        const auto tracksBefore = numTracks();
        // The nine stops in reading order: seven controls, then Cancel, then Import again, which
        // closes the cycle.
        const std::vector<juce::Component*> stops = { &view->ignoreToggle, &view->dissolveToggle, &view->fixedRadio,
                                                      &view->fixedChannelEditor.editor, &view->sequentialRadio,
                                                      &view->startChannelEditor.editor, &view->fileChannelRadio,
                                                      &view->cancelButton, &view->importButton };
        juce::Component* before = &view->importButton;

        for (auto* stop : stops)
        {
            // Checked before each Tab: Import's fill differs from Cancel's wherever the keys
            // currently are.
            EXPECT_NE (fill (*view, view->importButton), fill (*view, view->cancelButton)) << "Import looks like Cancel";
            // A stop must not already look focused, or the check after Tab would pass by accident.
            EXPECT_NE (outline (*view, *stop), focusColour) << stop->getName() << " outlined before it has the keys";

            press (dialog, juce::KeyPress (juce::KeyPress::tabKey));
            EXPECT_TRUE (stop->hasKeyboardFocus (false)) << "after " << before->getName();
            EXPECT_EQ (outline (*view, *stop), focusColour) << stop->getName() << " not outlined";
            before = stop;
        }

        // Escape after a full cycle closes the dialog with no import.
        press (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
        EXPECT_EQ (numTracks(), tracksBefore);
    }
}

// Space presses the button or option that has the keys, as in any toolkit; in a channel field it
// is typed. The keys go through the dialog's window.
TEST_F (ImportDialog, SpacePressesTheButtonOrOptionThatHasTheKeys)
{
    // The cases below change these options, so the loop sets them again before each case.
    document.ignoreTrackWithoutNoteOnImport = true;
    document.dissolveByChannelOnImport = false;
    document.channelAssignmentOnImport = 0;

    const auto press = [] (juce::DialogWindow& d, const juce::KeyPress& key)
    {
        focusWindowOf (d);
        d.getPeer()->handleKeyPress (key);
        TestWindow::pump (20);
    };
    const juce::KeyPress space (juce::KeyPress::spaceKey, {}, ' ');

    const struct
    {
        const char* name;
        // Counted along the Tab order: 1 is the ignore toggle, 4 the fixed channel field, 5 the
        // sequential radio and 8 Cancel.
        int tabs;   // from "Import", where the keys are as the dialog opens
        std::function<bool (MidiImportOptionView&)> pressed;
        bool closes;
        size_t tracksAfter;
    } cases[] = {
        { "an option", 1, [this] (MidiImportOptionView& v) { return ! v.ignoreToggle.getToggleState() && ! document.ignoreTrackWithoutNoteOnImport; },
          false, 1u },
        { "a channel assignment", 5, [this] (MidiImportOptionView& v) { return v.sequentialRadio.getToggleState() && document.channelAssignmentOnImport == 1; },
          false, 1u },
        { "a channel field", 4, [] (MidiImportOptionView& v) { return v.fixedChannelEditor.editor.getText() == "Ch#1 "; }, false, 1u },
        { "Cancel", 8, [] (MidiImportOptionView&) { return dialogGone(); }, true, 1u },
        { "Import", 0, [] (MidiImportOptionView&) { return dialogGone(); }, true, 3u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        document.ignoreTrackWithoutNoteOnImport = true;
        document.channelAssignmentOnImport = 0;
        document.fixedChannelOnImport = 1;
        auto* view = open();
        ASSERT_NE (view, nullptr);
        auto& dialog = *findDialog ("MIDI file import option");
        // The SafePointer turns null when the dialog is deleted, so whether Space closed it can be
        // checked without touching a freed window.
        const juce::Component::SafePointer<juce::Component> safe (&dialog);
        focusWindowOf (dialog);
        ASSERT_TRUE (TestWindow::pumpUntil ([view] { return view->importButton.hasKeyboardFocus (false); }));

        for (int i = 0; i < c.tabs; ++i)
            press (dialog, juce::KeyPress (juce::KeyPress::tabKey));
        press (dialog, space);
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return c.pressed (*view); }, 5000)) << "Space did nothing";
        // Only Cancel and Import close the dialog.
        EXPECT_EQ (safe == nullptr, c.closes);
        EXPECT_EQ (numTracks(), c.tracksAfter);

        // A dialog left open is closed with Escape so the next case opens a new one. Escape must
        // not change the track count.
        if (safe != nullptr)
        {
            press (dialog, juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
        }
        EXPECT_EQ (numTracks(), c.tracksAfter);
    }
}

TEST_F (ImportDialog, DroppedFilesOpenTheDialogAndItClosesWithTheWindow)
{
    // Dropping the file on the main component opens the same dialog that open() shows.
    main->filesDropped ({ file.getFullPathName() }, 10, 10);
    ASSERT_NE (findDialog ("MIDI file import option"), nullptr);

    // Destroying the window and main component takes the dialog with them and imports nothing.
    window.reset();
    main.reset();
    TestWindow::pump (30);
    EXPECT_TRUE (dialogGone());
    EXPECT_EQ (numTracks(), 1u);
}

// The dialog goes with the window it belongs to (a plug-in's editor the host closes) while a
// channel typed in its field still has the keys: the channel is kept, as a clicked option is.
TEST_F (ImportDialog, AChannelTypedIsKeptWhenTheDialogGoesWithItsWindow)
{
    document.fixedChannelOnImport = 1;
    auto* view = open();
    ASSERT_NE (view, nullptr);
    auto& dialog = *findDialog ("MIDI file import option");
    focusWindowOf (dialog);
    ASSERT_TRUE (TestWindow::pumpUntil ([view] { return view->importButton.hasKeyboardFocus (false); }));

    // The same key sequence as the Return test: four Tabs reach the fixed channel field, then End,
    // Backspace and '6' turn "Ch#1" into "Ch#6".
    for (const auto& key : { juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress (juce::KeyPress::tabKey),
                             juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress (juce::KeyPress::tabKey),
                             juce::KeyPress (juce::KeyPress::endKey), juce::KeyPress (juce::KeyPress::backspaceKey),
                             juce::KeyPress ('6', {}, '6') })
    {
        dialog.getPeer()->handleKeyPress (key);
        TestWindow::pump (20);
    }
    ASSERT_TRUE (view->fixedChannelEditor.editor.hasKeyboardFocus (false));
    ASSERT_EQ (view->fixedChannelEditor.editor.getText(), "Ch#6");

    // The window is destroyed while the field still has the keys. The typed channel must still
    // reach the document.
    window.reset();
    main.reset();
    TestWindow::pump (30);
    EXPECT_TRUE (dialogGone());
    EXPECT_EQ (document.fixedChannelOnImport, 6);
    EXPECT_EQ (numTracks(), 1u);
}

// Depth-first search over the children for a TextButton whose text matches exactly. It returns the
// first match in child order, or null if none matches.
juce::Button* findChooserButton (juce::Component& c, const juce::String& text)
{
    for (auto* child : c.getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return b;
        if (auto* found = findChooserButton (*child, text))
            return found;
    }
    return nullptr;
}

// The upper bar's Import: a chooser of the program's own opens over the main window, and the files
// chosen there go to the options dialog; a cancelled choice opens nothing.
TEST_F (ImportDialog, TheImportButtonsChooserHandsTheChosenFilesToTheDialog)
{
    const auto chooserOpen = [] { return TestWindow::findOnDesktop<juce::FileBrowserComponent> (0) != nullptr; };
    auto& importButton = main->getUpperBar().getImportButton();

    // The cancelled choice runs first. The same Import button then reopens the chooser for the
    // chosen file.
    for (const bool chosen : { false, true })
    {
        SCOPED_TRACE (chosen ? "a file chosen" : "cancelled");
        ASSERT_TRUE (clickUntil (importButton, chooserOpen));
        auto* browser = TestWindow::findOnDesktop<juce::FileBrowserComponent>();
        auto* chooser = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
        ASSERT_NE (chooser, nullptr);
        EXPECT_EQ (chooser->getName(), MidiImportChooser::title);
        EXPECT_TRUE (chooser->isCurrentlyModal());
        // The chooser is centred on the main window.
        EXPECT_EQ (chooser->getScreenBounds().getCentre(), main->getScreenBounds().getCentre());

        auto* answer = findChooserButton (*chooser, chosen ? "Open" : "Cancel");
        ASSERT_NE (answer, nullptr);

        if (chosen)
        {
            // The file picked in the list, once the list has read the folder.
            browser->setRoot (file.getParentDirectory());
            // setFileName is retried on each pump because the list fills in only after the folder
            // has been read, and only then can the file be selected.
            ASSERT_TRUE (TestWindow::pumpUntil ([&]
                                                {
                                                    browser->setFileName (file.getFileName());
                                                    return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == file;
                                                }));
        }

        // Clicking the answer deletes the chooser, which the SafePointer detects.
        const juce::Component::SafePointer<juce::Component> safe (chooser);
        ASSERT_TRUE (clickUntil (*answer, [&safe] { return safe == nullptr; }));

        if (chosen)
        {
            auto* view = dynamic_cast<MidiImportOptionView*> (findDialog ("MIDI file import option")->getContentComponent());
            ASSERT_NE (view, nullptr);
            ASSERT_TRUE (clickUntil (view->importButton, dialogLeftModalState ("MIDI file import option")));
            ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
            EXPECT_EQ (numTracks(), 3u);
        }
        else
        {
            // Gives a dialog time to appear before checking that none did.
            TestWindow::pump (100);
            EXPECT_TRUE (dialogGone());
            EXPECT_EQ (numTracks(), 1u);
        }
    }
}

// The chooser opens with the keys in its list, as any file chooser does: a person picks the file
// with the arrows and takes it with Return.
TEST_F (ImportDialog, TheChoosersListHasTheKeysAndReturnTakesTheFile)
{
    // The temporary file's name is used for a folder whose only child is a copy of the test file,
    // so a single Down key can select it.
    const auto folder = juce::File::createTempFile ("import-keys");
    ASSERT_TRUE (folder.createDirectory());
    const auto only = folder.getChildFile ("only.mid");
    ASSERT_TRUE (file.copyFileTo (only));

    ASSERT_TRUE (clickUntil (main->getUpperBar().getImportButton(),
                             [] { return TestWindow::findOnDesktop<juce::FileBrowserComponent> (0) != nullptr; }));
    auto* browser = TestWindow::findOnDesktop<juce::FileBrowserComponent>();
    // The display component is cast to a Component so its keyboard focus can be checked; null
    // means the display is not a component.
    auto* list = dynamic_cast<juce::Component*> (browser->getDisplayComponent());
    ASSERT_NE (list, nullptr);
    const auto hasKeys = TestWindow::pumpUntil ([list] { return list->hasKeyboardFocus (true); });
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // On failure, the message names the component that has the keys and its dynamic type.
    EXPECT_TRUE (hasKeys) << "the keys are with "
                          << (focused != nullptr ? focused->getName() + " (" + typeid (*focused).name() + ")"
                                                 : juce::String ("nothing"));

    browser->setRoot (folder);
    ASSERT_TRUE (TestWindow::pumpUntil ([browser] { return browser->getDisplayComponent()->getNumSelectedFiles() == 0
                                                            && browser->getRoot().getChildFile ("only.mid").existsAsFile(); }));
    TestWindow::pump (200);   // the list reads the folder on a thread of its own

    auto* peer = browser->getPeer();
    ASSERT_NE (peer, nullptr);
    // Down is sent repeatedly, because the list may still be empty when the first press arrives.
    ASSERT_TRUE (TestWindow::pumpUntil ([&]
                                        {
                                            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
                                            return browser->getNumSelectedFiles() == 1 && browser->getSelectedFile (0) == only;
                                        }));
    // Return in the list takes the selected file and opens the options dialog for it.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    auto* dialog = findDialog ("MIDI file import option");
    ASSERT_NE (dialog, nullptr);
    auto* view = dynamic_cast<MidiImportOptionView*> (dialog->getContentComponent());
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (clickUntil (view->importButton, dialogLeftModalState ("MIDI file import option")));
    ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
    EXPECT_EQ (numTracks(), 3u);
    folder.deleteRecursively();
}

// The new tracks come after the rows in view: the rows scroll to show them.
TEST_F (ImportDialog, TheImportedTracksAreInView)
{

    // Four more tracks are added so the pattern has five rows before the import, with the view
    // scrolled to the top.
    document.dissolveByChannelOnImport = false;   // the file's two tracks make two tracks
    auto pattern = document.getCurrentPattern();
    for (int i = 0; i < 4; ++i)
        pattern->addNewTrack ({});
    TestWindow::pump (50);
    auto& viewport = main->getViewport();
    ASSERT_EQ (viewport.getViewPositionY(), 0);

    auto* view = open();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (clickUntil (view->importButton, dialogLeftModalState ("MIDI file import option")));
    ASSERT_TRUE (TestWindow::pumpUntil (dialogGone, 5000));
    // 5 rows plus the file's 2 tracks give 7.
    ASSERT_EQ (numTracks(), 7u);
    TestWindow::pump (50);

    auto& rows = main->getPatternView();
    ASSERT_EQ (rows.getNumTrackPanels(), 7);
    const auto shown = juce::Range<int> (viewport.getViewPositionY(), viewport.getViewPositionY() + viewport.getViewHeight());
    // The imported rows are panels 5 and 6. Their span, from the top of the first to the bottom of
    // the second, must lie within the visible range of the viewport.
    const juce::Range<int> imported (rows.getTrackPanel (5)->getY(), rows.getTrackPanel (6)->getBottom());
    EXPECT_TRUE (shown.contains (imported))
        << shown.getStart() << ".." << shown.getEnd() << " rows " << imported.getStart() << ".." << imported.getEnd();
}
}
