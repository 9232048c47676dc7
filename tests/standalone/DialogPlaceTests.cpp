// Questions and the File dialog open whole, centred over the window they belong to, also right
// after a list closed and under a window manager that frames a window in steps (first in a frame
// at the screen's corner, then moved to its place, as openbox does). The File dialog never keeps a
// size it cannot be used at. Where the windows are is read from the X server; the mouse and keys
// go through it.

#include "editors/PatternUpperBar.h"
#include "editors/UpperBar.h"
#include "editors/bars/MidiImportChooser.h"
#include "modifiers/PluginWindow.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FolderMenuSteps.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "support/SessionSteps.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/DirectoryView.h"
#include "ui/DesktopHelpers.h"

#include <gtest/gtest.h>

namespace
{
enum class DialogFraming
{
    none,
    inSteps,
    atOnce
};

juce::String framingName (DialogFraming f)
{
    return f == DialogFraming::none ? "no window manager" : f == DialogFraming::inSteps ? "framed in steps" : "framed at once";
}

std::unique_ptr<FramingWindowManagerProcess> startDialogWindowManager (DialogFraming f)
{
    if (f == DialogFraming::none)
        return {};
    auto manager = std::make_unique<FramingWindowManagerProcess> (f == DialogFraming::inSteps);
    EXPECT_TRUE (manager->isManaging());
    return manager;
}

bool allButtonsInside (juce::Component& window, juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible()
                                                           && ! window.getLocalBounds().contains (window.getLocalArea (b, b->getLocalBounds())))
            return false;
        if (! allButtonsInside (window, *child))
            return false;
    }
    return true;
}

// The window shows on the screen where the program has it, centred over the other, with every
// button inside; and still does a while later (a window manager answers requests at its pace).
void expectDialogWholeAndCentred (ScreenUser& person, juce::Component& window, juce::Component& over)
{
    const juce::Component::SafePointer<juce::Component> safe (&window);
    juce::String seen;
    const auto placed = [&]
    {
        if (safe == nullptr)
            return false;
        const auto area = window.getScreenBounds();
        const auto shown = person.placeOf (window.getPeer()->getNativeHandle());
        const auto centre = over.getScreenBounds().getCentre();
        seen = "shown at " + shown.toString() + ", the program has " + area.toString() + ", centre of the window below "
               + centre.toString();
        if (shown != area || std::abs (area.getCentreX() - centre.x) > 1 || std::abs (area.getCentreY() - centre.y) > 1)
            return false;
        return allButtonsInside (window, window);
    };

    ASSERT_TRUE (TestWindow::pumpUntil (placed, 8000)) << seen;
    TestWindow::pump (500);
    EXPECT_TRUE (placed()) << "a while later: " << seen;
}

juce::Button* findButton (juce::Component& c, const juce::String& text)
{
    for (auto* child : c.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isShowing() && b->getButtonText() == text)
            return b;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// The chooser of files to import, once it is on the screen.
juce::FileChooserDialogBox* findImportChooser()
{
    juce::FileChooserDialogBox* found = nullptr;
    TestWindow::pumpUntil ([&]
                           {
                               auto& desktop = juce::Desktop::getInstance();
                               for (int i = desktop.getNumComponents(); --i >= 0 && found == nullptr;)
                                   if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                                       if (box->getName() == MidiImportChooser::title && box->isShowing())
                                           found = box;
                               return found != nullptr;
                           },
                           5000);
    return found;
}

void closeLengthListWithEscape (ScreenUser& person, TrevantMainComponent& main)
{
    auto& box = main.getPatternUpperBar().getLengthCombo();
    const auto area = box.getScreenBounds();
    person.click ({ area.getRight() - area.getHeight() / 2, area.getCentreY() });
    auto* list = DesktopHelpers::findMenu (TestWindow::patientMs);
    ASSERT_NE (list, nullptr);
    TestWindow::pump (300);
    person.typeKey ("Escape");
}

// The steps once under each window manager (or none): the program started afresh, its main window
// showing with the keyboard focus, a person at the X server. A failed step ends that round.
void inEachFraming (std::initializer_list<DialogFraming> framings, const std::function<void (ScreenUser&, ProgramSession&)>& steps)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    for (const auto framing : framings)
    {
        SCOPED_TRACE (framingName (framing));
        const auto windowManager = startDialogWindowManager (framing);
        ProgramSession session (FakeMidiSystem::create());
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }, 5000));
        steps (person, session);
        userDataFolder().deleteRecursively();
    }
}
}

TEST (DialogPlace, QuestionsAndTheFileDialogOpenWholeAndCentredRightAfterAList)
{
    inEachFraming ({ DialogFraming::none, DialogFraming::inSteps }, [] (ScreenUser& person, ProgramSession& session)
    {
        auto& main = session.mainComponent();
        TestWindow::pump (300);

        // A changed song: New asks first.
        person.click (main.getPatternUpperBar().getAddButton().getScreenBounds().getCentre());
        ASSERT_TRUE (session.document().isModified());

        {
            SCOPED_TRACE ("the question of New");
            closeLengthListWithEscape (person, main);
            person.click (main.getUpperBar().getNewButton().getScreenBounds().getCentre());
            auto* question = ProgramSession::findAlert();
            ASSERT_NE (question, nullptr);
            expectDialogWholeAndCentred (person, *question, session.window());
            const juce::Component::SafePointer<juce::Component> safe (question);
            person.typeKey ("Escape");
            ASSERT_TRUE (TestWindow::pumpUntil ([&safe] { return safe == nullptr || ! safe->isShowing(); }));
        }

        {
            SCOPED_TRACE ("the File dialog, right after the question");
            person.click (main.getUpperBar().getOpenSaveButton().getScreenBounds().getCentre());
            auto* dialog = ProgramSession::findDialog ("File");
            ASSERT_NE (dialog, nullptr);
            expectDialogWholeAndCentred (person, *dialog, session.window());
            session.document().closeFileDialog();
            TestWindow::pump (200);
        }
    });
}

TEST (DialogPlace, TheFileDialogOpensAtLeastAtTheSizeItCanBeUsedAt)
{
    inEachFraming ({ DialogFraming::none, DialogFraming::atOnce }, [] (ScreenUser& person, ProgramSession& session)
    {
        auto& main = session.mainComponent();
        auto& button = main.getUpperBar().getOpenSaveButton();
        auto* chooser = session.document().getFileChooser();

        person.click (button.getScreenBounds().getCentre());
        auto* dialog = ProgramSession::findDialog ("File");
        ASSERT_NE (dialog, nullptr);
        TestWindow::pump (300);

        // Something else makes the window small: the program goes along with it.
        person.resize (dialog->getPeer()->getNativeHandle(), 128, 128);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return dialog->getWidth() == 128 && dialog->getHeight() == 128; }, 5000));
        session.document().closeFileDialog();
        TestWindow::pump (200);

        // Opened again, it can be used.
        person.click (button.getScreenBounds().getCentre());
        dialog = ProgramSession::findDialog ("File");
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return person.placeOf (dialog->getPeer()->getNativeHandle()) == dialog->getScreenBounds(); }, 5000));
        EXPECT_GE (chooser->getWidth(), CategorizedFileChooserSaver::minimumWidth);
        EXPECT_GE (chooser->getHeight(), CategorizedFileChooserSaver::minimumHeight);
        EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->getLocalArea (chooser, chooser->getLocalBounds())));
        EXPECT_TRUE (chooser->getLoadButton().isShowing());
        session.document().closeFileDialog();
        TestWindow::pump (200);
    });
}

// The questions of the File dialog's folder tree open over the File dialog, as its other questions
// do, not over the tree at its left, and whole on the screen.
TEST (DialogPlace, TheFolderTreesQuestionsOpenWholeAndCentredOnTheFileDialog)
{
    inEachFraming ({ DialogFraming::none, DialogFraming::inSteps }, [] (ScreenUser& person, ProgramSession& session)
    {
        userDataFolder().getChildFile ("Beats").createDirectory();
        auto* dialog = FolderMenuSteps::openFileDialog (person, session);
        ASSERT_NE (dialog, nullptr);
        auto* chooser = session.document().getFileChooser();
        expectDialogWholeAndCentred (person, *dialog, session.window());

        auto* userData = chooser->getDirectoryView().getTree().getRootItem()->getSubItem (0);
        ASSERT_NE (userData, nullptr);
        userData->setOpen (true);
        TestWindow::pump (100);

        const struct
        {
            juce::TreeViewItem* item;
            const char* entry;
            const char* title;
        } questions[] = {
            { userData, "Add directory", "Add directory" },
            { userData->getSubItem (0), "Rename", "Rename" },
            { userData->getSubItem (0), "Remove directory", "Confirmation" },
        };

        for (const auto& q : questions)
        {
            SCOPED_TRACE (q.entry);
            ASSERT_NE (q.item, nullptr);
            auto* question = FolderMenuSteps::ask (person, *q.item, q.entry, q.title);
            ASSERT_NE (question, nullptr);
            expectDialogWholeAndCentred (person, *question, *chooser);
            const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (question->getScreenBounds())->totalArea;
            EXPECT_TRUE (screen.contains (person.placeOf (question->getPeer()->getNativeHandle())))
                << person.placeOf (question->getPeer()->getNativeHandle()).toString() << " is not on the screen " << screen.toString();

            const juce::Component::SafePointer<juce::Component> safe (question);
            person.typeKey ("Escape");
            ASSERT_TRUE (TestWindow::pumpUntil ([&safe] { return safe == nullptr || ! safe->isShowing(); }));
            TestWindow::pump (200);
        }

        session.document().closeFileDialog();
        TestWindow::pump (200);
    });
}

// A modifier's window has the keyboard focus while it is open; Import still opens its chooser
// centred on the main window, as every dialog.
TEST (DialogPlace, TheImportChooserOpensCentredOnTheMainWindowWhileAModifiersWindowIsOpen)
{
    inEachFraming ({ DialogFraming::none, DialogFraming::inSteps }, [] (ScreenUser& person, ProgramSession& session)
    {
        auto& main = session.mainComponent();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return main.getPatternView().getNumTrackPanels() > 0; }));

        for (const char* modifier : { "GainVelocity", "SwingModulator", "Cycle" })
        {
            SCOPED_TRACE (modifier);
            auto* button = SessionSteps::modifierButton (SessionSteps::row (session, 0), modifier);
            ASSERT_NE (button, nullptr);
            // Opened as a hand does, again when the window manager's late focus news closed it
            // at once (the window hides when the focus leaves it).
            PluginWindow* modifierWindow = nullptr;
            const auto openAndFocused = [&]
            {
                modifierWindow = SessionSteps::findVisible<PluginWindow> (main);
                return modifierWindow != nullptr && modifierWindow->isActiveWindow();
            };
            for (int attempt = 0; attempt < 4 && ! openAndFocused(); ++attempt)
            {
                person.click (button->localPointToGlobal (juce::Point<int> { button->getWidth() - 10, button->getHeight() / 2 }));
                TestWindow::pumpUntil (openAndFocused, 3000);
            }
            ASSERT_TRUE (openAndFocused()) << "the modifier's window opens with the keyboard focus";

            ProgramSession::click (main.getUpperBar().getImportButton());
            auto* chooser = findImportChooser();
            ASSERT_NE (chooser, nullptr);
            expectDialogWholeAndCentred (person, *chooser, session.window());

            const juce::Component::SafePointer<juce::Component> safe (chooser);
            auto* cancel = findButton (*chooser, "Cancel");
            ASSERT_NE (cancel, nullptr);
            person.click (cancel->getScreenBounds().getCentre());
            ASSERT_TRUE (TestWindow::pumpUntil ([&safe] { return safe == nullptr; })) << "Cancel closes the chooser, which goes";
            if (auto* stillOpen = SessionSteps::findVisible<PluginWindow> (main))
                stillOpen->closeButtonPressed();
            TestWindow::pump (100);
        }
    });
}
