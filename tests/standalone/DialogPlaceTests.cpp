// Questions and the File dialog open whole, centred over the window they belong to, also right
// after a list closed and under a window manager that frames a window in steps (first in a frame
// at the screen's corner, then moved to its place, as openbox does). The File dialog never keeps a
// size it cannot be used at. Where the windows are is read from the X server; the mouse and keys
// go through it.

#include "editors/PatternUpperBar.h"
#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/CategorizedFileChooserSaver.h"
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
}

TEST (DialogPlace, QuestionsAndTheFileDialogOpenWholeAndCentredRightAfterAList)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    for (const auto framing : { DialogFraming::none, DialogFraming::inSteps })
    {
        SCOPED_TRACE (framingName (framing));
        const auto windowManager = startDialogWindowManager (framing);
        ProgramSession session (FakeMidiSystem::create());
        auto& main = session.mainComponent();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }, 5000));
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

        userDataFolder().deleteRecursively();
    }
}

TEST (DialogPlace, TheFileDialogOpensAtLeastAtTheSizeItCanBeUsedAt)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    for (const auto framing : { DialogFraming::none, DialogFraming::atOnce })
    {
        SCOPED_TRACE (framingName (framing));
        const auto windowManager = startDialogWindowManager (framing);
        ProgramSession session (FakeMidiSystem::create());
        auto& main = session.mainComponent();
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.window().getPeer()->isFocused(); }, 5000));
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

        userDataFolder().deleteRecursively();
    }
}
