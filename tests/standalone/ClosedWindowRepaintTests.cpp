// What a person sees when a list, a question or a dialog of the program closes and they touch
// nothing more: what it covered, and what the pick changed, shows at once. The mouse and keys go
// through the X server (XTEST) and the picture is read back from it, as a person meets the
// program; without a window manager and with one, on a quiet machine and on a busy one.

#include "chords/ChordInputWindow.h"
#include "editors/PatternUpperBar.h"
#include "editors/UpperBar.h"
#include "modifiers/editors/TransformationEditors.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FolderMenuSteps.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/SessionSteps.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct Conditions
{
    bool windowManager;
    bool busy;
};

// Threads that keep processors busy while they live.
class BusyMachine
{
public:
    explicit BusyMachine (int threads)
    {
        for (int i = 0; i < threads; ++i)
            spinners.emplace_back ([this]
            {
                volatile unsigned long n = 0;
                while (! stop.load (std::memory_order_relaxed))
                    n = n + 1;
            });
    }

    ~BusyMachine()
    {
        stop = true;
        for (auto& t : spinners)
            t.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> spinners;
};

// The item of the open popup menu that shows that text.
juce::Component* menuItem (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* inside = menuItem (*child, text))
            return inside;
    }
    return nullptr;
}

juce::Component* openMenu()
{
    auto* menu = DesktopHelpers::findMenu (TestWindow::patientMs);
    // Popup menus ignore a release that comes right after they open, as a hand's would not.
    TestWindow::pump (300);
    return menu;
}

juce::Point<int> centreOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }

// Where a combo box's arrow is: a click there opens the list (the text of an editable box takes
// a click on it for typing).
juce::Point<int> arrowOf (juce::ComboBox& box)
{
    const auto area = box.getScreenBounds();
    return { area.getRight() - area.getHeight() / 2, area.getCentreY() };
}

bool isGone (const juce::Component::SafePointer<juce::Component>& window)
{
    return window == nullptr || ! window->isShowing();
}

const Conditions allConditions[] = { { false, false }, { true, false }, { false, true }, { true, true } };

juce::String nameOf (Conditions c)
{
    return juce::String (c.windowManager ? "with a window manager" : "without a window manager")
           + (c.busy ? ", busy" : ", quiet");
}

// Each case runs under every condition: whether a close strands its picture depends on the
// moment the server's events come, and a window manager sends events of its own.
class ClosedWindowRepaint : public ::testing::Test
{
protected:
    void forEachCondition (const std::function<void()>& steps)
    {
        for (auto conditions : allConditions)
        {
            SCOPED_TRACE (nameOf (conditions));
            start (conditions);
            if (! HasFatalFailure())
                steps();
            stop();
        }
    }

    void start (Conditions conditions)
    {
        ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

        if (conditions.windowManager)
        {
            windowManager = std::make_unique<FramingWindowManagerProcess>();
            ASSERT_TRUE (windowManager->isManaging());
        }

        if (conditions.busy)
            busy = std::make_unique<BusyMachine> (2);

        userDataFolder().createDirectory();
        session = std::make_unique<ProgramSession> (FakeMidiSystem::create());
        auto& window = session->window();
        ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.isShowing() && window.getPeer()->isFocused(); }));
        TestWindow::pump (300);
    }

    void stop()
    {
        // Nothing of one round stays for the next.
        while (auto* alert = ProgramSession::findAlert ({}, 0))
        {
            const juce::Component::SafePointer<juce::Component> safe (alert);
            alert->exitModalState (0);
            TestWindow::pumpUntil ([&safe] { return safe == nullptr; });
        }
        if (session != nullptr)
            document().closeFileDialog();
        session.reset();
        busy.reset();
        windowManager.reset();
        userDataFolder().deleteRecursively();
    }

    TrevantMainComponent& main() { return session->mainComponent(); }
    TrevantDocument& document() { return session->document(); }

    // A window's area on the screen, with its frame when a window manager decorates it (windows
    // with a title bar of the system's).
    juce::Rectangle<int> framedArea (juce::Component& window) const
    {
        auto area = window.getScreenBounds();
        const bool framed = windowManager != nullptr && window.getPeer() != nullptr
                            && (window.getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;
        if (framed)
            area = juce::BorderSize<int> (FramingWindowManagerProcess::frameTop, FramingWindowManagerProcess::frameLeft,
                                          FramingWindowManagerProcess::frameBottom, FramingWindowManagerProcess::frameRight)
                       .addedTo (area);
        return area;
    }

    // How many pixels of the screen area (within the main window) differ from what the program's
    // windows paint there now.
    int differingPixels (juce::Rectangle<int> area)
    {
        const auto mainArea = session->window().getScreenBounds();
        area = area.getIntersection (mainArea);
        if (area.isEmpty())
            return 0;

        const auto expected = session->screenGrab().getClippedImage (area - mainArea.getPosition());
        const auto shown = person.grab (area);

        // Frames of the windows still open are the window manager's picture, not the program's.
        juce::RectangleList<int> frames;
        if (windowManager != nullptr)
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c != &session->window() && c->isShowing())
                {
                    juce::RectangleList<int> ring (framedArea (*c));
                    ring.subtract (c->getScreenBounds());
                    frames.add (ring);
                }
        }

        // A part painted alone can differ by a shade at its edge from the whole painted at once.
        const auto differs = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getGreen() - b.getGreen()) > 8
                   || std::abs (a.getBlue() - b.getBlue()) > 8;
        };

        int differing = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (! frames.containsPoint (area.getPosition() + juce::Point<int> (x, y))
                    && differs (expected.getPixelAt (x, y), shown.getPixelAt (x, y)))
                    ++differing;
        return differing;
    }

    // The screen shows what the program paints over these areas, within a moment and with nothing
    // else done. Without a fix nothing comes: the picture waits for the next input.
    void expectShownAtOnce (const juce::Array<juce::Rectangle<int>>& areas, const juce::String& what)
    {
        int differing = 0;
        const bool shown = TestWindow::pumpUntil ([&]
        {
            differing = 0;
            for (auto& a : areas)
                differing += differingPixels (a);
            return differing == 0;
        });

        EXPECT_TRUE (shown) << what << ": " << differing << " pixels still show the closed window or the old state";
    }

    ScreenUser person;
    std::unique_ptr<FramingWindowManagerProcess> windowManager;
    std::unique_ptr<BusyMachine> busy;
    std::unique_ptr<ProgramSession> session;
};

// Rounds of open and close under each condition.
constexpr int rounds = 3;

TEST_F (ClosedWindowRepaint, PatternLengthList)
{
    forEachCondition ([this]
    {
        auto& combo = main().getPatternUpperBar().getLengthCombo();

        for (int round = 0; round < rounds; ++round)
        {
            const int beats = round % 2 == 0 ? 16 : 8;
            SCOPED_TRACE (juce::String (beats) + " beats");

            person.click (arrowOf (combo));
            auto* menu = openMenu();
            ASSERT_NE (menu, nullptr);
            auto* item = menuItem (*menu, juce::String (beats) + " beats");
            ASSERT_NE (item, nullptr);
            const auto listArea = menu->getScreenBounds();
            const juce::Component::SafePointer<juce::Component> list (menu);

            person.click (centreOf (*item));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isGone (list); }));
            EXPECT_EQ (document().getCurrentPattern()->getNumBeats(), beats);
            expectShownAtOnce ({ listArea, combo.getScreenBounds() }, "the list");
        }
    });
}

TEST_F (ClosedWindowRepaint, VelocityTransformTypeList)
{
    forEachCondition ([this]
    {
        auto& row = SessionSteps::row (*session, 0);
        auto* button = SessionSteps::modifierButton (row, "TransformationVelocity");
        ASSERT_NE (button, nullptr);
        const auto body = button->getScreenBounds();
        person.click ({ body.getX() + body.getHeight() + (body.getWidth() - body.getHeight()) / 2, body.getCentreY() });

        PeriodicWaveEditor* editor = nullptr;
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return (editor = SessionSteps::findVisible<PeriodicWaveEditor> (main())) != nullptr; }));
        // The clicks go to where the X server shows the editor's window: on a busy machine a
        // window manager may still be framing it when the program counts it as shown.
        auto* editorWindow = editor->getTopLevelComponent();
        ASSERT_TRUE (TestWindow::pumpUntil ([&]
        {
            auto* peer = editorWindow->getPeer();
            return peer != nullptr && person.placeOf (peer->getNativeHandle()) == editorWindow->getScreenBounds();
        }));
        TestWindow::pump (300);
        auto& typeBox = editor->getTypeBox();

        for (int round = 0; round < rounds; ++round)
        {
            const juce::String type = round % 2 == 0 ? "SAWTOOTH" : "SINUSOID";
            SCOPED_TRACE (type);

            person.click (arrowOf (typeBox));
            auto* menu = openMenu();
            ASSERT_NE (menu, nullptr);
            auto* item = menuItem (*menu, type);
            ASSERT_NE (item, nullptr);
            const auto listArea = menu->getScreenBounds();
            const juce::Component::SafePointer<juce::Component> list (menu);

            person.click (centreOf (*item));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isGone (list); }));
            EXPECT_EQ (typeBox.getText(), type);
            expectShownAtOnce ({ listArea, editor->getScreenBounds() }, "the list");
        }
    });
}

TEST_F (ClosedWindowRepaint, SaveChangesQuestionOverTheFileDialogCancelled)
{
    forEachCondition ([this]
    {
        ASSERT_TRUE (document().saveToFile (userDataFolder().getChildFile ("first.sng"), false));
        document().markChanged();

        person.click (centreOf (main().getUpperBar().getOpenSaveButton()));
        ASSERT_NE (ProgramSession::findDialog ("File"), nullptr);
        auto* chooser = document().getFileChooser();
        TestWindow::pump (300);

        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (round);
            person.click (centreOf (chooser->getLoadButton()));
            auto* question = ProgramSession::findAlert();
            ASSERT_NE (question, nullptr);
            ASSERT_EQ (ProgramSession::messageOf (*question), "Do you want to save changes ?");
            TestWindow::pump (300);
            const auto questionArea = framedArea (*question);
            const juce::Component::SafePointer<juce::Component> safe (question);

            person.click (centreOf (*ProgramSession::buttonOf (*question, "Cancel")));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isGone (safe); }));
            expectShownAtOnce ({ questionArea }, "the question");
        }

        EXPECT_TRUE (document().isModified());
    });
}

TEST_F (ClosedWindowRepaint, RenameQuestionAnsweredWithReturn)
{
    forEachCondition ([this]
    {
        const auto song = userDataFolder().getChildFile ("first.sng");
        ASSERT_TRUE (document().saveToFile (song, false));

        person.click (centreOf (main().getUpperBar().getOpenSaveButton()));
        auto* dialog = ProgramSession::findDialog ("File");
        ASSERT_NE (dialog, nullptr);
        auto& table = document().getFileChooser()->getTable();

        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (round);
            // Once the File dialog has the keys back from the question before: a menu closes at
            // once while none of the program's windows has them.
            auto* menu = FolderMenuSteps::rightClickForMenu (person, *dialog, (table.getRowPosition (0, true) + table.getScreenPosition()).getCentre());
            ASSERT_NE (menu, nullptr);
            // Popup menus ignore a release that comes right after they open, as a hand's would not.
            TestWindow::pump (300);
            auto* rename = menuItem (*menu, "Rename");
            ASSERT_NE (rename, nullptr);
            person.click (centreOf (*rename));

            auto* question = ProgramSession::findAlert ("Rename");
            ASSERT_NE (question, nullptr);
            TestWindow::pump (300);
            const auto questionArea = framedArea (*question);
            const juce::Component::SafePointer<juce::Component> safe (question);

            person.typeKey ("Return");
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isGone (safe); }));
            expectShownAtOnce ({ questionArea }, "the question");
        }

        EXPECT_TRUE (song.existsAsFile());
    });
}

TEST_F (ClosedWindowRepaint, FileDialogSave)
{
    forEachCondition ([this]
    {
        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (round);
            document().markChanged();

            person.click (centreOf (main().getUpperBar().getOpenSaveButton()));
            auto* dialog = ProgramSession::findDialog ("File");
            ASSERT_NE (dialog, nullptr);
            TestWindow::pump (300);
            const auto dialogArea = framedArea (*dialog);
            const juce::Component::SafePointer<juce::Component> safe (dialog);

            person.click (centreOf (document().getFileChooser()->getSaveButton()));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isGone (safe); }));
            EXPECT_FALSE (document().isModified());
            expectShownAtOnce ({ dialogArea, main().getUpperBar().getScreenBounds() }, "the dialog");
        }
    });
}

// The Chord window closed with its close button: all it covered, the tool switch's icons beside
// it included, shows as the program paints it, at the main window's first size and a larger one.
TEST_F (ClosedWindowRepaint, ChordWindowClosedWithItsCloseButton)
{
    forEachCondition ([this]
    {
        auto& window = session->window();
        auto& bar = main().getPatternUpperBar();
        auto& chordWindow = main().getChordWindow();

        for (auto size : { juce::Point<int> (880, 600), juce::Point<int> (1040, 720) })
        {
            SCOPED_TRACE (size.toString());
            window.setSize (size.x, size.y);
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.placeOf (window.getPeer()->getNativeHandle()).getWidth() == size.x; }));
            TestWindow::pump (300);

            // Once: what is left, is left every time.
            person.click (centreOf (bar.getChordButton()));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return chordWindow.isShowing(); }));
            TestWindow::pump (300);
            const auto chordArea = chordWindow.getScreenBounds();
            ASSERT_NE (chordWindow.getCloseButton(), nullptr);

            person.click (centreOf (*chordWindow.getCloseButton()));
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! chordWindow.isShowing(); }));
            expectShownAtOnce ({ chordArea, bar.getScreenBounds() }, "the Chord window");
        }
    });
}
}
