// Every dialog of the program says which window it belongs to, as the window manager reads it
// from the X server (WM_TRANSIENT_FOR): the main window, or the dialog it was asked from. A window
// manager then keeps it above that window. Opened as a person opens them, with and without a
// window manager that frames the windows.

#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/CommonBar.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The screen point a person clicks on: the centre of the component's bounds on the screen.
juce::Point<int> middleOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }

// Writes a one-track Standard MIDI File to the temporary folder and returns it. It has a 6-byte
// header: format 0, one track, 96 ticks per quarter note. The track chunk declares 12 bytes of
// events, which matches the 20-byte array less its 8-byte chunk header.
juce::File importableFile()
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("owned-dialog.mid");
    juce::MemoryOutputStream smf;
    smf.write ("MThd", 4);
    smf.writeIntBigEndian (6);
    smf.writeShortBigEndian (0);
    smf.writeShortBigEndian (1);
    smf.writeShortBigEndian (96);
    const juce::uint8 track[] = { 'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 24, 0x80, 60, 0, 0, 0xff, 0x2f, 0 };
    smf.write (track, sizeof (track));
    // Overwrites a file of that name left by an earlier run. The result of the write is not
    // checked.
    file.replaceWithData (smf.getData(), smf.getDataSize());
    return file;
}

// The dialog a person opens, and the window it belongs to; null when it did not open.
struct Opened
{
    // The window whose X native handle the test reads the owner property of.
    juce::Component* dialog = nullptr;
    // The window expected as owner. Its native handle must equal what the dialog names.
    juce::Component* owner = nullptr;
};

// One way of opening a dialog. The name goes into the failure trace, and open performs a person's
// steps and returns what opened.
struct DialogCase
{
    const char* name;
    std::function<Opened (ScreenUser&, ProgramSession&)> open;
};

// Pumps messages until a file browser on the desktop sits inside a FileChooserDialogBox. Returns
// null if the pumping gives up first.
juce::FileChooserDialogBox* openedImportChooser()
{
    juce::FileChooserDialogBox* found = nullptr;
    TestWindow::pumpUntil ([&]
                           {
                               if (auto* browser = TestWindow::findOnDesktop<juce::FileBrowserComponent> (0))
                                   found = browser->findParentComponentOfClass<juce::FileChooserDialogBox>();
                               return found != nullptr;
                           });
    return found;
}

// Depth-first search of the menu's components for the first whose accessibility title equals the
// text. Returns null when none matches.
juce::Component* menuEntry (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* inside = menuEntry (*child, text))
            return inside;
    }
    return nullptr;
}

// The cases run in this order on one session. Each case starts with only the main window open,
// because the previous dialog is closed after every check.
const DialogCase dialogCases[] = {
    { "Import MIDI file", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          person.click (middleOf (s.mainComponent().getUpperBar().getImportButton()));
          return { openedImportChooser(), &s.window() };
      } },
    { "Information", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          person.click (middleOf (s.mainComponent().getUpperBar().getInformationButton()));
          return { ProgramSession::findDialog ("Information"), &s.window() };
      } },
    { "File", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          person.click (middleOf (s.mainComponent().getUpperBar().getOpenSaveButton()));
          return { ProgramSession::findDialog ("File"), &s.window() };
      } },
    { "Setting", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          person.click (middleOf (s.mainComponent().getCommonBar().getConfigButton()));
          return { ProgramSession::findDialog ("Setting"), &s.window() };
      } },
    { "the question of New", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          // Without unsaved changes New would not ask, and no alert would be found.
          s.document().markChanged();
          person.click (middleOf (s.mainComponent().getUpperBar().getNewButton()));
          return { ProgramSession::findAlert(), &s.window() };
      } },
    { "the question of quitting", [] (ScreenUser&, ProgramSession& s) -> Opened
      {
          // Closing the window asks for confirmation only because the document is marked as
          // changed.
          s.document().markChanged();
          s.closeWindow();
          return { ProgramSession::findAlert ("Confirmation"), &s.window() };
      } },
    { "MIDI file import option", [] (ScreenUser&, ProgramSession& s) -> Opened
      {
          // Dropping a MIDI file on the program opens the import option dialog rather than the
          // file chooser.
          s.dropFiles ({ importableFile().getFullPathName() });
          return { ProgramSession::findDialog ("MIDI file import option"), &s.window() };
      } },
    { "Rename, asked from the File dialog", [] (ScreenUser& person, ProgramSession& s) -> Opened
      {
          // A saved song gives the File dialog's table a first row to right-click. Any failed step
          // returns an empty Opened, which then fails the "it opens" check.
          if (! s.document().saveToFile (userDataFolder().getChildFile ("owned.sng"), false))
              return {};
          person.click (middleOf (s.mainComponent().getUpperBar().getOpenSaveButton()));
          auto* fileDialog = ProgramSession::findDialog ("File");
          if (fileDialog == nullptr)
              return {};
          // Gives the File dialog time to fill its table before row positions are read.
          TestWindow::pump (300);
          auto& table = s.document().getFileChooser()->getTable();
          // The row's area is relative to the table, so adding the table's screen position gives
          // the screen point to right-click.
          person.rightClick ((table.getRowPosition (0, true) + table.getScreenPosition()).getCentre());
          auto* menu = DesktopHelpers::findMenu (TestWindow::patientMs);
          if (menu == nullptr)
              return {};
          TestWindow::pump (300);
          auto* rename = menuEntry (*menu, "Rename");
          if (rename == nullptr)
              return {};
          person.click (middleOf (*rename));
          // Rename is asked from the File dialog, so that dialog, not the main window, is the
          // expected owner.
          return { ProgramSession::findAlert ("Rename"), fileDialog };
      } },
};

}

TEST (DialogOwner, EveryDialogNamesTheWindowItBelongsTo)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    // The same cases run twice: once against the bare X server, then under a window manager that
    // frames windows.
    for (const bool framed : { false, true })
    {
        SCOPED_TRACE (framed ? "with a window manager" : "no window manager");
        // The window manager is declared before the session, so the session is destroyed first and
        // the manager stops after it, each round.
        std::unique_ptr<FramingWindowManagerProcess> windowManager;
        if (framed)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess>();
            ASSERT_TRUE (windowManager->isManaging());
        }

        ProgramSession session (FakeMidiSystem::create());
        // Clicks go to wherever the pointer lands, so the main window must have the focus first.
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }));

        for (const auto& c : dialogCases)
        {
            SCOPED_TRACE (c.name);
            const auto opened = c.open (person, session);
            ASSERT_NE (opened.dialog, nullptr) << "it opens";
            ASSERT_NE (opened.dialog->getPeer(), nullptr);

            void* const ownerWindow = opened.owner->getPeer()->getNativeHandle();
            void* const dialogWindow = opened.dialog->getPeer()->getNativeHandle();
            // The owner property may appear some time after the dialog is shown, so it is polled
            // for up to 3000 ms. On failure, both window ids are printed in hex.
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.ownerOf (dialogWindow) == ownerWindow; }, 3000))
                << "it names " << juce::String::toHexString ((juce::pointer_sized_int) person.ownerOf (dialogWindow))
                << ", the window it belongs to is " << juce::String::toHexString ((juce::pointer_sized_int) ownerWindow);

            session.closeEveryDialog();
        }

        // Removes owned.sng and other user data, so the next round starts the same way.
        userDataFolder().deleteRecursively();
    }
}
