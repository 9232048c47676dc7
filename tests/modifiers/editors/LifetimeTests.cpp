#include "EditorTestSupport.h"

#include "modifiers/PluginButton.h"
#include "modifiers/editors/cycle/CycleEditor.h"

using namespace EditorTest;

// Editors, canvases and buttons that go away, or whose modifier goes away, in the middle of a
// gesture. Run under the address sanitizer by scripts/checks.sh address.

namespace
{
// A parent that outlives the control under test, so the control can be deleted while the
// window is up and the mouse still down.
struct Holder : juce::Component
{
    Holder() { setSize (420, 560); }
};

class Lifetimes : public EditorFixture
{
protected:
    void dragKnob (TestWindow& window, juce::Component& parent, ModulatorComponent& editor, float distance)
    {
        const auto centre = centreIn (parent, editor.getIntensityKnob().getSlider());
        window.press (centre);
        window.drag (centre.translated (0.0f, -distance));
    }
};

TEST_F (Lifetimes, AnEditorDeletedMidDragRecordsItsGestureFirst)
{
    Holder holder;
    auto editor = makeEditor (accent);
    holder.addAndMakeVisible (*editor);
    TestWindow window (holder);
    const auto before = xmlOf (accent);

    dragKnob (window, holder, *editor, 40.0f);
    EXPECT_TRUE (editor->isGestureOpen());
    EXPECT_EQ (records(), 0);
    const auto during = xmlOf (accent);
    EXPECT_NE (during, before);

    editor.reset();   // the panel rebuilt, the window closed ...
    EXPECT_EQ (records(), 1);

    window.drag ({ 100.0f, 10.0f });   // the mouse is still down
    window.release ({ 100.0f, 10.0f });
    waitForGestureTimer();
    EXPECT_EQ (records(), 1);
    EXPECT_EQ (xmlOf (accent), during);

    document.getActionManager().undo();
    EXPECT_EQ (xmlOf (accent), before);
}

TEST_F (Lifetimes, AnEditorDeletedDuringAWheelBurstRecordsIt)
{
    Holder holder;
    auto editor = makeEditor (gate);
    holder.addAndMakeVisible (*editor);
    TestWindow window (holder);

    wheel (window, centreIn (holder, editor->getIntensityKnob().getSlider()), 0.5f);
    wheel (window, centreIn (holder, editor->getIntensityKnob().getSlider()), 0.5f);
    EXPECT_GT (modulatorAt (gate).getIntensity(), 0.0);
    EXPECT_EQ (records(), 0);

    editor.reset();
    EXPECT_EQ (records(), 1);
    waitForGestureTimer();
    EXPECT_EQ (records(), 1);
}

TEST_F (Lifetimes, AButtonDeletedDuringAWheelBurstRecordsIt)
{
    Holder holder;
    auto* m = modulatorAt (shift).asGenericModulator();
    auto button = std::make_unique<PluginButton> ("Shift", m);
    button->setBounds (0, 0, 120, 20);
    holder.addAndMakeVisible (*button);
    TestWindow window (holder);

    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (window, { 60.0f, 10.0f }, 0.4f);
    }
    EXPECT_NEAR (m->getIntensity(), 0.2, 1e-6);
    button.reset();
    EXPECT_EQ (records(), 1);
    EXPECT_EQ (m->getListeners().size(), 1);
    waitForGestureTimer();
    EXPECT_EQ (records(), 1);
}

TEST_F (Lifetimes, ACycleEditorDeletedMidStrokeRecordsTheStroke)
{
    Holder holder;
    auto editor = makeEditor<ArbitralDrawModulator::ArbitralDrawModulatorEditor> (cycle);
    holder.addAndMakeVisible (*editor);
    TestWindow window (holder);
    auto& canvas = editor->getCanvas (1);
    const auto start = holder.getLocalPoint (&canvas, juce::Point<float> (5.0f, 20.0f));

    window.press (start);
    window.drag (start.translated (60.0f, 10.0f));
    EXPECT_EQ (records(), 0);

    editor.reset();
    EXPECT_EQ (records(), 1);
    window.drag (start.translated (90.0f, 10.0f));
    window.release (start.translated (90.0f, 10.0f));
    EXPECT_EQ (records(), 1);

    // The means of the curves were brought up to date before the record was closed.
    auto& c = modifier<ArbitralDrawModulator> (cycle);
    EXPECT_GT (c.getValues()[1], 0.0);
}

TEST_F (Lifetimes, ATrackRemovedMidGestureLeavesItsEditorsAndButtonsInert)
{
    Holder holder;
    auto knobEditor = makeEditor (swing);
    auto cycleEditor = makeEditor<ArbitralDrawModulator::ArbitralDrawModulatorEditor> (cycle);
    auto* gainModifier = modulatorAt (gain).asGenericModulator();
    PluginButton button ("Gain", gainModifier);
    button.setBounds (0, 530, 120, 20);
    holder.setSize (620, 560);
    cycleEditor->setTopLeftPosition (0, 0);
    knobEditor->setTopLeftPosition (410, 0);
    holder.addAndMakeVisible (*cycleEditor);
    holder.addAndMakeVisible (*knobEditor);
    holder.addAndMakeVisible (button);
    TestWindow window (holder);

    // A wheel burst on the button, a stroke held on the canvas and a knob turned by keys are all
    // open when the track goes.
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (window, { 60.0f, 540.0f }, 0.4f);
    }
    wheel (window, centreIn (holder, knobEditor->getIntensityKnob().getSlider()), 0.5f);
    auto& canvas = cycleEditor->getCanvas (0);
    const auto start = holder.getLocalPoint (&canvas, juce::Point<float> (5.0f, 20.0f));
    window.press (start);
    window.drag (start.translated (40.0f, 0.0f));

    // The track leaves the pattern as one undo step, and the last holder lets it go.
    const auto trackUuid = track->getUuid();
    auto removal = std::make_unique<TrackRemovalAction> (&document, pattern->getUuid(), *track, "end");
    pattern->removeTrack (trackUuid);
    document.getActionManager().perform (std::move (removal));
    track.reset();

    EXPECT_EQ (button.getModulator(), nullptr);
    EXPECT_EQ (knobEditor->getModulator(), nullptr);
    EXPECT_EQ (cycleEditor->getModulator(), nullptr);

    // Nothing of what follows reaches the deleted modifiers.
    window.drag (start.translated (80.0f, 10.0f));
    window.release (start.translated (80.0f, 10.0f));
    window.click (8.0f, 540.0f);
    wheel (window, centreIn (holder, knobEditor->getIntensityKnob().getSlider()), 0.5f);
    window.move (centreIn (holder, canvas));
    waitForGestureTimer();
    TestWindow::snapshot (holder);
    knobEditor.reset();
    cycleEditor.reset();

    EXPECT_EQ (records(), 1);
    document.getActionManager().undo();
    EXPECT_EQ (pattern->getTracks().size(), 2u);
}

TEST_F (Lifetimes, TwoControlsOnOneModifierKeepAnUndoStepEach)
{
    Holder holder;
    auto editor = makeEditor (gain);
    auto* m = modulatorAt (gain).asGenericModulator();
    PluginButton button ("Gain", m);
    button.setBounds (0, 200, 120, 20);
    holder.addAndMakeVisible (*editor);
    holder.addAndMakeVisible (button);
    TestWindow window (holder);
    const auto start = xmlOf (gain);

    // A Ctrl+wheel burst on the button, then at once a drag of the editor's knob.
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (window, { 60.0f, 210.0f }, 0.4f);
    }
    const auto afterWheel = xmlOf (gain);
    dragKnob (window, holder, *editor, 30.0f);
    EXPECT_EQ (records(), 1);   // the knob's begin closed the wheel's gesture
    window.release (centreIn (holder, editor->getIntensityKnob().getSlider()).translated (0.0f, -30.0f));
    EXPECT_EQ (records(), 2);
    waitForGestureTimer();
    EXPECT_EQ (records(), 2);

    // The wheel starts a fresh gesture afterwards.
    {
        HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
        wheel (window, { 60.0f, 210.0f }, -0.4f);
    }
    waitForGestureTimer();
    EXPECT_EQ (records(), 3);

    auto& actions = document.getActionManager();
    actions.undo();
    actions.undo();
    EXPECT_EQ (xmlOf (gain), afterWheel);
    actions.undo();
    EXPECT_EQ (xmlOf (gain), start);
}

TEST_F (Lifetimes, OpenGesturesCanBeEndedBeforeAnotherEdit)
{
    Holder holder;
    auto editor = makeEditor (gain);
    holder.addAndMakeVisible (*editor);
    TestWindow window (holder);

    wheel (window, centreIn (holder, editor->getIntensityKnob().getSlider()), 0.5f);
    EXPECT_TRUE (editor->isGestureOpen());
    EXPECT_EQ (ModifierGesture::endAllOpenGestures(), 1);
    EXPECT_FALSE (editor->isGestureOpen());
    EXPECT_EQ (records(), 1);

    // The next turn opens a gesture of its own.
    wheel (window, centreIn (holder, editor->getIntensityKnob().getSlider()), 0.5f);
    waitForGestureTimer();
    EXPECT_EQ (records(), 2);
    EXPECT_EQ (ModifierGesture::endAllOpenGestures(), 0);
}

TEST_F (Lifetimes, ACanvasMenuOutlivedByItsEditorDoesNothing)
{
    auto& c = modifier<ArbitralDrawModulator> (cycle);
    auto curve = c.getCurve (ArbitralDrawModulator::CurveType::velocity);
    curve.values[1] = 0.5;
    c.setCurve (ArbitralDrawModulator::CurveType::velocity, curve);
    const auto before = xmlOf (cycle);

    Holder holder;
    auto editor = makeEditor<ArbitralDrawModulator::ArbitralDrawModulatorEditor> (cycle);
    holder.addAndMakeVisible (*editor);
    TestWindow window (holder);

    // The menu opens; the editor goes before an item is chosen.
    const auto p = holder.getLocalPoint (&editor->getCanvas (0), juce::Point<float> (30.0f, 40.0f));
    window.press (p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    window.release (p);
    juce::Component::SafePointer<juce::Component> menu;
    ASSERT_TRUE (TestWindow::pumpUntil ([&menu]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                menu = c;
        return menu != nullptr;
    }));

    editor.reset();

    // "Clear", chosen after its canvas has gone, does nothing.
    if (menu != nullptr && menu->getNumChildComponents() > 0)
        TestWindow::clickComponent (*menu->getChildComponent (0));
    TestWindow::pump (100);
    juce::PopupMenu::dismissAllActiveMenus();
    TestWindow::pump (50);

    EXPECT_EQ (xmlOf (cycle), before);
    EXPECT_EQ (records(), 0);
}
}
