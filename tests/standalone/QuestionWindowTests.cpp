// A question of the program as a person meets it while the song plays: it shows whole (its
// buttons drawn) with nothing more done, centred over the window it belongs to wherever that window
// stands, and once answered the keys work in the main window again. The mouse and keys go through
// the X server (XTEST) and the picture is read back from it; without a window manager and with one.

#include "editors/PatternUpperBar.h"
#include "editors/UpperBar.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/FramingWindowManagerProcess.h"
#include "support/ProgramSession.h"
#include "ui/CategorizedFileChooserSaver.h"

#include <gtest/gtest.h>

namespace
{
struct QuestionCase
{
    const char* name;
    const char* title;   // the window's name: an alert's title, a dialog's
    // Brings the question up from a playing program whose song has changes.
    std::function<void (ProgramSession&, ScreenUser&)> ask;
    const char* cancel;   // the button that answers without doing anything
    // What the question belongs to: a window, or the File dialog's songs.
    std::function<juce::Component& (ProgramSession&)> owner;
};

juce::Component& mainWindowOf (ProgramSession& s) { return s.window(); }

bool isPlaying (ProgramSession& s) { return s.document().playing.load() != TransportState::stopped; }

// The window of the question that came up last.
juce::TopLevelWindow* shownQuestion (const juce::String& title)
{
    juce::TopLevelWindow* found = nullptr;
    TestWindow::pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0 && found == nullptr;)
            if (auto* w = dynamic_cast<juce::TopLevelWindow*> (desktop.getComponent (i)); w != nullptr && w->isShowing()
                                                                                           && w->getName() == title)
                found = w;
        return found != nullptr;
    });
    return found;
}

juce::Button* buttonIn (juce::Component& c, const juce::String& text)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == text && b->isShowing())
        return b;
    for (auto* child : c.getChildren())
        if (auto* found = buttonIn (*child, text))
            return found;
    return nullptr;
}

// Pixels of the screen area that differ by more than a shade from the picture.
int differingPixels (const juce::Image& expected, const juce::Image& shown)
{
    int differing = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto a = expected.getPixelAt (x, y), b = shown.getPixelAt (x, y);
            differing += std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getGreen() - b.getGreen()) > 8
                                 || std::abs (a.getBlue() - b.getBlue()) > 8
                             ? 1 : 0;
        }
    return differing;
}

const QuestionCase questionCases[] = {
    { "New", "", [] (ProgramSession& s, ScreenUser& person)
      {
          person.click (s.mainComponent().getUpperBar().getNewButton().getScreenBounds().getCentre());
      },
      "Cancel", mainWindowOf },
    { "Load over the File dialog", "", [] (ProgramSession& s, ScreenUser& person)
      {
          auto song = userDataFolder().getChildFile ("other.sng");
          userDataFolder().createDirectory();
          TrevantDocument other;
          other.saveToFile (song, false);
          person.click (s.mainComponent().getUpperBar().getOpenSaveButton().getScreenBounds().getCentre());
          ASSERT_NE (ProgramSession::findDialog ("File"), nullptr);
          auto* chooser = s.document().getFileChooser();
          chooser->selectFile (song);
          TestWindow::pump (300);
          person.click (chooser->getLoadButton().getScreenBounds().getCentre());
      },
      "Cancel", [] (ProgramSession& s) -> juce::Component& { return *s.document().getFileChooser(); } },
    { "MIDI import options", "MIDI file import option", [] (ProgramSession& s, ScreenUser&)
      {
          // The program's own MIDI drag, let go over its window.
          ASSERT_TRUE (s.dropFiles (juce::StringArray (s.document().exportMidiFile().getFullPathName())));
      },
      "Cancel", mainWindowOf },
};
}

TEST (QuestionWindow, ShowsWholeCentredOverItsWindowAndGivesTheKeysBack)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    for (const bool withWindowManager : { false, true })
    {
        for (const auto& c : questionCases)
        {
            SCOPED_TRACE (juce::String (c.name) + (withWindowManager ? ", with a window manager" : ", without a window manager"));
            std::unique_ptr<FramingWindowManagerProcess> windowManager;
            if (withWindowManager)
            {
                windowManager = std::make_unique<FramingWindowManagerProcess>();
                ASSERT_TRUE (windowManager->isManaging());
            }

            ProgramSession session (FakeMidiSystem::create());
            auto& window = session.window();
            ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.getPeer()->isFocused(); }));

            // The person has put the window somewhere else than the middle of the screen.
            window.setTopLeftPosition (120, 90);
            TestWindow::pumpUntil ([&] { return person.placeOf (window.getPeer()->getNativeHandle()).getPosition() == window.getScreenPosition(); });
            TestWindow::pump (300);

            // A track added, the song playing.
            person.click (session.mainComponent().getPatternUpperBar().getAddButton().getScreenBounds().getCentre());
            person.typeKey ("space");
            ASSERT_TRUE (TestWindow::pumpUntil ([&] { return isPlaying (session); }));

            c.ask (session, person);
            const juce::String title = c.title;
            auto* question = title.isEmpty() ? static_cast<juce::TopLevelWindow*> (ProgramSession::findAlert())
                                             : shownQuestion (title);
            ASSERT_NE (question, nullptr);
            const juce::Component::SafePointer<juce::Component> safe (question);

            // Whole on the screen, with nothing more done.
            int differing = 0;
            const bool whole = TestWindow::pumpUntil ([&]
            {
                if (safe == nullptr)
                    return false;
                const auto area = question->getScreenBounds();
                differing = differingPixels (TestWindow::snapshot (*question), person.grab (area));
                return differing == 0 && person.placeOf (question->getPeer()->getNativeHandle()) == area;
            });
            ASSERT_NE (safe, nullptr);
            EXPECT_TRUE (whole) << differing << " pixels of the question not shown";

            auto* cancel = buttonIn (*question, c.cancel);
            ASSERT_NE (cancel, nullptr);
            EXPECT_TRUE (question->getLocalBounds().contains (question->getLocalArea (cancel, cancel->getLocalBounds())));

            const auto centre = question->getScreenBounds().getCentre();
            const auto over = c.owner (session).getScreenBounds().getCentre();
            EXPECT_LE (std::abs (centre.x - over.x), 1) << centre.toString() << " is not over " << over.toString();
            EXPECT_LE (std::abs (centre.y - over.y), 1) << centre.toString() << " is not over " << over.toString();

            // Answered, and the keys go to the main window again.
            person.click (cancel->getScreenBounds().getCentre());
            ASSERT_TRUE (TestWindow::pumpUntil ([&safe] { return safe == nullptr || ! safe->isShowing(); }));
            session.document().closeFileDialog();
            TestWindow::pump (300);
            ASSERT_TRUE (isPlaying (session));
            person.typeKey ("space");
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return ! isPlaying (session); })) << "Space did not stop the song";

            userDataFolder().deleteRecursively();
        }
    }
}
