/*
 * Tests the track colour dialog, the header grip that switches compact modifier controls, and the
 * MIDI drag area, each driven through a test window with real mouse and key events. The
 * TrackColour fixture builds a two-track document with the second track selected, shows a main
 * component in a focused window, then clears the undo history and saves once, so every test starts
 * unmodified and with nothing to undo. FlagListener keeps each flag set the document announces, so
 * a test can count how often one flag arrived. Dialogs are found by their title, closed by a click
 * or a key, and messages are pumped until they are gone.
 */
#include "../DesktopHelpers.h"

#include "core/files/MidiFileExport.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"
#include "support/OpenKnobTurn.h"
#include "ui/MidiDnDComponent.h"
#include "ui/SkeltonResizerComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

using namespace DesktopHelpers;

namespace
{
struct FlagListener : DocInfoUpdateListener
{
    void docInfoUpdated (int flags) override { received.push_back (flags); }
    // Counts notifications whose flags contain the bit, so a notification carrying several flags
    // counts once for each flag asked; with received {3, 1}, count (2) is 1.
    int count (int flag) const { return (int) std::count_if (received.begin(), received.end(), [flag] (int f) { return (f & flag) != 0; }); }
    std::vector<int> received;
};

// Compares whole ARGB values, so a translucent white pixel does not match; an empty image gives
// false.
bool hasWhite (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == juce::Colours::white)
                return true;
    return false;
}

// A document with two tracks in its pattern, the second selected, and a main component on it.
class TrackColour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto pattern = document.getCurrentPattern();
        pattern->addNewTrack ("Second");
        first = pattern->getTracks()[0];
        second = pattern->getTracks()[1];
        pattern->selectTrack (second.get(), false, false);
        // Adding the track would otherwise be undoable, and the tests check canUndo after their
        // own steps.
        document.getActionManager().clear();
        main = std::make_unique<TrevantMainComponent> (&document);
        main->setSize (900, 600);
        window = std::make_unique<TestWindow> (*main);
        window->focus (*main);   // the dialog needs the program in front
        TestWindow::pump (50);
        // Starts each test with isModified false, so a later true comes from the test's own
        // action.
        clearModified();
    }

    void TearDown() override
    {
        closeAll();
        window.reset();
        main.reset();
    }

    void clearModified()
    {
        document.saveToFile (juce::File::createTempFile ("colour.sng"), false);
        TestWindow::pump (20);
    }

    // Returns null when no dialog has that title; the wait then runs to its timeout because the
    // lambda keeps returning false.
    juce::DialogWindow* open (juce::Colour initial)
    {
        // The point is the dialog's centre: a 300 by 300 picker around (500, 400) puts its corner
        // at (350, 350).
        main->showTrackColourPicker ({ 500, 400 }, initial);
        auto* dialog = findDialog ("Select track color");
        // The X server maps the new window a moment later; a click before it lands nowhere.
        TestWindow::pumpUntil ([dialog] { return dialog != nullptr && dialog->isShowing(); });
        TestWindow::pump (100);
        return dialog;
    }

    TrevantDocument document;
    std::shared_ptr<Track> first, second;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};

//==============================================================================
TEST_F (TrackColour, OKColoursTheSelectedTracksOpaqueAsOneUndoStep)
{
    const auto firstColour = first->trackColour;
    const auto before = second->trackColour;
    auto* dialog = open (before);
    ASSERT_NE (dialog, nullptr);

    auto& picker = main->getColourPicker();
    EXPECT_EQ (dialog->getContentComponent(), &picker);
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff1f1f1f));
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_EQ (dialog->getPosition(), juce::Point<int> (500 - 150, 400 - 150));
    EXPECT_EQ (picker.selector.getCurrentColour(), before);
    EXPECT_EQ (picker.getLocalBounds(), juce::Rectangle<int> (0, 0, 300, 300));
    EXPECT_EQ (picker.okButton.getBounds(), juce::Rectangle<int> (0, 280, 300, 20));

    FlagListener listener;
    document.addDocInfoListener (&listener);
    // The chosen colour has alpha 0x80, and the track is expected to get the same colour made
    // opaque, 0xff123456.
    picker.selector.setCurrentColour (juce::Colour (0x80123456));
    ASSERT_TRUE (clickUntil (picker.okButton, dialogLeftModalState ("Select track color")));
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("Select track color", 0) == nullptr; }));

    EXPECT_EQ (second->trackColour, juce::Colour (0xff123456));
    EXPECT_EQ (first->trackColour, firstColour);
    EXPECT_TRUE (document.isModified());
    // Exactly one notification, so OK sends a single pattern change however the colour is stored.
    EXPECT_EQ (listener.count (DocInfoFlag::patternProperties), 1);

    // One step takes it back.
    document.getActionManager().undo();
    EXPECT_EQ (document.getCurrentPattern()->getTracks()[1]->trackColour, before);
    // Nothing is left to undo after one step, which shows the colour went in as a single action.
    EXPECT_FALSE (document.getActionManager().canUndo());
    document.removeDocInfoListener (&listener);
}

// A knob's gesture on the track still open when OK is pressed: the turn is recorded first, so
// undoing the colour keeps the turn.
TEST_F (TrackColour, AModifierGestureStillOpenIsRecordedBeforeTheColour)
{
    const auto before = second->trackColour;
    const auto intensity = OpenKnobTurn::intensityOf (*second);
    // Holds a knob gesture open on the second track; OK is expected to close it and record it
    // before the colour.
    OpenKnobTurn turn (*second);

    auto* dialog = open (before);
    ASSERT_NE (dialog, nullptr);
    auto& picker = main->getColourPicker();
    picker.selector.setCurrentColour (juce::Colour (0xff123456));
    ASSERT_TRUE (clickUntil (picker.okButton, dialogLeftModalState ("Select track color")));
    EXPECT_FALSE (turn.gesture.isOpen());

    auto& actions = document.getActionManager();
    // Two actions, the knob turn first and the colour second, so the first undo removes only the
    // colour.
    ASSERT_EQ (actions.getNumActions(), 2);
    actions.undo();
    TestWindow::pump (20);
    // The track is read again from the pattern rather than through the member pointer.
    auto restored = document.getCurrentPattern()->getTracks()[1];
    EXPECT_EQ (restored->trackColour, before);
    EXPECT_EQ (OpenKnobTurn::intensityOf (*restored), turn.turned);

    actions.undo();
    TestWindow::pump (20);
    // The second undo takes the knob back to the value it had before the turn.
    EXPECT_EQ (OpenKnobTurn::intensityOf (*document.getCurrentPattern()->getTracks()[1]), intensity);
}

TEST_F (TrackColour, NothingSelectedOrNothingChangedRecordsNothing)
{
    struct Case { const char* what; bool selectNone; bool sameColour; };
    // Both cases run in one fixture, in order; the first changes nothing, so the second starts
    // from the same state.
    const Case cases[] = { { "the same colour", false, true }, { "no selected track", true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.selectNone)
            second->setSelected (false);

        // Opening with the track's own colour makes OK a no-change in the first case.
        auto* dialog = open (second->trackColour);
        ASSERT_NE (dialog, nullptr);
        if (! c.sameColour)
            main->getColourPicker().selector.setCurrentColour (juce::Colours::orange);

        ASSERT_TRUE (clickUntil (main->getColourPicker().okButton, dialogLeftModalState ("Select track color")));
        EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("Select track color", 0) == nullptr; }));
        EXPECT_FALSE (document.getActionManager().canUndo());
        EXPECT_FALSE (document.isModified());
    }
}

TEST_F (TrackColour, EscapeClosesAndTheMainComponentTakesTheDialogWithIt)
{
    auto* dialog = open (juce::Colours::red);
    ASSERT_NE (dialog, nullptr);
    // The key goes through the dialog's peer, as a real key press would.
    dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return findDialog ("Select track color", 0) == nullptr; }));
    EXPECT_EQ (main->getColourPicker().getParentComponent(), nullptr);   // the picker stays with the main component
    EXPECT_FALSE (document.getActionManager().canUndo());

    // The dialog is opened again and the window and main component are destroyed under it; it must
    // not outlive them.
    ASSERT_NE (open (juce::Colours::red), nullptr);
    window.reset();
    main.reset();
    TestWindow::pump (30);
    EXPECT_EQ (findDialog ("Select track color", 0), nullptr);
}

//==============================================================================
TEST (HeaderGrip, DoubleClicksAndDragsOfMoreThanTenPixelsSwitchCompactControls)
{
    TrevantDocument document;
    FlagListener listener;
    document.addDocInfoListener (&listener);

    SkeltonResizerComponent grip (&document);
    grip.setSize (120, 40);
    TestWindow window (grip);

    window.move (60, 20);
    EXPECT_TRUE (grip.isHovered());
    // Hovering paints the grip, so a pixel under the pointer has some opacity.
    EXPECT_TRUE (TestWindow::snapshot (grip).getPixelAt (60, 20).getAlpha() > 0);

    // A double click switches to compact and back.
    ASSERT_FALSE (document.shrinkModCtrl);
    // Each double click flips shrinkModCtrl, announces the flag and marks the document modified.
    window.doubleClick ({ 60, 20 });
    EXPECT_TRUE (document.shrinkModCtrl);
    EXPECT_EQ (listener.count (DocInfoFlag::compactModifierControls), 1);
    EXPECT_TRUE (document.isModified());

    // Compact: 10 px to the right is not enough, 11 px expands; back 11 px from the start compacts.
    window.press (60, 20);
    window.drag ({ 70, 20 });
    EXPECT_TRUE (document.shrinkModCtrl);
    window.drag ({ 71, 20 });
    EXPECT_FALSE (document.shrinkModCtrl);
    window.drag ({ 50, 20 });
    EXPECT_FALSE (document.shrinkModCtrl);
    window.drag ({ 49, 20 });
    EXPECT_TRUE (document.shrinkModCtrl);
    window.release (49, 20);
    // Three announcements: the double click, the expand at 71 and the compact at 49; drags within
    // 10 pixels add none.
    EXPECT_EQ (listener.count (DocInfoFlag::compactModifierControls), 3);

    window.leave();
    EXPECT_FALSE (grip.isHovered());
    // Without hover nothing is painted there, so the pixel is fully transparent.
    EXPECT_EQ (TestWindow::snapshot (grip).getPixelAt (60, 20).getAlpha(), 0);
    document.removeDocInfoListener (&listener);
}

//==============================================================================
TEST (MidiDragArea, APressWritesTheFileAndADragOffersItsEscapedAddress)
{
    TrevantDocument document;
    MidiDnDComponent area (&document);
    area.setSize (24, 24);
    std::vector<juce::StringArray> offered;
    // Replaces the external drag so no drag reaches the desktop; it records each list of addresses
    // offered and reports success.
    area.startExternalDrag = [&offered] (const juce::StringArray& addresses, juce::Component*)
    {
        offered.push_back (addresses);
        return true;
    };

    TestWindow window (area);
    const auto expected = MidiFileExport::getExportFolder().getChildFile ("file.mid");
    // The file is removed first, so its presence afterwards proves the press wrote it.
    expected.deleteFile();

    window.press (12, 12);
    EXPECT_EQ (area.getExportedPath(), expected.getFullPathName());
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_TRUE (expected.getFullPathName().contains (" "));   // "LUMR AUDIO"

    window.drag ({ 18, 12 });
    window.drag ({ 22, 12 });
    window.release (22, 12);
    ASSERT_EQ (offered.size(), 1u);
    ASSERT_EQ (offered[0].size(), 1);
    // The address is a file URL with its space escaped as %20, and it turns back into the very
    // file exported.
    EXPECT_TRUE (offered[0][0].startsWith ("file:///"));
    EXPECT_TRUE (offered[0][0].contains ("LUMR%20AUDIO"));
    EXPECT_FALSE (offered[0][0].contains (" "));
    EXPECT_EQ (juce::URL (offered[0][0]).getLocalFile(), expected);

    // A press without a drag still writes the file.
    expected.deleteFile();
    window.click (12, 12);
    EXPECT_TRUE (expected.existsAsFile());
    // A click without a drag still exports, but offers nothing to drag.
    EXPECT_EQ (offered.size(), 1u);

    // After a failed export there is nothing to drag.
    const auto folder = expected.getParentDirectory();
    folder.deleteRecursively();
    // A plain file now stands where the export folder should be, so writing the MIDI file there
    // fails.
    folder.replaceWithText ("in the way");
    window.press (12, 12);
    window.drag ({ 20, 12 });
    window.release (20, 12);
    // A failed export leaves no path, and the drag after it offers nothing new.
    EXPECT_EQ (area.getExportedPath(), "");
    EXPECT_EQ (offered.size(), 1u);
    // Removes the blocking file so the export folder can be made again later.
    folder.deleteFile();

    // A crosshair in white.
    const auto image = TestWindow::snapshot (area);
    EXPECT_TRUE (hasWhite (image));
    // In the 24 by 24 area, (12, 2) and (2, 12) lie on the vertical and horizontal centre lines,
    // the arms of the crosshair.
    EXPECT_EQ (image.getPixelAt (12, 2), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (2, 12), juce::Colours::white);
}
}
