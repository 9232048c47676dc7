#include "EditorTestSupport.h"

#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "modifiers/PluginButton.h"
#include "modifiers/PluginWindow.h"
#include "modifiers/editors/GainAndAccentEditors.h"
#include "modifiers/editors/TransformationEditors.h"
#include "modifiers/editors/cycle/CycleEditor.h"
#include "modifiers/editors/window/PluginWindowLaF.h"
#include "editors/PatternUpperBar.h"
#include "ui/CommonBar.h"
#include "ui/PatternViewComponent.h"
#include "ui/DesktopHelpers.h"
#include "ui/TrevantMainComponent.h"

using namespace EditorTest;

namespace
{
// The main component's part in this: a parent for the windows and a focusable piano roll.
struct MainStandIn : juce::Component
{
    // The piano roll wants the keyboard focus, so a click into it moves the focus out of a shown
    // window; its bounds, x 400 to 800 and y 300 to 500, keep it clear of the windows the tests
    // show at the left.
    MainStandIn()
    {
        pianoRoll.setWantsKeyboardFocus (true);
        addAndMakeVisible (pianoRoll);
        setSize (880, 600);
        pianoRoll.setBounds (400, 300, 400, 200);
    }

    juce::Component pianoRoll;
};

class PluginWindows : public EditorFixture
{
protected:
    // The window is created with new, but it joins windowList and is deleted when that list is
    // cleared, so the returned reference stays valid only until windowList.clear().
    PluginWindow& makeWindow (int index)
    {
        auto& m = modulatorAt (index);
        auto* window = new PluginWindow (m.createEditor(), windowList, m.getDisplayName());
        return *window;
    }

    // Deletes every window, and the editor inside it, before the fixture itself is destroyed.
    void TearDown() override { windowList.clear(); }

    juce::OwnedArray<juce::Component> windowList;
};

// The window wraps its editor in a one-pixel border and a title bar 26 px high above the top
// border, so a 200 x 150 editor sits at (1, 27), giving 1 + 200 + 1 = 202 wide and 27 + 150 + 1 =
// 178 high.
TEST_F (PluginWindows, TheWindowFitsItsEditorAndJoinsTheList)
{
    auto& window = makeWindow (gain);
    ASSERT_EQ (windowList.size(), 1);
    EXPECT_EQ (windowList[0], &window);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_EQ (window.getName(), "Gain Modifier");

    auto* editor = dynamic_cast<GainVelocity::GainVelocityEditor*> (window.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1, 27, 200, 150));
    EXPECT_EQ (window.getWidth(), 202);
    EXPECT_EQ (window.getHeight(), 178);

    // Only a close button, a square at the right end of the title bar, and the pin just left of it.
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getMaximiseButton(), nullptr);
    ASSERT_NE (window.getCloseButton(), nullptr);
    // The close square is as tall as the title bar, 26 px, and ends at the right border: 202 - 1 -
    // 26 = 175. The 22 px pin sits 2 px to its left, at 175 - 2 - 22 = 151, and is centred in the
    // bar at y 3.
    EXPECT_EQ (window.getCloseButton()->getBounds(), juce::Rectangle<int> (175, 1, 26, 26));
    EXPECT_EQ (window.getPinButton().getBounds(), juce::Rectangle<int> (151, 3, 22, 22));
    EXPECT_FALSE (window.isPinned());
    EXPECT_TRUE (window.getPinButton().getClickingTogglesState());

    // The editor goes with the window.
    const juce::Component::SafePointer<juce::Component> content (editor);
    // Clearing the list deletes the window and its content, so the SafePointer becomes null and
    // the editor's listener on the modifier goes with it.
    windowList.clear();
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (modulatorAt (gain).getListeners().size(), 1);   // only the track is left listening
}

TEST_F (PluginWindows, ButtonsAreSquaresFromTheOutsideIn)
{
    PluginWindowLaF lookAndFeel;
    juce::DocumentWindow window ("w", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    juce::TextButton minimise, maximise, close;

    // Each button is a square as tall as the title bar (20 px), laid from the right end inwards:
    // close at 10 + 300 - 20 = 290, then maximise at 270 and minimise at 250.
    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, &minimise, &maximise, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (290, 2, 20, 20));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (270, 2, 20, 20));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (250, 2, 20, 20));

    // With the buttons on the left, close comes first at the bar's left edge x 10, followed by
    // minimise at 30 and maximise at 50.
    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, &minimise, &maximise, &close, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (10, 2, 20, 20));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (30, 2, 20, 20));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (50, 2, 20, 20));

    // A button passed as null takes no place, so close alone still ends at the right end.
    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, nullptr, nullptr, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (290, 2, 20, 20));
}

TEST_F (PluginWindows, ALongTitleEndsBeforeThePin)
{
    PluginWindowLaF lookAndFeel;
    juce::DocumentWindow window ("A very long title of a modifier window that cannot fit", juce::Colours::black,
                                 juce::DocumentWindow::closeButton, false);
    // The title space starts at x 6 and is 150 wide; the pin takes an h-wide square, 26 px, at its
    // right end, so text must stop at 6 + 150 - 26 = 130.
    const int w = 202, h = 26, spaceX = 6, spaceW = 150;

    // The image starts fully transparent, so any pixel brighter than 0.5 that textIn finds was
    // drawn by the title bar code.
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, w, h, spaceX, spaceW, nullptr, false);
    }

    // True when any pixel in the columns fromX up to toX is bright, which is taken to be the
    // title's text.
    auto textIn = [&image] (int fromX, int toX)
    {
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    };

    EXPECT_TRUE (textIn (spaceX, spaceX + 20));                     // starts at the left of the space
    // The long title still reaches the last 20 px before the pin, which shows it is cut at x 130
    // rather than shortened earlier.
    EXPECT_TRUE (textIn (spaceX + spaceW - h - 20, spaceX + spaceW - h));
    EXPECT_FALSE (textIn (spaceX + spaceW - h, w));                 // nothing where the pin sits

    // A short title is centred.
    window.setName ("Gain");
    juce::Image shortImage (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (shortImage);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, w, h, spaceX, spaceW, nullptr, false);
    }
    // The lambda holds image by reference, so assigning the new drawing to it makes textIn look at
    // the short title.
    image = shortImage;
    // A centred short title leaves the left part of the space empty and falls between x 70 and
    // 130.
    EXPECT_FALSE (textIn (0, 70));
    EXPECT_TRUE (textIn (70, 130));
}

TEST_F (PluginWindows, HidesWhenTheFocusLeavesItUnlessPinned)
{
    MainStandIn main;
    TestWindow host (main);
    auto& window = makeWindow (swing);
    std::vector<bool> activeStates;
    window.onActiveStateChanged = [&activeStates] (bool active) { activeStates.push_back (active); };

    // Focus starts on the piano roll, so showing the window has to take the focus from it, and the
    // later click can give the focus back.
    ASSERT_TRUE (host.focus (main.pianoRoll));
    window.showAt (main, { 100, 580 });
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getParentComponent(), &main);
    // Asked for y 580, a window 178 high would hang below the 600 px parent, so it is moved up to
    // 600 - 178 = 422.
    EXPECT_EQ (window.getPosition(), juce::Point<int> (100, 600 - window.getHeight()));   // moved up to fit
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_TRUE (window.hasKeyboardFocus (true));
    EXPECT_FALSE (activeStates.empty());
    EXPECT_TRUE (activeStates.back());

    // A click into the piano roll takes the focus: the window hides.
    host.click (centreIn (main, main.pianoRoll));
    EXPECT_TRUE (main.pianoRoll.hasKeyboardFocus (false));
    EXPECT_FALSE (window.isVisible());

    // Pinned, it stays.
    window.showAt (main, { 20, 20 });
    EXPECT_EQ (window.getPosition(), juce::Point<int> (20, 20));
    host.click (centreIn (main, window.getPinButton()));
    EXPECT_TRUE (window.isPinned());
    // While pinned, a click that moves the focus into the roll leaves the window shown.
    host.click (centreIn (main, main.pianoRoll));
    EXPECT_TRUE (window.isVisible());

    // Its close button hides it and takes the pin off.
    host.click (centreIn (main, *window.getCloseButton()));
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isPinned());
    EXPECT_EQ (windowList.size(), 1);   // hidden, never deleted

    // Shown again, it is where it is asked to be, never above the parent's top.
    window.showAt (main, { 5, -40 });
    // A y of -40 is clamped to 0, while x 5 is kept as asked.
    EXPECT_EQ (window.getPosition(), juce::Point<int> (5, 0));
    EXPECT_TRUE (window.hasKeyboardFocus (true));

    // TearDown runs only after the test body's locals are destroyed, so a window still in the list
    // could call onActiveStateChanged into a destroyed vector.
    windowList.clear();   // before the callback's vector goes
}

TEST_F (PluginWindows, EditsInsideTheWindowKeepItOpen)
{
    MainStandIn main;
    TestWindow host (main);
    auto& window = makeWindow (gain);
    window.showAt (main, { 30, 30 });

    auto* editor = dynamic_cast<ModulatorComponent*> (window.getContentComponent());
    ASSERT_NE (editor, nullptr);
    auto& knob = editor->getIntensityKnob().getSlider();
    const auto centre = centreIn (main, knob);
    host.press (centre);
    host.drag (centre.translated (0.0f, -30.0f));
    // Pressing, dragging and releasing the knob keeps the focus inside the window, so it stays
    // shown, and the whole drag is recorded as a single undo step.
    host.release (centre.translated (0.0f, -30.0f));

    EXPECT_TRUE (window.isVisible());
    EXPECT_GT (modulatorAt (gain).getIntensity(), 0.0);
    EXPECT_EQ (records(), 1);
    windowList.clear();
}
}

//==============================================================================
namespace
{
// The main window with its first track row: the row's modifier windows open from their buttons,
// and everything goes in through the window's peer.
class ModifierWindowInMain : public ::testing::Test
{
public:   // the table's edits below work through it
    void SetUp() override
    {
        // The main component is built on the fixture's own document. The pump lets its queued
        // messages run before the focus is set on it.
        main = std::make_unique<TrevantMainComponent> (&document);
        window = std::make_unique<TestWindow> (*main);
        TestWindow::pump (50);
        ASSERT_TRUE (window->focus (*main));
    }

    void TearDown() override
    {
        // Open menus are dismissed and their messages pumped while the peer still exists. The
        // window goes before main because it holds main.
        juce::PopupMenu::dismissAllActiveMenus();
        TestWindow::pump (50);
        window.reset();
        main.reset();
    }

    // The first track row; the document is assumed to have at least one track.
    TrackPanel& row() { return *main->getPatternView().getTrackPanel (0); }

    // The windows are children of the main component, so this returns the first visible
    // PluginWindow among its direct children, or null when none is shown.
    PluginWindow* shownWindow()
    {
        for (auto* child : main->getChildren())
            if (auto* w = dynamic_cast<PluginWindow*> (child); w != nullptr && w->isVisible())
                return w;
        return nullptr;
    }

    // Clicks the row's modifier buttons until the window showing an editor of that type is open;
    // each other window is closed with its close button, as it opens over the buttons.
    template <typename Editor>
    std::pair<PluginWindow*, Editor*> open()
    {
        // At most one window is shown at a time, because each window that is not the one sought is
        // closed before the next button is clicked. If no button opens a matching editor, the
        // failure is reported and nulls are returned, which the callers assert against.
        for (auto& button : row().getModifierButtons())
        {
            window->click (centreIn (*main, *button));
            TestWindow::pump (50);

            if (auto* w = shownWindow())
            {
                if (auto* editor = TestWindow::findIn<Editor> (*w))
                    return { w, editor };

                window->click (centreIn (*main, *w->getCloseButton()));
            }
        }

        ADD_FAILURE() << "no such modifier window";
        return { nullptr, nullptr };
    }

    bool type (const juce::KeyPress& press)
    {
        // Handlers that read ModifierKeys::currentModifiers see the key's modifiers, Ctrl for
        // example, only while the press is handled; they are reset afterwards so later events
        // carry none. The result is whether the peer used the key.
        juce::ModifierKeys::currentModifiers = press.getModifiers();
        const bool used = window->peer().handleKeyPress (press);
        juce::ModifierKeys::currentModifiers = {};
        TestWindow::pump (20);
        return used;
    }

    // A click as the X server makes it: the press brings the pressed window (a popup menu's) to the
    // front with the keyboard focus, which leaves the main window meanwhile.
    static void clickAsX (juce::Component& target)
    {
        // toFront (true) moves the keyboard focus to the menu's own window, as the X server would,
        // before the click reaches the item.
        target.getTopLevelComponent()->getPeer()->toFront (true);
        TestWindow::pump (50);
        TestWindow::clickComponent (target);
        TestWindow::pump (200);
    }

    // Opens a combo box's list with a click and picks the entry with the mouse.
    void pick (juce::ComboBox& box, int entry)
    {
        // Opening a list shows a popup menu whose child components are its entries, in order, so
        // entry must be below the child count. The ASSERTs return from pick at once when they
        // fail.
        window->click (centreIn (*main, box));
        auto* menu = DesktopHelpers::findMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_GT (menu->getNumChildComponents(), entry);
        clickAsX (*menu->getChildComponent (entry));
    }

    TrevantDocument document;
    std::unique_ptr<TrevantMainComponent> main;
    std::unique_ptr<TestWindow> window;
};

TEST_F (ModifierWindowInMain, EditsInsideKeepItOpenAndAClickOutsideStillHidesIt)
{
    using TimingEditor = LargeFluctuationTiming::LargeFluctuationEditor;
    using VelocityEditor = LargeFluctuationVelocity::LargeFluctuationVelocityEditor;
    using CycleEditor = ArbitralDrawModulator::ModComp;

    // One named edit made inside a modifier window; it opens that window itself through open.
    struct Edit
    {
        const char* name;
        std::function<void (ModifierWindowInMain&)> make;
    };

    const Edit edits[] = {
        { "a pick in Snap", [] (ModifierWindowInMain& t)
          {
              auto [w, editor] = t.open<TimingEditor>();
              ASSERT_NE (editor, nullptr);
              // The other of the first two entries is picked, so the selection surely changes.
              const int before = editor->getSnapBox().getSelectedItemIndex();
              t.pick (editor->getSnapBox(), before == 0 ? 1 : 0);
              EXPECT_NE (editor->getSnapBox().getSelectedItemIndex(), before);
          } },
        { "a pick in Type", [] (ModifierWindowInMain& t)
          {
              auto [w, editor] = t.open<TimingEditor>();
              ASSERT_NE (editor, nullptr);
              t.pick (editor->getTypeBox(), 4);
              EXPECT_EQ (editor->getTypeBox().getText(), "TRIANGLE");
          } },
        { "a knob value typed and Return", [] (ModifierWindowInMain& t)
          {
              auto [w, editor] = t.open<TimingEditor>();
              ASSERT_NE (editor, nullptr);
              auto& knob = editor->getIntensityKnob().getSlider();
              auto* box = TestWindow::findIn<juce::Label> (knob);
              ASSERT_NE (box, nullptr);
              // A double-click normally opens the knob's text box for editing; if it does not, one
              // more click is tried before editing is required.
              t.window->doubleClick (centreIn (*t.main, *box));
              if (! box->isBeingEdited())
                  t.window->click (centreIn (*t.main, *box));
              ASSERT_TRUE (box->isBeingEdited());
              box->getCurrentTextEditor()->selectAll();
              // Each character goes in through the peer, as a typed key would.
              for (auto c : juce::String ("40"))
                  t.type (juce::KeyPress (c, {}, c));
              t.type (juce::KeyPress (juce::KeyPress::returnKey));
              TestWindow::pump (100);
              EXPECT_EQ (knob.getValue(), 40.0);
          } },
        { "the cycle menu's Clear", [] (ModifierWindowInMain& t)
          {
              auto [w, cycle] = t.open<CycleEditor>();
              ASSERT_NE (cycle, nullptr);
              const auto at = centreIn (*t.main, *cycle);
              t.window->rightClick (at);
              auto* menu = DesktopHelpers::findMenu();
              ASSERT_NE (menu, nullptr);
              clickAsX (*menu->getChildComponent (0));
          } },
        { "an undo that disables the focused slider", [] (ModifierWindowInMain& t)
          {
              auto [w, editor] = t.open<VelocityEditor>();
              ASSERT_NE (editor, nullptr);
              t.pick (editor->getTypeBox(), 5);
              auto& duty = editor->getDutyRatioSlider();
              ASSERT_TRUE (duty.isEnabled());
              // The pick in Type has enabled the duty slider. The click both focuses it and moves
              // it; pumping 750 ms lets the slider's gesture end so that move is a step of its
              // own. The first Ctrl+Z undoes only the move, leaving the slider enabled; the second
              // undoes the pick and disables it.
              t.window->click (centreIn (*t.main, duty));   // moves it too: a step of its own
              ASSERT_TRUE (duty.hasKeyboardFocus (true));
              TestWindow::pump (750);                         // the slider's gesture ends
              t.type (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
              EXPECT_TRUE (duty.isEnabled());
              t.type (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
              EXPECT_FALSE (duty.isEnabled());
          } },
        { "another program's window taking the keyboard for a while", [] (ModifierWindowInMain& t)
          {
              auto [w, editor] = t.open<TimingEditor>();
              ASSERT_NE (editor, nullptr);
              // The main window loses the keyboard and gets it back, and the modifier window has
              // to be still shown afterwards.
              t.window->peer().handleFocusLoss();
              TestWindow::pump (200);
              t.window->peer().handleFocusGain();
              TestWindow::pump (100);
          } },
    };

    // Each edit must leave its window shown. After that, a loss of focus followed by a click in
    // the roll has to hide it. The undo history is cleared so the next edit starts from an empty
    // one.
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        edit.make (*this);
        TestWindow::pump (200);

        auto* shown = shownWindow();
        EXPECT_NE (shown, nullptr) << "the window hid";
        if (shown == nullptr)
            continue;

        // The keyboard left with nobody, then a click into the piano roll: that hides it.
        window->peer().handleFocusLoss();
        TestWindow::pump (50);
        auto& roll = row().getPianoRoll();
        const auto rollArea = main->getLocalArea (&roll, roll.getLocalBounds());
        // The point is 20 px inside the roll's right edge, at its vertical centre, in main's
        // coordinates.
        window->click ({ (float) rollArea.getRight() - 20.0f, (float) rollArea.getCentreY() });
        // The window hears of the focus's move in a message.
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return ! shown->isVisible(); }));
        document.getActionManager().clear();
    }
}

// The tool bars' buttons and lists leave the keys where they are on a click (inside the window,
// perhaps): a press on one still takes the window away, as a press on the roll does.
TEST_F (ModifierWindowInMain, APressOnAToolBarsButtonOrListHidesIt)
{
    using TimingEditor = LargeFluctuationTiming::LargeFluctuationEditor;

    // Where each control is pressed: its centre, a sixth of the way across its width for the tool
    // switch, or the arrow.
    const auto middle = [] (juce::Component& c) { return c.getLocalBounds().getCentre(); };
    const auto firstCell = [] (juce::Component& c) { return juce::Point<int> (c.getWidth() / 6, c.getHeight() / 2); };
    // The arrow: an editable list's text takes a click for typing.
    const auto arrow = [] (juce::Component& c) { return juce::Point<int> (c.getWidth() - c.getHeight() / 2, c.getHeight() / 2); };

    const struct
    {
        const char* name;
        std::function<juce::Component& (ModifierWindowInMain&)> control;
        std::function<juce::Point<int> (juce::Component&)> at;
        bool opensList;
    } presses[] = {
        { "the undo arrow", [] (ModifierWindowInMain& t) -> juce::Component& { return t.main->getCommonBar().getUndoButton(); },
          middle, false },
        { "the lit select tool", [] (ModifierWindowInMain& t) -> juce::Component& { return t.main->getPatternUpperBar().getToolSwitch(); },
          firstCell, false },
        { "the pattern's length list", [] (ModifierWindowInMain& t) -> juce::Component& { return t.main->getPatternUpperBar().getLengthCombo(); },
          arrow, true },
        { "the row's steps/beat list", [] (ModifierWindowInMain& t) -> juce::Component& { return t.row().getStepsCombo(); },
          arrow, true },
        { "the roll's fold toggle", [] (ModifierWindowInMain& t) -> juce::Component& { return t.row().getPianoRoll().getFoldToggle(); },
          middle, false },
    };

    // Each press first opens a fresh timing window, and that press alone must hide it.
    for (const auto& press : presses)
    {
        SCOPED_TRACE (press.name);
        auto [w, editor] = open<TimingEditor>();
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (w->isVisible());

        auto& control = press.control (*this);
        window->click (main->getLocalPoint (&control, press.at (control)).toFloat());
        EXPECT_FALSE (w->isVisible());

        if (press.opensList)
        {
            // A list's press opens its menu. The menu is dismissed, and the test waits until it
            // has gone, so it cannot take the next iteration's clicks.
            EXPECT_NE (DesktopHelpers::findMenu (TestWindow::patientMs), nullptr);
            juce::PopupMenu::dismissAllActiveMenus();
            TestWindow::pumpUntil ([] { return DesktopHelpers::findMenu (0) == nullptr; });
        }
        document.getActionManager().clear();
    }
}
}
