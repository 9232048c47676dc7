/*
 * Checks that each editor control and each modifier button, driven by real mouse, wheel and key
 * events through a window's peer, makes exactly one undo step or none. Each ControlCase names a
 * modifier, a gesture and whether the gesture should change anything, plus an optional setUp hook.
 * SetUp runs the hook, builds the editor and a PluginButton for the same modifier, and shows both
 * in one holder component inside a TestWindow. The single test takes the modifier's XML, the
 * record count and the modified flag before and after the gesture. When the gesture should change
 * something, it then checks that undo and redo give back each of the two XML states.
 */
#include "EditorTestSupport.h"

#include "modifiers/PluginButton.h"
#include "modifiers/editors/GainAndAccentEditors.h"
#include "modifiers/editors/HumanizeEditors.h"
#include "modifiers/editors/ProbabilityGateEditor.h"
#include "modifiers/editors/ShiftAndSwingEditors.h"
#include "modifiers/editors/StrummingEditor.h"
#include "modifiers/editors/TransformationEditors.h"
#include "modifiers/editors/cycle/CycleEditor.h"

using namespace EditorTest;

// Every control of the modifier editors and buttons, driven through the window's peer: a gesture
// that changes something is exactly one undo step (undo gives the state before, redo the state
// after) and marks the song modified; one that changes nothing records nothing and leaves the
// song unmodified.

namespace
{
// Declared ahead because ControlCase's callbacks take a GestureTable&.
class GestureTable;

struct ControlCase
{
    // Also used as the test's name by CaseName, so each name must be unique and a valid test name.
    const char* name;
    int modifierIndex;
    // True when the gesture must leave one undo step and a modified song; false when it must leave
    // no step and no mark.
    bool changes;
    std::function<void (GestureTable&)> gesture;
    // Sets the modifier up before its editor is made (no undo step, no modified mark).
    std::function<void (GestureTable&)> setUp = {};
};

class GestureTable : public EditorFixture, public ::testing::WithParamInterface<ControlCase>
{
public:
    // The hook runs before the editor exists, so the editor reads the prepared state when it is
    // created; for example, the square wave that enables the duty-ratio slider.
    void SetUp() override
    {
        EditorFixture::SetUp();
        const int index = GetParam().modifierIndex;

        if (GetParam().setUp)
            GetParam().setUp (*this);

        editorComponent.reset (modulatorAt (index).createEditor());
        auto* m = modulatorAt (index).asGenericModulator();
        button = std::make_unique<PluginButton> (m->getShortName(), m);
        // The button colour is set explicitly, not left to the look and feel.
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));

        // 420 × 560 fits the 400 px wide cycle editor and the 513 px tall accent editor, with the
        // button row below at y 530 to 550.
        holder.setSize (420, 560);
        holder.addAndMakeVisible (*editorComponent);
        editorComponent->setTopLeftPosition (0, 0);
        // Cases aim at the button by holder coordinates: y 540 is its vertical middle, x 8 is near
        // its left end, and x 60 is its centre.
        button->setBounds (0, 530, 120, 20);
        holder.addAndMakeVisible (*button);
        window = std::make_unique<TestWindow> (holder);
    }

    void TearDown() override
    {
        // The window goes first so it no longer shows the button or editor while they are
        // destroyed.
        window.reset();
        button.reset();
        editorComponent.reset();
    }

    template <typename Editor>
    Editor& editor() { return dynamic_cast<Editor&> (*editorComponent); }

    juce::Point<float> centreOf (juce::Component& c) { return centreIn (holder, c); }

    // A mouse drag from the centre of a control, with a pause longer than the gesture timer's.
    void dragWithPause (juce::Component& control, juce::Point<float> first, juce::Point<float> second)
    {
        // first and second are offsets from the control's centre, so the same call works for any
        // control.
        const auto start = centreOf (control);
        window->press (start);
        window->drag (start + first);
        // The 700 ms pause inside one press must still give a single undo step, not one step per
        // movement.
        TestWindow::pump (700);
        window->drag (start + second);
        window->release (start + second);
    }

    void typeInto (juce::TextEditor& field, const juce::String& text)
    {
        // The field must have focus or the typed keys would go elsewhere. selectAll makes the
        // typed text replace the old text, Return commits it, and the pump lets posted messages
        // run.
        ASSERT_TRUE (window->focus (field));
        field.selectAll();
        window->typeText (text);
        window->key (juce::KeyPress (juce::KeyPress::returnKey));
        TestWindow::pump (50);
    }

    void pressKeys (juce::Component& target, int keyCode, int times)
    {
        // Keys go to the focused control, so focus is asserted before any key is sent.
        ASSERT_TRUE (window->focus (target));
        for (int i = 0; i < times; ++i)
            window->key (juce::KeyPress (keyCode));
        TestWindow::pump (50);
    }

    juce::Point<float> onCanvas (int section, float x, float y)
    {
        // Converts a point on one cycle canvas into holder coordinates, where the window's events
        // are aimed.
        auto& canvas = editor<ArbitralDrawModulator::ArbitralDrawModulatorEditor>().getCanvas (section);
        return holder.getLocalPoint (&canvas, juce::Point<float> (x, y));
    }

    // Right-clicks the canvas and chooses an item of its menu.
    void chooseFromCanvasMenu (int section, juce::Point<float> at, int item)
    {
        {
            const auto p = onCanvas (section, at.x, at.y);
            // A right-button press opens the canvas menu instead of drawing.
            const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
            window->press (p, right);
            window->release (p);
        }

        // SafePointer because the menu window can delete itself after an item is clicked.
        juce::Component::SafePointer<juce::Component> menu;
        ASSERT_TRUE (TestWindow::pumpUntil ([&menu]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                    menu = c;
            return menu != nullptr;
        }));
        // Cases choose item 0 or item 1, so the menu needs at least two children.
        ASSERT_GE (menu->getNumChildComponents(), 2);
        TestWindow::clickComponent (*menu->getChildComponent (item));
        TestWindow::pump (100);
    }

    static void waitForTimer() { waitForGestureTimer(); }

    // Gives the velocity curve two non-zero steps, 1 and 9, through the modifier's own setters. It
    // runs as a setUp hook, so no undo step exists yet.
    void setVelocityCurveValues()
    {
        auto& c = modifier<ArbitralDrawModulator> (cycle);
        auto curve = c.getCurve (ArbitralDrawModulator::CurveType::velocity);
        curve.values[1] = 0.5;
        curve.values[9] = -0.3;
        c.setCurve (ArbitralDrawModulator::CurveType::velocity, curve);
        c.updateValues();
    }

    juce::Component holder;
    std::unique_ptr<ModulatorComponent> editorComponent;
    std::unique_ptr<PluginButton> button;
    std::unique_ptr<TestWindow> window;
};

using Strum = StrummingTiming::StrummingEditor;
using Cycle = ArbitralDrawModulator::ArbitralDrawModulatorEditor;
using Wave = PeriodicWaveEditor;
using Swing = SwingModulator::SwingModulatorEditor;
using Accent = AccentModulator::AccentVelocityEditor;
using VelocityHumanize = HumanizeVelocity::HumanizeVelocityEditor;
using TimingHumanize = HumanizeTiming::HumanizeTimingEditor;
using Gate = ProbabilityGate::ProbabilityGateEditor;

// Screen y grows downwards, so negative offsets drag up: half the distance first, then the full
// distance after the pause.
void knobDrag (GestureTable& t, float distance)
{
    t.dragWithPause (t.editorComponent->getIntensityKnob().getSlider(), { 0.0f, -distance / 2.0f }, { 0.0f, -distance });
}

const ControlCase cases[] = {
    { "KnobDragWithAPause", gain, true, [] (GestureTable& t) { knobDrag (t, 40.0f); } },
    { "KnobPressWithoutAMove", gain, false, [] (GestureTable& t)
      {
          // A press and release without movement must not record anything.
          t.window->click (t.centreOf (t.editorComponent->getIntensityKnob().getSlider()));
          t.waitForTimer();
      } },
    { "KnobWheelBurst", shift, true, [] (GestureTable& t)
      {
          // Four wheel steps in quick succession must merge into one undo step once the gesture
          // timer ends.
          const auto p = t.centreOf (t.editorComponent->getIntensityKnob().getSlider());
          for (int i = 0; i < 4; ++i)
              wheel (*t.window, p, 0.25f);
          t.waitForTimer();
      } },
    { "KnobTypedValue", velocityHumanize, true, [] (GestureTable& t)
      {
          auto& knob = t.editorComponent->getIntensityKnob().getSlider();
          // The click lands 8 px above the knob's bottom edge, where it opens the text field that
          // findIn then finds inside the knob.
          t.window->click (t.holder.getLocalPoint (&knob, juce::Point<float> ((float) knob.getWidth() / 2.0f,
                                                                              (float) knob.getHeight() - 8.0f)));
          auto* field = TestWindow::findIn<juce::TextEditor> (knob);
          ASSERT_NE (field, nullptr);
          t.typeInto (*field, "35");
          // The typed 35 is read as a percent and stored as 0.35.
          EXPECT_DOUBLE_EQ (t.modulatorAt (velocityHumanize).getIntensity(), 0.35);
          t.waitForTimer();
      } },
    { "KnobDoubleClickAtItsDefault", swing, false, [] (GestureTable& t)
      {
          // The swing knob already holds its default value, so the double-click's reset to the
          // default changes nothing.
          t.window->doubleClick (t.centreOf (t.editorComponent->getIntensityKnob().getSlider()));
          t.waitForTimer();
      } },
    { "MixKnobDrag", accent, true, [] (GestureTable& t)
      {
          t.dragWithPause (t.editor<Accent>().getMixKnob().getSlider(), { 0.0f, -10.0f }, { 0.0f, -25.0f });
      } },
    { "LedClick", velocityHumanize, true, [] (GestureTable& t) { t.window->click (8.0f, 540.0f); } },
    { "LedDragAway", velocityHumanize, false, [] (GestureTable& t)
      {
          // Pressing the button at x 8 and releasing it 52 px away must not count as a click.
          t.window->press ({ 8.0f, 540.0f });
          t.window->drag ({ 60.0f, 540.0f });
          t.window->release ({ 60.0f, 540.0f });
      } },
    { "ButtonCtrlWheelBurst", accent, true, [] (GestureTable& t)
      {
          // HeldKeys sets the global modifier state, so the wheel events carry Ctrl. Three -0.2
          // steps must make one record.
          HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
          for (int i = 0; i < 3; ++i)
              wheel (*t.window, { 60.0f, 540.0f }, -0.2f);
          t.waitForTimer();
      } },
    { "ButtonCtrlWheelAgainstTheBound", gate, false, [] (GestureTable& t)
      {
          // In this starting state the gate's value cannot move further in this wheel direction,
          // so no step is recorded.
          HeldKeys ctrl (juce::ModifierKeys::ctrlModifier);
          wheel (*t.window, { 60.0f, 540.0f }, -0.4f);
          t.waitForTimer();
      } },
    { "ComboByKeys", strum, true, [] (GestureTable& t)
      {
          // The down key moves the combo to the next item. The change arrives asynchronously, so
          // the loop is pumped until a record appears.
          t.pressKeys (t.editor<Strum>().getDirectionBox(), juce::KeyPress::downKey, 1);
          TestWindow::pumpUntil ([&t] { return t.records() > 0; });
      } },
    { "ComboAlreadyAtItsFirstItem", velocityWave, false, [] (GestureTable& t)
      {
          // Up from the first item has nowhere to go, and the 200 ms pump gives any late change
          // time to appear.
          t.pressKeys (t.editor<Wave>().getTypeBox(), juce::KeyPress::upKey, 1);
          TestWindow::pump (200);
      } },
    { "Toggle", swing, true, [] (GestureTable& t)
      {
          t.window->click (t.centreOf (t.editor<Swing>().getLowerIntervalsToggle()));
      } },
    { "KeepZeroToggle", gate, true, [] (GestureTable& t) { t.window->click (t.centreOf (t.editor<Gate>().getKeepZeroToggle())); } },
    { "NumberBoxTyped", swing, true, [] (GestureTable& t) { t.typeInto (t.editor<Swing>().getIntervalBox().editor, "5"); } },
    { "NumberBoxTypedTheValueItHolds", timingHumanize, false, [] (GestureTable& t)
      {
          // Typing the value the box already shows must not record a step.
          t.typeInto (t.editor<TimingHumanize>().getSeedBox().editor, "0");
      } },
    { "NumberBoxTypedOutOfRange", accent, false, [] (GestureTable& t)
      {
          auto& box = t.editor<Accent>().getIntervalBox (0);
          // 300 is out of range, so the box keeps and shows 4.
          t.typeInto (box.editor, "300");
          EXPECT_EQ (box.getValue(), 4);
          EXPECT_EQ (box.editor.getText(), "4 steps interval");
      } },
    { "NumberBoxStepUp", accent, true, [] (GestureTable& t)
      {
          auto& box = t.editor<Accent>().getOffsetBox (1);
          // Clicks a quarter of the way down the up/down buttons, which lands on their upper, up
          // half.
          const auto b = t.holder.getLocalArea (&box.upDownButtons, box.upDownButtons.getLocalBounds()).toFloat();
          t.window->click ({ b.getCentreX(), b.getY() + b.getHeight() * 0.25f });
      } },
    { "NextSeed", velocityHumanize, true, [] (GestureTable& t)
      {
          t.window->click (t.centreOf (t.editor<VelocityHumanize>().getNextButton()));
      } },
    { "DutyRatioDragWithAPause", velocityWave, true, [] (GestureTable& t)
      {
          // Relies on the setUp hook's square wave; otherwise the drag would hit a disabled
          // slider.
          ASSERT_TRUE (t.editor<Wave>().getDutyRatioSlider().isEnabled());
          t.dragWithPause (t.editor<Wave>().getDutyRatioSlider(), { -20.0f, 0.0f }, { -40.0f, 3.0f });
      },
      [] (GestureTable& t) { t.modifier<LargeFluctuationVelocity> (velocityWave).setFunctionType (WaveFunctionType::Square); } },
    { "StrumSliderDragWithAPause", strum, true, [] (GestureTable& t)
      {
          t.dragWithPause (t.editor<Strum>().getTimingSlider(), { 10.0f, 0.0f }, { 30.0f, 4.0f });
      } },
    { "StrumSliderClickOnItsThumb", strum, false, [] (GestureTable& t)
      {
          auto& slider = t.editor<Strum>().getVelocitySlider();
          // Clicking exactly where the thumb already sits leaves the value as it is.
          const float thumbX = (float) slider.getPositionOfValue (slider.getValue());
          t.window->click (t.holder.getLocalPoint (&slider, juce::Point<float> (thumbX, 10.0f)));
          t.waitForTimer();
      } },
    { "Stroke", cycle, true, [] (GestureTable& t)
      {
          // The stroke zigzags: y varies by x % 40 every 15 px. It pauses 700 ms and then
          // finishes, and the whole stroke must still be one undo step.
          t.window->press (t.onCanvas (0, 5.0f, 20.0f));
          for (int x = 20; x < 200; x += 15)
              t.window->drag (t.onCanvas (0, (float) x, 20.0f + (float) (x % 40)));
          TestWindow::pump (700);
          t.window->drag (t.onCanvas (0, 260.0f, 70.0f));
          t.window->release (t.onCanvas (0, 260.0f, 70.0f));
      } },
    { "StrokeAlongTheValuesThatAreThere", cycle, false, [] (GestureTable& t)
      {
          // A straight line at y 46 on the second canvas redraws values already there, so nothing
          // changes.
          t.window->press (t.onCanvas (1, 5.0f, 46.0f));
          t.window->drag (t.onCanvas (1, 150.0f, 46.0f));
          t.window->release (t.onCanvas (1, 150.0f, 46.0f));
      } },
    { "Nudge", cycle, true, [] (GestureTable& t)
      {
          // Shift is set both globally and on each event so every part of the chain sees it.
          HeldKeys shift (juce::ModifierKeys::shiftModifier);
          t.window->press (t.onCanvas (2, 30.0f, 40.0f), juce::ModifierKeys::shiftModifier);
          t.window->drag (t.onCanvas (2, 30.0f, 25.0f), juce::ModifierKeys::shiftModifier);
          t.window->drag (t.onCanvas (2, 31.0f, 10.0f), juce::ModifierKeys::shiftModifier);
          t.window->release (t.onCanvas (2, 31.0f, 10.0f), juce::ModifierKeys::shiftModifier);
      } },
    { "LoopEndMarker", cycle, true, [] (GestureTable& t)
      {
          // 380 / 16 * 8 = 190, eight 23.75 px steps across the canvas. The press at 187 lands
          // just left of that point.
          const float end = 380.0f / 16.0f * 8.0f;
          t.window->press (t.onCanvas (0, end - 3.0f, 4.0f));
          t.window->drag (t.onCanvas (0, end + 60.0f, 4.0f));
          t.window->release (t.onCanvas (0, end + 60.0f, 4.0f));
      } },
    { "LoopEndMarkerPressedOnly", cycle, false, [] (GestureTable& t)
      {
          const float end = 380.0f / 16.0f * 8.0f;
          // A click on the marker without a drag must leave the loop end where it was.
          t.window->click (t.onCanvas (0, end - 3.0f, 4.0f));
      } },
    { "Clear", cycle, true, [] (GestureTable& t) { t.chooseFromCanvasMenu (0, { 30.0f, 40.0f }, 0); },
      [] (GestureTable& t) { t.setVelocityCurveValues(); } },
    { "ClearOnAZeroStep", cycle, false, [] (GestureTable& t) { t.chooseFromCanvasMenu (0, { 200.0f, 40.0f }, 0); },
      [] (GestureTable& t) { t.setVelocityCurveValues(); } },
    { "ClearAll", cycle, true, [] (GestureTable& t) { t.chooseFromCanvasMenu (0, { 200.0f, 40.0f }, 1); },
      [] (GestureTable& t) { t.setVelocityCurveValues(); } },
    { "ClearAllOnAZeroCurve", cycle, false, [] (GestureTable& t) { t.chooseFromCanvasMenu (1, { 100.0f, 40.0f }, 1); } },
};

// Gives each instantiated case the name stored in its ControlCase.
struct CaseName
{
    std::string operator() (const ::testing::TestParamInfo<ControlCase>& info) const { return info.param.name; }
};

TEST_P (GestureTable, OneGestureIsOneUndoStepAndNoChangeRecordsNothing)
{
    const auto& c = GetParam();
    // The fixture and any setUp hook must leave no record and no modified mark, or the comparisons
    // after the gesture would not be valid.
    const auto before = stateOf (c.modifierIndex);
    ASSERT_EQ (before.records, 0);
    ASSERT_FALSE (before.modified);

    c.gesture (*this);
    // Closes any gesture still held open by a timer before the state after the gesture is taken.
    waitForGestureTimer();
    const auto after = stateOf (c.modifierIndex);

    if (! c.changes)
    {
        EXPECT_EQ (after.xml, before.xml);
        EXPECT_EQ (after.records, 0);
        EXPECT_FALSE (after.modified);
        return;
    }

    // ASSERT, because the undo and redo checks below mean nothing if the XML never changed.
    ASSERT_NE (after.xml, before.xml);
    EXPECT_EQ (after.records, 1);
    EXPECT_TRUE (after.modified);

    auto& actions = document.getActionManager();
    actions.undo();
    // Undo must restore the exact XML from before the gesture, and redo the XML from after it.
    EXPECT_EQ (xmlOf (c.modifierIndex), before.xml);
    actions.redo();
    EXPECT_EQ (xmlOf (c.modifierIndex), after.xml);

    // Undo and redo show in the controls and send nothing back.
    EXPECT_FALSE (editorComponent->isGestureOpen());
    // Undo followed by redo keeps exactly one record; the control updates they cause add none.
    EXPECT_EQ (records(), 1);
}

// One test instance per entry of cases, each named by CaseName.
INSTANTIATE_TEST_SUITE_P (EveryControl, GestureTable, ::testing::ValuesIn (cases), CaseName());
}
