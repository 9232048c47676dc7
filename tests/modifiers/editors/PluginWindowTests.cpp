#include "EditorTestSupport.h"

#include "modifiers/PluginWindow.h"
#include "modifiers/editors/GainAndAccentEditors.h"
#include "modifiers/editors/window/PluginWindowLaF.h"

using namespace EditorTest;

namespace
{
// The main component's part in this: a parent for the windows and a focusable piano roll.
struct MainStandIn : juce::Component
{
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
    PluginWindow& makeWindow (int index)
    {
        auto& m = modulatorAt (index);
        auto* window = new PluginWindow (m.createEditor(), windowList, m.getDisplayName());
        return *window;
    }

    void TearDown() override { windowList.clear(); }

    juce::OwnedArray<juce::Component> windowList;
};
}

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
    EXPECT_EQ (window.getCloseButton()->getBounds(), juce::Rectangle<int> (175, 1, 26, 26));
    EXPECT_EQ (window.getPinButton().getBounds(), juce::Rectangle<int> (151, 3, 22, 22));
    EXPECT_FALSE (window.isPinned());
    EXPECT_TRUE (window.getPinButton().getClickingTogglesState());

    // The editor goes with the window.
    const juce::Component::SafePointer<juce::Component> content (editor);
    windowList.clear();
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (modulatorAt (gain).getListeners().size(), 1);   // only the track is left listening
}

TEST_F (PluginWindows, ButtonsAreSquaresFromTheOutsideIn)
{
    PluginWindowLaF lookAndFeel;
    juce::DocumentWindow window ("w", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    juce::TextButton minimise, maximise, close;

    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, &minimise, &maximise, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (290, 2, 20, 20));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (270, 2, 20, 20));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (250, 2, 20, 20));

    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, &minimise, &maximise, &close, true);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (10, 2, 20, 20));
    EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (30, 2, 20, 20));
    EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (50, 2, 20, 20));

    lookAndFeel.positionDocumentWindowButtons (window, 10, 2, 300, 20, nullptr, nullptr, &close, false);
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (290, 2, 20, 20));
}

TEST_F (PluginWindows, ALongTitleEndsBeforeThePin)
{
    PluginWindowLaF lookAndFeel;
    juce::DocumentWindow window ("A very long title of a modifier window that cannot fit", juce::Colours::black,
                                 juce::DocumentWindow::closeButton, false);
    const int w = 202, h = 26, spaceX = 6, spaceW = 150;

    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, w, h, spaceX, spaceW, nullptr, false);
    }

    auto textIn = [&image] (int fromX, int toX)
    {
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    };

    EXPECT_TRUE (textIn (spaceX, spaceX + 20));                     // starts at the left of the space
    EXPECT_TRUE (textIn (spaceX + spaceW - h - 20, spaceX + spaceW - h));
    EXPECT_FALSE (textIn (spaceX + spaceW - h, w));                 // nothing where the pin sits

    // A short title is centred.
    window.setName ("Gain");
    juce::Image shortImage (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (shortImage);
        lookAndFeel.drawDocumentWindowTitleBar (window, g, w, h, spaceX, spaceW, nullptr, false);
    }
    image = shortImage;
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

    ASSERT_TRUE (host.focus (main.pianoRoll));
    window.showAt (main, { 100, 580 });
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getParentComponent(), &main);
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
    host.click (centreIn (main, main.pianoRoll));
    EXPECT_TRUE (window.isVisible());

    // Its close button hides it and takes the pin off.
    host.click (centreIn (main, *window.getCloseButton()));
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isPinned());
    EXPECT_EQ (windowList.size(), 1);   // hidden, never deleted

    // Shown again, it is where it is asked to be, never above the parent's top.
    window.showAt (main, { 5, -40 });
    EXPECT_EQ (window.getPosition(), juce::Point<int> (5, 0));
    EXPECT_TRUE (window.hasKeyboardFocus (true));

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
    host.release (centre.translated (0.0f, -30.0f));

    EXPECT_TRUE (window.isVisible());
    EXPECT_GT (modulatorAt (gain).getIntensity(), 0.0);
    EXPECT_EQ (records(), 1);
    windowList.clear();
}
