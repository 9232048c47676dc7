#include "core/model/Pattern.h"
#include "core/model/PatternListCommands.h"
#include "core/TrevantDocument.h"
#include "editors/PatternSelectorComponent.h"
#include "ui/CommonBar.h"
#include "editors/PatternUpperBar.h"
#include "editors/PlayControlButtons.h"
#include "editors/UpperBar.h"
#include "editors/patterns/PatternThumbnail.h"
#include "plugin/ScreenUser.h"
#include "support/TestWindow.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/DesktopHelpers.h"
#include "ui/SongFolders.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

namespace
{
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
const juce::KeyPress spaceKey (juce::KeyPress::spaceKey, {}, ' ');

// The main component in a real window. Keys go in through the window's peer as the X server
// sends them: to whatever holds the keyboard focus then, nothing arranged before each key.
class MainWindowFocus : public ::testing::Test
{
protected:
    explicit MainWindowFocus (bool hosted = false) : document (hosted) {}

    void SetUp() override
    {
        main = std::make_unique<TrevantMainComponent> (&document);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (50);
        ASSERT_TRUE (window->focus (*main));
    }

    void TearDown() override
    {
        DesktopHelpers::closeAll();
        window.reset();
        main.reset();
    }

    bool type (const juce::KeyPress& press)
    {
        juce::ModifierKeys::currentModifiers = press.getModifiers();
        const bool used = window->peer().handleKeyPress (press);
        juce::ModifierKeys::currentModifiers = {};
        TestWindow::pump (10);
        return used;
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            type (juce::KeyPress (c, {}, c));
    }

    // A click as the X server makes it: the press brings the pressed window to the front with
    // the keyboard focus (the X11 peer does so on every button press), then press and release.
    static void clickAsX (juce::Component& target)
    {
        target.getTopLevelComponent()->getPeer()->toFront (true);
        TestWindow::pump (50);
        TestWindow::clickComponent (target);
    }

    // The tile's menu, its "Rename" clicked with the mouse; the window lost the keyboard focus to
    // the menu's window meanwhile.
    void renameFromTheMenu (int tileIndex)
    {
        auto& t = tile (tileIndex);
        DesktopHelpers::rightClick (t, t.getLocalBounds().getCentre());
        auto* menu = DesktopHelpers::findMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_EQ (menu->getNumChildComponents(), 3);
        clickAsX (*menu->getChildComponent (2));
        TestWindow::pumpUntil ([&t] { return t.getNameLabel().isBeingEdited(); });
        ASSERT_TRUE (t.getNameLabel().isBeingEdited());
    }

    // The window gets the keyboard focus back from the X server: with a window manager, at some
    // moment after the editor asked for it.
    void windowRegainsFocus()
    {
        window->peer().toFront (true);
        TestWindow::pump (100);
        window->peer().handleFocusGain();
        TestWindow::pump (20);
    }

    bool playing() const { return document.playing.load() != TransportState::stopped; }

    PatternThumbnail& tile (int i) { return *main->getPatternSelector().getTiles()[(size_t) i]; }

    TrevantDocument document;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};

TEST_F (MainWindowFocus, RenameFromTheTileMenuTakesTheKeysUntilReturn)
{
    renameFromTheMenu (0);
    windowRegainsFocus();

    type ("Verse A");
    EXPECT_FALSE (playing()) << "a typed space reached the transport";
    type (returnKey);

    EXPECT_EQ (document.getPatterns()[0]->getName(), "Verse A");
    EXPECT_FALSE (tile (0).getNameLabel().isBeingEdited());

    // Then the main window's keys work again.
    type (spaceKey);
    EXPECT_TRUE (playing());
}

TEST_F (MainWindowFocus, EscapeEndsTheRenameAndKeepsTheName)
{
    renameFromTheMenu (0);
    windowRegainsFocus();

    type ("Chorus");
    type (escapeKey);
    EXPECT_EQ (document.getPatterns()[0]->getName(), "Pattern1");
    EXPECT_FALSE (tile (0).getNameLabel().isBeingEdited());
    EXPECT_FALSE (playing());

    type (spaceKey);
    EXPECT_TRUE (playing());
}

TEST_F (MainWindowFocus, TheRenameOutlastsAnotherWindowTakingTheFocusForAWhile)
{
    renameFromTheMenu (0);
    windowRegainsFocus();
    type ("Bri");

    // Another program's window comes up with the keyboard focus (the window's peer is told the
    // focus went out), stays a while and goes.
    TestWindow::pump (200);
    window->peer().handleFocusLoss();
    TestWindow::pump (300);
    EXPECT_TRUE (tile (0).getNameLabel().isBeingEdited());

    windowRegainsFocus();
    ASSERT_TRUE (tile (0).getNameLabel().isBeingEdited());
    type ("dge");
    type (returnKey);
    EXPECT_EQ (document.getPatterns()[0]->getName(), "Bridge");
    EXPECT_FALSE (playing());
}
}

//==============================================================================
namespace
{
// A text field of the bars: how to find it, what to type into it, and what a commit leaves.
struct BarField
{
    const char* name;
    std::function<juce::Component& (TrevantMainComponent&)> find;
    juce::String typed;
    std::function<juce::String (TrevantDocument&)> value;
    juce::String committed;   // after Return; Escape keeps what was there
};

juce::Label& editingLabelOf (juce::Component& field)
{
    if (auto* label = dynamic_cast<juce::Label*> (&field))
        return *label;
    return *TestWindow::findIn<juce::Label> (field);
}

const BarField barFields[] = {
    { "tempo", [] (TrevantMainComponent& m) -> juce::Component& { return m.getUpperBar().getTempoLabel(); }, "120",
      [] (TrevantDocument& d) { return juce::String (d.bpm.load(), 2); }, "120.00" },
    { "pattern length", [] (TrevantMainComponent& m) -> juce::Component& { return m.getPatternUpperBar().getLengthCombo(); },
      "16", [] (TrevantDocument& d) { return juce::String (d.getCurrentPattern()->getNumBeats()); }, "16" },
};

TEST_F (MainWindowFocus, AfterReturnOrEscapeInABarFieldTheWindowKeysWorkAgain)
{
    for (const auto& field : barFields)
    {
        for (const auto& ending : { returnKey, escapeKey })
        {
            SCOPED_TRACE (juce::String (field.name) + (ending == returnKey ? " with Return" : " with Escape"));
            auto& component = field.find (*main);
            auto& label = editingLabelOf (component);
            const auto before = field.value (document);

            const auto at = main->getLocalPoint (&label, label.getLocalBounds().getCentre()).toFloat();
            window->click (at);
            TestWindow::pumpUntil ([&label] { return label.isBeingEdited(); });
            ASSERT_TRUE (label.isBeingEdited());

            type (field.typed);   // over the shown text, which the editor opens selected
            type (ending);
            EXPECT_FALSE (label.isBeingEdited());
            EXPECT_EQ (field.value (document), ending == returnKey ? field.committed : before);
            EXPECT_FALSE (playing());

            type (spaceKey);
            EXPECT_TRUE (playing()) << "Space did not reach the window";
            type (spaceKey);
            EXPECT_FALSE (playing());
        }
    }
}

// Without a window manager nobody hands the focus on when a window closes: the X server gives it
// to the screen's root, and the main window would wait for a click.
TEST_F (MainWindowFocus, AfterADialogClosesTheWindowKeysWorkAgainAtOnce)
{
    struct Opening
    {
        const char* title;
        std::function<void (TrevantMainComponent&)> open;
    };

    const Opening openings[] = {
        { "Setting", [] (TrevantMainComponent& m) { TestWindow::clickComponent (m.getCommonBar().getConfigButton()); } },
        { "Information", [] (TrevantMainComponent& m) { TestWindow::clickComponent (m.getUpperBar().getInformationButton()); } },
        { "File", [] (TrevantMainComponent& m) { TestWindow::clickComponent (m.getUpperBar().getOpenSaveButton()); } },
    };

    for (const auto& opening : openings)
    {
        SCOPED_TRACE (opening.title);
        opening.open (*main);
        juce::DialogWindow* found = nullptr;
        TestWindow::pumpUntil ([&] {
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* d = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    if (d->getName() == opening.title && d->isShowing())
                        found = d;
            return found != nullptr;
        });
        ASSERT_NE (found, nullptr);
        const juce::Component::SafePointer<juce::DialogWindow> dialog (found);
        auto* dialogPeer = dialog->getPeer();
        ASSERT_NE (dialogPeer, nullptr);
        TestWindow::pumpUntil ([dialogPeer] { return dialogPeer->isFocused(); }, 2000);
        ASSERT_TRUE (dialogPeer->isFocused());
        ASSERT_FALSE (window->peer().isFocused());

        dialogPeer->handleKeyPress (escapeKey);
        TestWindow::pumpUntil ([&dialog] { return dialog == nullptr; });
        ASSERT_EQ (dialog, nullptr);
        TestWindow::pumpUntil ([this] { return window->peer().isFocused(); }, 1000);

        EXPECT_TRUE (window->peer().isFocused()) << "the main window did not get the keyboard back";
        EXPECT_TRUE (main->hasKeyboardFocus (true));
        type (spaceKey);
        EXPECT_TRUE (playing());
        type (spaceKey);
        EXPECT_FALSE (playing());
    }
}
}

namespace
{
// The "File" dialog opens with its name field holding the keys and its text selected: a name
// typed at once replaces the one shown. Return stays in the field; Escape closes the dialog.
TEST_F (MainWindowFocus, TheFileDialogsNameFieldTakesTheKeysWhenItOpens)
{
    const auto typedSong = SongFolders::getUserDataRoot().getChildFile ("abc.sng");
    ScreenUser person;
    ASSERT_TRUE (person.ok());

    // Keys through the dialog's peer, without a window manager (the dialog's window has the focus
    // at once) and with one (it hands the window the focus a moment later); and from the
    // keyboard through the X server.
    enum class Keys { peer, peerWithWindowManager, keyboard };

    for (const auto keys : { Keys::peer, Keys::peerWithWindowManager, Keys::keyboard })
    {
        SCOPED_TRACE (keys == Keys::peer       ? "through the peer"
                      : keys == Keys::keyboard ? "from the keyboard"
                                               : "through the peer, with a window manager");
        TestWindow::clickComponent (main->getUpperBar().getOpenSaveButton());
        const juce::Component::SafePointer<juce::DialogWindow> dialog (DesktopHelpers::findDialog ("File"));
        ASSERT_NE (dialog, nullptr);
        auto* dialogPeer = dialog->getPeer();
        ASSERT_NE (dialogPeer, nullptr);
        auto& field = document.getFileChooser()->getNameField();
        EXPECT_EQ (field.getText(), "Unnamed");

        if (keys == Keys::peerWithWindowManager)
        {
            dialogPeer->handleFocusLoss();
            TestWindow::pump (20);
            dialogPeer->handleFocusGain();
        }
        TestWindow::pumpUntil ([dialogPeer] { return dialogPeer->isFocused(); }, 2000);
        TestWindow::pump (50);

        const auto press = [&] (const juce::KeyPress& key, const char* keyName)
        {
            if (keys == Keys::keyboard)
                person.typeKey (keyName);
            else
                dialogPeer->handleKeyPress (key);
            TestWindow::pump (20);
        };

        press (juce::KeyPress ('a', {}, 'a'), "a");
        press (juce::KeyPress ('b', {}, 'b'), "b");
        press (juce::KeyPress ('c', {}, 'c'), "c");
        EXPECT_TRUE (field.hasKeyboardFocus (false));
        EXPECT_EQ (field.getText(), "abc");

        press (returnKey, "Return");
        TestWindow::pump (50);
        EXPECT_NE (dialog, nullptr) << "Return closed the dialog";
        EXPECT_FALSE (typedSong.exists());

        if (dialog != nullptr)
            press (escapeKey, "Escape");
        TestWindow::pumpUntil ([&dialog] { return dialog == nullptr; });
        EXPECT_EQ (dialog, nullptr) << "Escape did not close the dialog";
        EXPECT_FALSE (typedSong.exists());
        EXPECT_TRUE (document.getFilePath().isEmpty());

        if (dialog != nullptr)
            document.closeFileDialog();
        TestWindow::pumpUntil ([] { return DesktopHelpers::findDialog ("File", 0) == nullptr; });
    }
}
}

namespace
{
class HostedMainWindowFocus : public MainWindowFocus
{
protected:
    HostedMainWindowFocus() : MainWindowFocus (true) {}
};

// The plug-in's bar has the shift in beats, a text field.
TEST_F (HostedMainWindowFocus, AfterReturnOrEscapeInTheShiftFieldTheWindowKeysWorkAgain)
{
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::ctrlModifier, 0);
    auto& shift = main->getUpperBar().getShiftEditor();
    ASSERT_FALSE (shift.getBounds().isEmpty());

    for (const auto& ending : { returnKey, escapeKey })
    {
        SCOPED_TRACE (ending == returnKey ? "Return" : "Escape");
        const auto patterns = document.getPatterns().size();
        PatternListCommands::addPattern (document);
        TestWindow::pump (20);

        window->click (main->getLocalPoint (&shift, shift.getLocalBounds().getCentre()).toFloat());
        ASSERT_TRUE (shift.hasKeyboardFocus (false));
        shift.selectAll();
        type ("2");
        type (ending);
        EXPECT_FALSE (shift.hasKeyboardFocus (true));
        EXPECT_EQ (shift.getText(), ending == returnKey ? "2.0 beats" : "0.0 beats");

        // Undo reaches the window (in the field it would undo the typing).
        type (ctrlZ);
        EXPECT_EQ (document.getPatterns().size(), patterns);
        document.shiftPpq.store (0.0);
        shift.setValue (0.0, false);
    }
}
}

namespace
{
// Parts of the window that take no keys themselves, and where in them a click lands.
struct KeylessPart
{
    const char* name;
    std::function<juce::Component& (TrevantMainComponent&)> find;
    std::function<juce::Point<int> (juce::Component&)> at;
};

juce::Point<int> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre(); }

const KeylessPart keylessParts[] = {
    { "the Play cell", [] (TrevantMainComponent& m) -> juce::Component& { return m.getUpperBar().getTransport(); },
      centreOf },
    { "the Stop cell", [] (TrevantMainComponent& m) -> juce::Component& { return m.getUpperBar().getTransport(); },
      [] (juce::Component& c) { return juce::Point<int> (c.getWidth() / 6, c.getHeight() / 2); } },
    { "the lit view switch", [] (TrevantMainComponent& m) -> juce::Component& { return m.getUpperBar().getViewSwitch(); },
      [] (juce::Component& c) { return juce::Point<int> (c.getWidth() / 4, c.getHeight() / 2); } },
    { "the upper bar's background", [] (TrevantMainComponent& m) -> juce::Component& { return m.getUpperBar(); },
      [] (juce::Component& c) { return juce::Point<int> (c.getWidth() * 3 / 5, 1); } },
    { "the lit edit tool", [] (TrevantMainComponent& m) -> juce::Component& { return m.getPatternUpperBar().getToolSwitch(); },
      [] (juce::Component& c) { return juce::Point<int> (c.getWidth() / 10, c.getHeight() / 2); } },
    { "the common bar's title", [] (TrevantMainComponent& m) -> juce::Component& { return m.getCommonBar().getTitleLabel(); },
      centreOf },
};

// A click there leaves the keys with the window: Space plays and stops, and no field took it.
TEST_F (MainWindowFocus, AClickOnAPartThatTakesNoKeysLeavesThemWithTheWindow)
{
    const auto tempo = document.bpm.load();

    for (const auto& part : keylessParts)
    {
        SCOPED_TRACE (part.name);
        auto& component = part.find (*main);
        window->click (main->getLocalPoint (&component, part.at (component)).toFloat());
        TestWindow::pump (20);
        if (playing())
            type (spaceKey);
        ASSERT_FALSE (playing());

        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), main.get());
        type (spaceKey);
        EXPECT_TRUE (playing()) << "Space did not reach the window";
        type (spaceKey);
        EXPECT_FALSE (playing());
    }

    // Nothing was typed into a field that would commit it when the focus leaves.
    TestWindow::clickComponent (main->getPatternView().getTrackPanel (0)->getPianoRoll());
    TestWindow::pump (20);
    EXPECT_EQ (document.bpm.load(), tempo);
    EXPECT_FALSE (document.isModified());
}

// In the plug-in the bar has the shift field: a click beside it leaves it alone, and Return
// presses no button the click did not press.
TEST_F (HostedMainWindowFocus, AClickOnAPartThatTakesNoKeysLeavesTheShiftFieldAlone)
{
    auto& shift = main->getUpperBar().getShiftEditor();
    PatternListCommands::addPattern (document);
    TestWindow::pump (20);
    const auto patterns = document.getPatterns().size();

    for (const auto& part : keylessParts)
    {
        SCOPED_TRACE (part.name);
        auto& component = part.find (*main);
        window->click (main->getLocalPoint (&component, part.at (component)).toFloat());
        TestWindow::pump (20);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), main.get());
        type ("5");
        type (returnKey);
        EXPECT_EQ (shift.getText(), "0.0 beats");
        EXPECT_EQ (document.shiftPpq.load(), 0.0);
        EXPECT_EQ (document.getPatterns().size(), patterns) << "Return made a new song";
    }
}
}

namespace
{
// The buttons, lists and cells of the window's bars, its track rows and their rolls; not those of
// the windows inside it (a modifier's, the chord tools'), nor the scroll bars' arrows.
void collectBarControls (juce::Component& parent, juce::Array<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (dynamic_cast<juce::ResizableWindow*> (child) != nullptr || dynamic_cast<juce::ScrollBar*> (child) != nullptr)
            continue;
        if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
            || dynamic_cast<ConitguousButton*> (child) != nullptr)
            found.add (child);
        collectBarControls (*child, found);
    }
}

// As tool bars' controls do, none of them takes the keys from the part that has them on a click
// (the roll with its selected notes): a click acts, a pick from a list sets the list, and the
// keys stay. Tab still reaches them.
void expectNoBarControlTakesTheKeysOnAClick (TrevantMainComponent& main)
{
    juce::Array<juce::Component*> controls;
    collectBarControls (main, controls);
    EXPECT_GT (controls.size(), 30);

    for (auto* control : controls)
    {
        const auto where = main.getLocalArea (control, control->getLocalBounds());
        EXPECT_FALSE (control->getMouseClickGrabsKeyboardFocus())
            << "a click on \"" << control->getName() << "\" (" << typeid (*control).name() << ", at " << where.toString()
            << ") takes the keys";
    }
}

TEST_F (MainWindowFocus, NoButtonOrListOfTheBarsTakesTheKeysOnAClick)
{
    // The song view's bar too.
    expectNoBarControlTakesTheKeysOnAClick (*main);
}

TEST_F (HostedMainWindowFocus, NoButtonOrListOfTheBarsTakesTheKeysOnAClick)
{
    expectNoBarControlTakesTheKeysOnAClick (*main);
}

// In the plug-in the beat nudges step the shift: they start from a shift typed in the field and
// not yet entered, which keeps the keys.
TEST_F (HostedMainWindowFocus, ABeatNudgeStartsFromTheShiftTypedInTheField)
{
    auto& shift = main->getUpperBar().getShiftEditor();
    auto& forward = main->getUpperBar().getNudgeButton (UpperBar::beatForward);

    window->click (main->getLocalPoint (&shift, shift.getLocalBounds().getCentre()).toFloat());
    ASSERT_TRUE (shift.hasKeyboardFocus (false));
    shift.selectAll();
    type ("2");
    window->click (main->getLocalPoint (&forward, forward.getLocalBounds().getCentre()).toFloat());

    EXPECT_EQ (document.shiftPpq.load(), 3.0);
    EXPECT_EQ (shift.getText(), "3.0 beats");

    // A nudge with nothing typed steps what the field holds.
    window->click (main->getLocalPoint (&forward, forward.getLocalBounds().getCentre()).toFloat());
    EXPECT_EQ (document.shiftPpq.load(), 4.0);
}
}
