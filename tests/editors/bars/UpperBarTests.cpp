/*
 * Tests UpperBar, the bar along the top: where its controls go standalone and hosted and how a
 * narrow bar shares out what is left, the title made from the file path, the nudge, tempo and
 * bypass-all controls writing document state without undo steps, the transport icons it paints,
 * and the commands that open dialogs from inside the main component. The fixtures save the song
 * first, so the document starts unmodified and a change shows. Dialog tests find each alert or
 * dialog on the desktop, answer or close it, and pump the message loop until the change it makes
 * arrives.
 */
#include "core/model/Pattern.h"
#include "editors/PlayControlButtons.h"
#include "editors/SongView.h"
#include "editors/UpperBar.h"
#include "editors/bars/InfoView.h"
#include "editors/EditorTestSupport.h"
#include "ui/MidiDnDComponent.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;
using juce::Rectangle;

namespace
{
// Answers the alert on screen with the button of that text.
void answer (const juce::String& button)
{
    // The ASSERT returns only from this helper when no alert is found, while the failure still
    // counts for the test.
    auto* alert = TestWindow::findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (TestWindow::pressAlertButton (*alert, button)) << "no button " << button << ", or the alert stayed";
}

// A new song: one pattern named Pattern1, unmodified and with no file path.
bool isNewSong (TrevantDocument& document)
{
    return document.getPatterns().size() == 1 && document.getCurrentPattern()->getName() == "Pattern1"
           && ! document.isModified() && document.getFilePath().isEmpty();
}

struct BarLayout
{
    // The expected bounds of each control, with an empty rectangle for one that is not shown.
    Rectangle<int> newButton, openSave, import, information, transport, tempo, dragArea, bypassAll,
        farLeftNudge, farRightNudge, shift, viewSwitch;
};

TEST (UpperBarLayout, StandaloneAndHosted)
{
    const struct
    {
        const char* name;
        bool hosted;
        int width;
        BarLayout expected;
    } cases[] = {
        { "standalone", false, 880,
          { { 2, 2, 26, 26 }, { 32, 2, 146, 26 }, { 182, 2, 26, 26 }, { 214, 4, 22, 22 }, { 247, 7, 86, 16 },
            { 342, 2, 76, 26 }, { 856, 6, 18, 18 }, { 822, 2, 26, 26 }, { 581, 2, 38, 26 }, { 781, 2, 38, 26 },
            {}, { 442, 4, 116, 22 } } },
        { "hosted", true, 880,
          { { 2, 2, 26, 26 }, { 32, 2, 146, 26 }, { 182, 2, 26, 26 }, { 214, 4, 22, 22 }, { 247, 7, 86, 16 },
            { 342, 2, 76, 26 }, { 856, 6, 18, 18 }, { 822, 2, 26, 26 }, { 661, 2, 38, 26 }, { 781, 2, 38, 26 },
            { 701, 2, 78, 26 }, { 482, 4, 116, 22 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TrevantDocument document (c.hosted);
        UpperBar bar (document);
        bar.setSize (c.width, 30);
        const auto& e = c.expected;

        EXPECT_EQ (bar.getNewButton().getBounds(), e.newButton);
        EXPECT_EQ (bar.getOpenSaveButton().getBounds(), e.openSave);
        EXPECT_EQ (bar.getImportButton().getBounds(), e.import);
        EXPECT_EQ (bar.getInformationButton().getBounds(), e.information);
        EXPECT_EQ (bar.getTransport().getBounds(), e.transport);
        EXPECT_EQ (bar.getTempoLabel().getBounds(), e.tempo);
        EXPECT_EQ (bar.getMidiDragArea().getBounds(), e.dragArea);
        EXPECT_EQ (bar.getBypassAllToggle().getBounds(), e.bypassAll);
        EXPECT_EQ (bar.getNudgeButton (UpperBar::beatBackward).getBounds(), e.farLeftNudge);
        EXPECT_EQ (bar.getNudgeButton (UpperBar::beatForward).getBounds(), e.farRightNudge);
        EXPECT_EQ (bar.getShiftEditor().getBounds(), e.shift);
        EXPECT_EQ (bar.getViewSwitch().getBounds(), e.viewSwitch);
        // The one-millisecond nudge has no room when hosted and has some when standalone.
        EXPECT_EQ (bar.getNudgeButton (UpperBar::oneMsForward).getBounds().isEmpty(), c.hosted);
    }
}

TEST (UpperBarLayout, NarrowBarGivesTheLastSlotsWhatIsLeft)
{
    TrevantDocument document;
    UpperBar bar (document);
    bar.setSize (300, 30);

    EXPECT_EQ (bar.getTransport().getBounds(), Rectangle<int> (247, 7, 46, 16));   // 60 px left of 100
    // After the transport nothing is left, so the tempo label, the drag area and the far-right
    // nudge all get zero width.
    EXPECT_EQ (bar.getTempoLabel().getWidth(), 0);
    EXPECT_EQ (bar.getMidiDragArea().getWidth(), 0);
    EXPECT_EQ (bar.getNudgeButton (UpperBar::beatForward).getWidth(), 0);
}

TEST (UpperBarTitle, FileNameWithoutExtensionAndAStarForChanges)
{
    // Only what follows the last dot of the file name is dropped, dots in folder names are
    // ignored, a name that starts with a dot is kept whole, a modified song gets a star, and an
    // empty path gives [Unnamed].
    EXPECT_EQ (UpperBar::makeTitle ("/home/me/songs/groove.take.sng", false), "groove.take");
    EXPECT_EQ (UpperBar::makeTitle ("/home/me/songs/groove", false), "groove");
    EXPECT_EQ (UpperBar::makeTitle ("/home/me/songs/.hidden", true), ".hidden*");
    EXPECT_EQ (UpperBar::makeTitle ("/home/me/v1.2/groove", false), "groove");
    EXPECT_EQ (UpperBar::makeTitle ("", true), "[Unnamed]*");
    EXPECT_EQ (UpperBar::makeTitle ("", false), "[Unnamed]");

    TrevantDocument document;
    UpperBar bar (document);
    EXPECT_EQ (bar.getOpenSaveButton().getButtonText(), "[Unnamed]");
    ASSERT_TRUE (document.saveToFile (scratchFile ("title.take.sng"), false));
    EXPECT_EQ (bar.getOpenSaveButton().getButtonText(), "title.take");
    // Renaming a pattern modifies the song; the pump lets that notification reach the bar before
    // the title is read.
    document.getCurrentPattern()->setName ("Changed");
    pump();
    EXPECT_EQ (bar.getOpenSaveButton().getButtonText(), "title.take*");
}
}

namespace
{
// The bar in a window over a saved song.
class UpperBarInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved first, so the document starts unmodified and the checks for isModified below
        // measure the controls.
        ASSERT_TRUE (document.saveToFile (scratchFile ("bar.sng"), false));
        bar.setSize (880, 30);
        window = std::make_unique<TestWindow> (bar);
    }

    void click (juce::Component& c) { window->click (centreIn (bar, c)); }

    TrevantDocument document { true };   // hosted: the shift editor and both beat nudges show
    UpperBar bar { document };
    std::unique_ptr<TestWindow> window;
};

TEST_F (UpperBarInWindow, NudgesSetThePendingJump)
{
    // One beat forward sets both the pending jump and the shift to 1, and the shift editor shows
    // it.
    click (bar.getNudgeButton (UpperBar::beatForward));
    EXPECT_EQ (document.pendingJump.load(), 1.0);
    EXPECT_EQ (document.shiftPpq.load(), 1.0);
    EXPECT_EQ (bar.getShiftEditor().getText(), "1.0 beats");
    pump();
    EXPECT_TRUE (document.isModified());

    click (bar.getNudgeButton (UpperBar::beatBackward));
    click (bar.getNudgeButton (UpperBar::beatBackward));
    // Two presses back move the shift from 1 through 0 to -1, while the jump stays at a single
    // beat back.
    EXPECT_EQ (document.pendingJump.load(), -1.0);
    EXPECT_EQ (document.shiftPpq.load(), -1.0);

    // Set, not added; the millisecond nudges move fixed parts of a beat.
    for (auto [which, jump] : { std::pair { UpperBar::tenMsForward, 0.125 }, { UpperBar::tenMsBackward, -0.125 },
                                { UpperBar::oneMsForward, 0.015625 }, { UpperBar::oneMsBackward, -0.015625 } })
    {
        // Two presses still leave one press's jump: 0.125 beat for the 10 ms nudges and 0.015625
        // beat for the 1 ms ones.
        bar.nudge (which);
        bar.nudge (which);
        EXPECT_EQ (document.pendingJump.load(), jump);
    }

    // At the end of the shift's range the jump is still asked for.
    bar.getShiftEditor().setValue (255.0, true);
    bar.nudge (UpperBar::beatForward);
    EXPECT_EQ (document.pendingJump.load(), 1.0);
    EXPECT_EQ (document.shiftPpq.load(), 255.0);
    // No nudge records an undo step.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (UpperBarInWindow, TempoTakesTypedValuesInsideItsRange)
{
    auto& tempo = bar.getTempoLabel();
    EXPECT_EQ (tempo.getText(), "80.00 bpm");   // a new song's tempo

    window->click (centreIn (bar, tempo));
    ASSERT_TRUE (tempo.isBeingEdited());
    tempo.getCurrentTextEditor()->setText ("120", false);
    // Hiding the editor without discarding applies the typed text, which sets the document's
    // tempo.
    tempo.hideEditor (false);
    EXPECT_EQ (document.bpm.load(), 120.0);
    EXPECT_EQ (tempo.getText(), "120.00 bpm");
    pump();
    EXPECT_TRUE (document.isModified());

    tempo.showEditor();
    // A value outside the range is refused, so the tempo and the label stay at 120.
    tempo.getCurrentTextEditor()->setText ("500", false);
    tempo.hideEditor (false);
    EXPECT_EQ (document.bpm.load(), 120.0);
    EXPECT_EQ (tempo.getText(), "120.00 bpm");

    // A tempo from outside the range (a host's) leaves the label as it was.
    document.bpm.store (10.0);
    document.notifyListeners (DocInfoFlag::refresh, false);
    EXPECT_EQ (tempo.getText(), "120.00 bpm");
    // Typed tempo changes are not undoable.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);
}

TEST_F (UpperBarInWindow, BypassAllRebuildsEveryPatternWithoutAnUndoStep)
{
    // A gain that changes every velocity.
    auto& track = *document.getCurrentPattern()->getTracks().front();
    // Sets the first modulator's intensity through its XML and rebuilds the track's schedule, so
    // the note's modulated velocity differs from its raw velocity.
    auto gain = track.getModulators()[0]->createXml();
    gain->setAttribute ("intensity", 0.5);
    track.getModulators()[0]->restoreFromXml (*gain);
    track.updateSchedule (true);
    const auto withModifiers = track.getNoteEvent (0, 36).modulatedVelocity;

    click (bar.getBypassAllToggle());
    EXPECT_TRUE (document.bypassAllMod.load());
    // With all modulators bypassed, the modulated velocity equals the raw velocity and so no
    // longer matches the value taken before.
    EXPECT_EQ (track.getNoteEvent (0, 36).modulatedVelocity, track.getNoteEvent (0, 36).velocity);
    EXPECT_NE (withModifiers, track.getNoteEvent (0, 36).modulatedVelocity);
    pump();
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);

    // It follows the document when the song changes.
    document.bypassAllMod.store (false);
    // The fileName notification, as after a load, makes the toggle read the flag again.
    document.notifyListeners (DocInfoFlag::fileName, false);
    EXPECT_FALSE (bar.getBypassAllToggle().getToggleState());
}

TEST_F (UpperBarInWindow, PaintsTheTransportIcons)
{
    auto image = TestWindow::snapshot (bar);
    const auto t = bar.getTransport().getBounds();
    // The transport is split into three equal cells; for a width of 86 each cell is 28 px, so the
    // sample points are 14, 42 and 70 px in from its left edge.
    const int cell = t.getWidth() / 3;

    EXPECT_EQ (argbAt (image, t.getX() + cell / 2, t.getCentreY()), 0xff2db2d6u);        // lit Stop
    EXPECT_EQ (argbAt (image, t.getX() + cell + cell / 2, t.getCentreY()), 0xffd3d3d3u); // unlit Play
    EXPECT_EQ (argbAt (image, t.getX() + 2 * cell + cell / 2, t.getCentreY()), 0xffd3d3d3u);

    // The transport's centre lies in its middle cell, which is Play.
    click (bar.getTransport());   // the middle: Play
    image = TestWindow::snapshot (bar);
    EXPECT_EQ (argbAt (image, t.getX() + cell + cell / 2, t.getCentreY()), 0xff90ee90u);
    EXPECT_EQ (argbAt (image, t.getX() + cell / 2, t.getCentreY()), 0xffd3d3d3u);
}
}

namespace
{
// A main window on a saved song, to drive the bar's commands that open dialogs.
class UpperBarCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every case saves back to this file, so an unmodified song has nothing to ask about.
        file = scratchFile ("commands.sng");
        ASSERT_TRUE (document.saveToFile (file, false));
        main.setSize (1000, 700);
        window = std::make_unique<TestWindow> (main);
        pump (50);
    }

    void TearDown() override
    {
        // Closes any file dialog still open, so no later test finds one on the desktop.
        document.closeFileDialog();
        pump();
    }

    UpperBar& bar() { return main.getUpperBar(); }

    // A named pattern modifies the song; the pump lets that reach the document before New is
    // clicked.
    void edit()
    {
        document.addNewPattern()->setName ("Edited");
        pump();
    }

    TrevantDocument document;
    TrevantMainComponent main { &document };
    std::unique_ptr<TestWindow> window;
    juce::File file;
};

TEST_F (UpperBarCommands, NewNeverDropsAnUnsavedSongUnasked)
{
    struct Case
    {
        const char* button;   // nullptr: the song is not modified, nothing is asked
        bool failingSave;
        bool startsNew;
    };

    // Unmodified, a new song comes unasked; Cancel keeps the song; No drops it; Yes saves and
    // starts a new one; Yes with a save that fails keeps the song open.
    const Case cases[] = {
        { nullptr, false, true },
        { "Cancel", false, false },
        { "No", false, true },
        { "Yes", false, true },
        { "Yes", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button != nullptr ? c.button : "unmodified");
        // Each case starts from a fresh song saved to the same file.
        document.resetToNewSong();
        ASSERT_TRUE (document.saveToFile (file, false));

        if (c.button != nullptr)
            edit();

        if (c.failingSave)
        {
            // The song's folder replaced by a file: the song cannot be written back.
            auto folder = scratchFile ("gone");
            // The song is saved inside a new folder and edited, then the folder is swapped for a
            // plain file of the same name, so writing song.sng back to it fails.
            folder.createDirectory();
            ASSERT_TRUE (document.saveToFile (folder.getChildFile ("song.sng"), false));
            edit();
            folder.deleteRecursively();
            folder.replaceWithText ("x");
        }

        window->click (centreIn (main, bar().getNewButton()));

        if (c.button != nullptr)
        {
            answer (c.button);

            if (c.failingSave)
                answer ("OK");   // the error that says the song is still open
        }

        pump (250);
        // A new song comes when the engine holds, later on a loaded machine.
        TestWindow::pumpUntil ([&] { return isNewSong (document) == c.startsNew && document.holdWord.load() == 0; });
        // The wait's result is not checked, so these checks are the ones that report a case that
        // never settled.
        EXPECT_EQ (isNewSong (document), c.startsNew);
        EXPECT_EQ (document.holdWord.load(), 0);
    }
}

TEST_F (UpperBarCommands, OpenSaveShowsTheFileDialog)
{
    window->click (centreIn (main, bar().getOpenSaveButton()));
    auto* dialog = TestWindow::findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (dialog, nullptr);
    // The dialog stays open here; TearDown closes it.
    EXPECT_EQ (dialog->getName(), "File");
}

TEST_F (UpperBarCommands, InformationEditsTheMemoWithoutAnUndoStep)
{
    window->click (centreIn (main, bar().getInformationButton()));
    auto* view = TestWindow::findOnDesktop<InfoView>();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->findParentComponentOfClass<juce::DialogWindow>()->getName(), "Information");
    EXPECT_EQ (view->getEditor().getTextToShowWhenEmpty(), "<Free description>");

    view->getEditor().setText ("Verse in D", true);   // the editor tells its change through the message loop
    pump();
    EXPECT_EQ (document.memo, "Verse in D");
    EXPECT_TRUE (document.isModified());
    // A memo edit marks the song modified but records no undo step.
    EXPECT_EQ (document.getActionManager().getNumActions(), 0);

    // Closes the dialog and pumps, so it is gone before TearDown runs.
    view->findParentComponentOfClass<juce::DialogWindow>()->exitModalState (0);
    pump (50);
}

TEST_F (UpperBarCommands, TheMemoTakesTheKeysWhenTheInformationDialogOpens)
{
    // Without a window manager the dialog's window has the focus at once; with one, the window
    // manager hands it the focus a moment later. Either way the X server's report that the window
    // has the focus can come after the memo took the keys, in the same batch of events as the
    // first keys typed: nothing else runs between them.
    enum { atOnce, fromTheWindowManager, reportedLate };
    for (const int arrival : { atOnce, fromTheWindowManager, reportedLate })
    {
        const bool windowManager = arrival == fromTheWindowManager;
        SCOPED_TRACE (arrival);
        document.memo = "";
        window->click (centreIn (main, bar().getInformationButton()));
        auto* view = TestWindow::findOnDesktop<InfoView>();
        ASSERT_NE (view, nullptr);
        // A SafePointer turns null once the dialog is deleted, so each round can wait for it to go
        // before opening the next.
        const juce::Component::SafePointer<juce::DialogWindow> dialog (view->findParentComponentOfClass<juce::DialogWindow>());
        auto* peer = dialog->getPeer();
        ASSERT_NE (peer, nullptr);

        if (windowManager)
        {
            // A loss followed by a gain after a pause stands for the window manager handing the
            // window the focus a moment later.
            peer->handleFocusLoss();
            pump (20);
            peer->handleFocusGain();
        }
        // The wait is capped at 2000, so a peer that never gets the focus fails at the checks
        // below instead of hanging.
        TestWindow::pumpUntil ([peer] { return peer->isFocused(); }, 2000);
        pump (50);

        if (arrival == reportedLate)
        {
            TestWindow::pumpUntil ([view] { return view->getEditor().hasKeyboardFocus (false); }, 1000);
            // A second gain of focus arrives after the memo already holds the keys; it must not
            // take them from the memo.
            peer->handleFocusGain();
        }

        // Each character goes straight to the dialog's peer as a key press, the way the window
        // system delivers it.
        for (auto c : juce::String ("hi"))
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        EXPECT_TRUE (view->getEditor().hasKeyboardFocus (false)) << "window manager: " << windowManager;
        TestWindow::pumpUntil ([this] { return document.memo == "hi"; });
        EXPECT_EQ (document.memo, "hi") << "window manager: " << windowManager;

        dialog->exitModalState (0);
        // Waits for the dialog to be deleted, so the next round opens a new one.
        TestWindow::pumpUntil ([&dialog] { return dialog == nullptr; });
        pump (50);
    }
}

TEST_F (UpperBarCommands, EscapeClosesTheInformationDialogFromAnywhereInside)
{
    // Escape after typing in the memo, and after a click elsewhere in the dialog (its label, its
    // background, its title bar), which leaves the keys in the memo.
    enum { noClick, label, background, titleBar };
    for (const int clickOn : { noClick, label, background, titleBar })
    {
        SCOPED_TRACE (clickOn);
        window->click (centreIn (main, bar().getInformationButton()));
        auto* view = TestWindow::findOnDesktop<InfoView>();
        ASSERT_NE (view, nullptr);
        const juce::Component::SafePointer<juce::DialogWindow> dialog (view->findParentComponentOfClass<juce::DialogWindow>());

        // Types x into the memo; the memo is never reset between rounds, so the check at the end
        // only asks that it ends with x.
        TestWindow::keyTo (view->getEditor(), juce::KeyPress ('x', {}, 'x'));
        // The label takes the part of the view above the memo editor.
        const auto labelArea = view->getLocalBounds().withBottom (view->getEditor().getY());
        // The background click goes 3 px in from the view's bottom-left corner, and the title-bar
        // click a third of the way across at half the bar's height.
        if (clickOn == label)
            TestWindow::clickComponent (*view, labelArea.getCentre());
        else if (clickOn == background)
            TestWindow::clickComponent (*view, { 3, view->getHeight() - 3 });
        else if (clickOn == titleBar)
            TestWindow::clickComponent (*dialog, { dialog->getWidth() / 3, dialog->getTitleBarHeight() / 2 });
        ASSERT_TRUE (view->getEditor().hasKeyboardFocus (false));
        // Escape goes to the dialog's peer, which returns true only if something handled the key.
        EXPECT_TRUE (dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        TestWindow::pumpUntil ([&dialog] { return dialog == nullptr; });
        EXPECT_EQ (dialog, nullptr) << "Escape did not close the dialog";
        EXPECT_TRUE (document.memo.endsWith ("x"));   // what was typed stays

        // Closes the dialog when Escape did not, so the next round starts without it.
        if (dialog != nullptr)
            dialog->exitModalState (0);
        pump (50);
    }
}

TEST_F (UpperBarCommands, ViewSwitchShowsTheSongPageWithoutMarkingTheSong)
{
    auto& views = bar().getViewSwitch();
    const auto bounds = views.getScreenBounds().toFloat();
    // Three quarters of the way across the two-cell switch lies in its second cell, the song view;
    // the screen point less the main component's screen position gives the point to click in the
    // window.
    window->click ({ bounds.getX() - (float) main.getScreenX() + bounds.getWidth() * 0.75f,
                     bounds.getCentreY() - (float) main.getScreenY() });

    EXPECT_FALSE (document.patternMode.load());
    EXPECT_TRUE (main.getSongView().isVisible());
    pump();
    // Switching the view changes patternMode but does not mark the song modified.
    EXPECT_FALSE (document.isModified());

    document.patternMode.store (true);
    document.notifyListeners (DocInfoFlag::viewMode, false);
    // Pattern mode stored and announced with the viewMode notification brings the switch back to
    // its first cell.
    EXPECT_EQ (views.getSelectedIndex(), 0);
}
}
