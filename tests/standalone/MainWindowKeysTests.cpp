// The program's window and the keyboard: when the window takes the keys itself (nothing inside
// it held them as it came back, as after a dialog that had them closes), they go on to the main
// component, so Space plays at once and not after a click.

#include "support/FakeMidiDevices.h"
#include "support/ProgramSession.h"

#include <gtest/gtest.h>

TEST (ProgramWindowKeys, KeysTheWindowTakesItselfGoToTheMainComponent)
{
    ProgramSession session (FakeMidiSystem::create());
    auto& window = session.window();
    auto& main = session.mainComponent();

    // Nothing inside the window holds the keys, and the window gets them back.
    juce::Component* focused = nullptr;
    ASSERT_TRUE (TestWindow::pumpUntil ([&]
    {
        window.grabKeyboardFocus();
        focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr;
    }));
    // The main component takes the keys from the window in a message.
    TestWindow::pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == &main; });
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &main);

    ASSERT_EQ (session.document().playing.load(), 0);
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_TRUE (TestWindow::pumpUntil ([&] { return session.document().playing.load() != 0; })) << "Space did nothing";
}
