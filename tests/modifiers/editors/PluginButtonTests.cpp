#include "EditorTestSupport.h"

#include "modifiers/PluginButton.h"

using namespace EditorTest;

namespace
{
class ButtonFixture : public EditorFixture
{
protected:
    // A button as the track panel shows it, in a parent that counts the wheel turns it gets.
    struct Row : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelTurns; }
        int wheelTurns = 0;
    };

    std::unique_ptr<PluginButton> makeButton (int index, int width = 120, int height = 20)
    {
        auto* m = modulatorAt (index).asGenericModulator();
        auto button = std::make_unique<PluginButton> (m->getShortName(), m, [this] { return now; });
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
        button->setBounds (0, 0, width, height);
        return button;
    }

    std::unique_ptr<PluginButton> showButton (int index)
    {
        auto button = makeButton (index);
        row = std::make_unique<Row>();
        row->setSize (120, 20);
        row->addAndMakeVisible (*button);
        window = std::make_unique<TestWindow> (*row);
        return button;
    }

    void TearDown() override
    {
        window.reset();
        row.reset();
    }

    // The wheel gesture's quiet period passed on the buttons' clock, and the timer's ticks that
    // end it waited for (however slow the machine, the gesture ends only after this).
    void passTheQuietPeriod (int recordsExpected)
    {
        now += ManipulationTimeouter::quietPeriodMs + 1;
        EXPECT_TRUE (TestWindow::pumpUntil ([&] { return records() == recordsExpected; }, 10000));
        TestWindow::pump (2 * ManipulationTimeouter::periodMs);   // and nothing more comes
    }

    juce::int64 now = 1000;   // the buttons' clock, in milliseconds
    std::unique_ptr<Row> row;
    std::unique_ptr<TestWindow> window;
};

using PluginButtons = ButtonFixture;

// The colour of the brightest pixel around a point (the LED's one-pixel stroke is anti-aliased).
juce::Colour brightestAround (const juce::Image& image, int cx, int cy)
{
    juce::Colour best;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                best = image.getPixelAt (x, y);
    return best;
}

TEST_F (PluginButtons, ABarShowsTheIntensityAndItsSign)
{
    auto button = makeButton (gain);
    TestWindow holder (*button);
    auto& gainModifier = modifier<GainVelocity> (gain);

    struct Case { double intensity; juce::uint32 barColour; };
    for (auto c : { Case { 0.5, 0xff1e90ff }, Case { -0.5, 0xff800000 }, Case { 0.0, 0 } })
    {
        gainModifier.setIntensity (c.intensity);
        gainModifier.notifyValueChanging();   // what the editor sends; the button follows
        const auto image = TestWindow::snapshot (*button);
        ASSERT_EQ (button->getMarkerLookAndFeel().markers, (std::vector<double> { c.intensity }));

        // The bar from x 19.5, y 1, 18 px high and 49.75 px long at half the range.
        const auto background = juce::Colour (0xff333333).withMultipliedSaturation (0.9f).getARGB();
        EXPECT_EQ (argbAt (image, 40, 10), c.barColour != 0 ? c.barColour : background) << c.intensity;
        EXPECT_EQ (argbAt (image, 20, 2), c.barColour != 0 ? c.barColour : background) << c.intensity;
        EXPECT_EQ (argbAt (image, 68, 18), c.barColour != 0 ? c.barColour : background) << c.intensity;
        EXPECT_EQ (argbAt (image, 71, 10) == c.barColour, false) << c.intensity;
        EXPECT_NE (argbAt (image, 40, 0), c.barColour) << c.intensity;
        EXPECT_NE (argbAt (image, 18, 10), c.barColour) << c.intensity;
    }

    // The LED's ring, turquoise while the modifier runs: centre (10, 10), radius 4.75.
    const auto image = TestWindow::snapshot (*button);
    const auto led = brightestAround (image, 15, 10);
    EXPECT_NEAR (led.getFloatRed(), juce::Colour (0xff40e0d0).getFloatRed(), 0.15f);
    EXPECT_NEAR (led.getFloatGreen(), juce::Colour (0xff40e0d0).getFloatGreen(), 0.15f);
    EXPECT_NEAR (led.getFloatBlue(), juce::Colour (0xff40e0d0).getFloatBlue(), 0.15f);
    EXPECT_EQ (button->getButtonText(), "Gain");
}

TEST_F (PluginButtons, ModifiersWithSeveralValuesShowOneBarEach)
{
    auto& strumModifier = modifier<StrummingTiming> (strum);
    strumModifier.setTimingSlope (0.5);
    strumModifier.setVelocitySlope (-1.0);
    strumModifier.publishValues();
    auto strumButton = makeButton (strum);
    EXPECT_EQ (strumButton->getMarkerLookAndFeel().markers, (std::vector<double> { 0.5, -1.0 }));

    auto image = TestWindow::snapshot (*strumButton);
    // Two bars of (19 - 1.5) / 2 = 8.75 px: the first from y 1, the second from y 10.25.
    EXPECT_EQ (argbAt (image, 30, 5), 0xff1e90ffu);
    EXPECT_EQ (argbAt (image, 30, 14), 0xff800000u);
    EXPECT_EQ (argbAt (image, 110, 14), 0xff800000u);   // the whole range long

    auto cycleButton = makeButton (cycle);
    EXPECT_EQ (cycleButton->getMarkerLookAndFeel().markers.size(), 3u);
    auto gateButton = makeButton (gate);
    EXPECT_EQ (gateButton->getMarkerLookAndFeel().markers.size(), 1u);
}

TEST_F (PluginButtons, TheLedSwitchesBypassAsOneUndoStepAndShowsNoPress)
{
    auto button = showButton (accent);
    const auto before = xmlOf (accent);
    int bodyClicks = 0;
    button->onBodyClick = [&bodyClicks] (const juce::MouseEvent&) { ++bodyClicks; };

    window->click (8.0f, 10.0f);
    EXPECT_TRUE (modulatorAt (accent).isBypassed());
    EXPECT_TRUE (button->getMarkerLookAndFeel().bypassed);
    EXPECT_EQ (records(), 1);
    EXPECT_TRUE (document.isModified());
    EXPECT_EQ (bodyClicks, 0);
    EXPECT_EQ (button->getState(), juce::Button::buttonNormal);   // no pressed look left behind

    const auto led = brightestAround (TestWindow::snapshot (*button), 15, 10);
    EXPECT_EQ (led.getRed(), led.getGreen());   // grey
    EXPECT_LT (led.getRed(), 0x80);

    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (accent), before);
    EXPECT_FALSE (button->getMarkerLookAndFeel().bypassed);

    // A drag that starts on the LED changes nothing.
    window->press (8.0f, 10.0f);
    window->drag ({ 60.0f, 10.0f });
    window->release (60.0f, 10.0f);
    EXPECT_FALSE (modulatorAt (accent).isBypassed());
    EXPECT_EQ (records(), 1);
    EXPECT_EQ (bodyClicks, 0);

    // The body opens the window; a drag over the body does not.
    window->click (80.0f, 10.0f);
    EXPECT_EQ (bodyClicks, 1);
    window->press (80.0f, 10.0f);
    window->drag ({ 100.0f, 12.0f });
    window->release (100.0f, 12.0f);
    EXPECT_EQ (bodyClicks, 1);
    EXPECT_EQ (records(), 1);
}

TEST_F (PluginButtons, CtrlWheelChangesTheIntensityAsOneUndoStep)
{
    auto button = showButton (gain);
    auto& gainModifier = modifier<GainVelocity> (gain);
    gainModifier.setIntensity (0.95);
    const auto before = xmlOf (gain);

    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (*window, { 60.0f, 10.0f }, 0.2f);
        EXPECT_DOUBLE_EQ (gainModifier.getIntensity(), 1.0);   // 0.95 + 0.1, clamped
        wheel (*window, { 60.0f, 10.0f }, 0.2f);               // against the bound: nothing
        wheel (*window, { 60.0f, 10.0f }, -0.4f);
        // Less than the quiet period between turns, however long the timer's ticks take.
        now += ManipulationTimeouter::quietPeriodMs - 200;
        TestWindow::pump (3 * ManipulationTimeouter::periodMs);
        wheel (*window, { 60.0f, 10.0f }, -0.4f);
    }
    EXPECT_NEAR (gainModifier.getIntensity(), 0.6, 1e-6);
    EXPECT_EQ (records(), 0);   // the gesture is still open
    EXPECT_NEAR (button->getMarkerLookAndFeel().markers[0], 0.6, 1e-6);

    passTheQuietPeriod (1);
    EXPECT_EQ (records(), 1);
    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (gain), before);

    // Without Ctrl the wheel goes to the parent (the track view scrolls).
    wheel (*window, { 60.0f, 10.0f }, 0.2f);
    EXPECT_EQ (row->wheelTurns, 1);
    EXPECT_DOUBLE_EQ (gainModifier.getIntensity(), 0.95);
    passTheQuietPeriod (1);
    EXPECT_EQ (records(), 1);
}

TEST_F (PluginButtons, ModifiersWithoutAnIntensityIgnoreTheWheelAndDoNotFlash)
{
    auto button = showButton (strum);
    const auto before = xmlOf (strum);
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (*window, { 60.0f, 10.0f }, 0.5f);
    }
    window->move (60.0f, 10.0f);
    passTheQuietPeriod (0);
    EXPECT_EQ (xmlOf (strum), before);
    EXPECT_EQ (row->wheelTurns, 1);
    EXPECT_FALSE (track->isLaneFlashActive());
}

TEST_F (PluginButtons, HoveringOnlyFlashesTheLanes)
{
    auto button = showButton (swing);
    RecordingTrackListener listener;
    track->addInfoListener (&listener);

    for (int i = 0; i < 200; ++i)
    {
        window->move (10.0f + (float) (i % 100), 10.0f);
        if (i % 20 == 19)
            window->leave();
    }

    EXPECT_TRUE (track->isLaneFlashActive());
    EXPECT_EQ (track->getFlashedLane(), 1);   // timing
    EXPECT_EQ (records(), 0);
    EXPECT_FALSE (document.isModified());
    for (int flags : listener.calls)
        EXPECT_EQ (flags, 4);                 // the piano roll repaints its overlay; nothing rebuilds
    track->removeInfoListener (&listener);
}

TEST_F (PluginButtons, ADeletedModifierLeavesTheButtonInert)
{
    auto m = std::make_unique<GainVelocity>();
    m->setIntensity (-0.25);
    PluginButton button ("Gain", m.get());
    button.setSize (120, 20);
    EXPECT_EQ (m->getListeners().size(), 1);

    m.reset();
    EXPECT_EQ (button.getModulator(), nullptr);
    EXPECT_EQ (button.getMarkerLookAndFeel().markers, (std::vector<double> { -0.25 }));   // its last look

    TestWindow holder (button);
    holder.click (8.0f, 10.0f);
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (holder, { 60.0f, 10.0f }, 0.2f);
    }
    holder.move (50.0f, 10.0f);
    TestWindow::snapshot (button);
}
}
