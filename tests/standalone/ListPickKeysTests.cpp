// A list picked with the mouse leaves the keys where they were before it opened, as a list
// closed with Escape or a click elsewhere does: Space plays right after the pick. Without a
// window manager nobody hands the keys back when the list's window goes, so the list's window
// must never take them. Mouse and keys go through the X server (XTEST), as a person's do.

#include "core/model/Pattern.h"
#include "core/model/Track.h"
#include "editors/PatternUpperBar.h"
#include "editors/TrackPanel.h"
#include "plugin/ScreenUser.h"
#include "support/FakeMidiDevices.h"
#include "support/ProgramSession.h"
#include "ui/DesktopHelpers.h"
#include "ui/PatternViewComponent.h"

#include <gtest/gtest.h>

namespace
{
// The entry of an open list with that text.
juce::Component* listEntryTitled (juce::Component& list, const juce::String& text)
{
    for (auto* child : list.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* inside = listEntryTitled (*child, text))
            return inside;
    }
    return nullptr;
}

struct PickedList
{
    const char* name;
    std::function<juce::ComboBox& (ProgramSession&)> box;
    juce::String entry;
    std::function<bool (ProgramSession&)> taken;
};

const PickedList pickedLists[] = {
    { "a track row's steps per beat",
      [] (ProgramSession& s) -> juce::ComboBox& { return s.mainComponent().getPatternView().getTrackPanel (0)->getStepsCombo(); },
      "6 steps/beat",
      [] (ProgramSession& s) { return s.document().getCurrentPattern()->getTracks()[0]->getSubdiv() == 6; } },
    { "the pattern length",
      [] (ProgramSession& s) -> juce::ComboBox& { return s.mainComponent().getPatternUpperBar().getLengthCombo(); },
      "16 beats",
      [] (ProgramSession& s) { return s.document().getCurrentPattern()->getNumBeats() == 16; } },
};
}

TEST (ListPickKeys, AfterAPickWithTheMouseTheKeysAreWhereTheyWereBeforeTheListOpened)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";

    userDataFolder().createDirectory();
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    ASSERT_TRUE (TestWindow::pumpUntil ([&window] { return window.isShowing() && window.getPeer()->isFocused(); }));
    TestWindow::pump (300);
    void* const mainWindow = window.getPeer()->getNativeHandle();

    for (const auto& c : pickedLists)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (person.hasFocusIn (mainWindow));

        auto& box = c.box (session);
        const auto area = box.getScreenBounds();
        person.click ({ area.getRight() - area.getHeight() / 2, area.getCentreY() });
        auto* list = DesktopHelpers::findMenu (TestWindow::patientMs);
        ASSERT_NE (list, nullptr) << "the list opened";
        TestWindow::pump (300);

        auto* entry = listEntryTitled (*list, c.entry);
        ASSERT_NE (entry, nullptr);
        const auto at = entry->getScreenBounds().getCentre();
        person.moveTo (at);
        TestWindow::pump (300);
        person.click (at);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return DesktopHelpers::findMenu (0) == nullptr && c.taken (session); }))
            << "the pick took";

        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); }, 5000))
            << "the keyboard focus is on 0x" << juce::String::toHexString ((juce::pointer_sized_int) person.focusedWindow())
            << ", not on the main window";

        person.typeKey ("space");
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return session.document().playing.load() != 0; }, 5000))
            << "Space did not play after the pick";

        if (session.document().playing.load() != 0)
        {
            person.typeKey ("space");
            EXPECT_TRUE (TestWindow::pumpUntil ([&] { return session.document().playing.load() == 0; }));
        }

        // The keys back where they were for the next list.
        if (! person.hasFocusIn (mainWindow))
        {
            window.toFront (true);
            TestWindow::pumpUntil ([&] { return person.hasFocusIn (mainWindow); });
        }
    }

    session.end();
    userDataFolder().deleteRecursively();
}
