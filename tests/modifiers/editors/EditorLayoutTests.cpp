/*
 * Checks the modifier editors that the fixture's track modifiers create: their sizes, row
 * positions and shrinking, the texts and item ids of their controls, and how control changes, undo
 * and redo travel between editor, modifier and the document's undo history. Each test builds an
 * editor with makeEditor, drives its controls directly with setValue, setSelectedId, triggerClick
 * or commitText, then reads the modifier's getters and the undo record count from records().
 * Clicks arrive as posted messages and knob changes are closed by gesture timers, so tests pump
 * the message loop or call waitForGestureTimer before counting records.
 */
#include "EditorTestSupport.h"

#include "modifiers/editors/GainAndAccentEditors.h"
#include "modifiers/editors/HumanizeEditors.h"
#include "modifiers/editors/ProbabilityGateEditor.h"
#include "modifiers/editors/ShiftAndSwingEditors.h"
#include "modifiers/editors/StrummingEditor.h"
#include "modifiers/editors/TransformationEditors.h"
#include "modifiers/editors/cycle/CycleEditor.h"

using namespace EditorTest;

namespace
{
using EditorLayout = EditorFixture;

// The tops and heights of an editor's visible children, top to bottom (the knob last).
std::vector<std::pair<int, int>> rowsOf (juce::Component& editor)
{
    // Hidden children are left out, so editors whose intensity knob is hidden (strum here) list no
    // knob row.
    std::vector<std::pair<int, int>> rows;
    for (auto* child : editor.getChildren())
        if (child->isVisible())
            rows.emplace_back (child->getY(), child->getHeight());
    // Pairs sort by top and then by height, so the list follows screen order whatever order the
    // editor added its children in.
    std::sort (rows.begin(), rows.end());
    return rows;
}

}

TEST_F (EditorLayout, EveryModifierHasItsEditorAtItsSize)
{
    // index picks the modifier from the fixture's track, width and height are the editor's
    // designed size, and knob says whether its intensity knob is visible.
    struct Case { int index; int width, height; bool knob; };
    // Only strum and cycle hide the intensity knob, and only cycle is 400 px wide.
    const Case cases[] = {
        { gain, 200, 150, true },        { accent, 200, 513, true },   { velocityWave, 200, 405, true },
        { velocityHumanize, 200, 242, true }, { shift, 200, 150, true }, { swing, 200, 247, true },
        { timingWave, 200, 452, true },  { timingHumanize, 200, 247, true }, { strum, 200, 191, false },
        { cycle, 400, 341, false },      { gate, 200, 272, true },
    };

    for (auto& c : cases)
    {
        EXPECT_TRUE (modulatorAt (c.index).hasEditor()) << c.index;
        auto editor = makeEditor (c.index);
        // ASSERT rather than EXPECT, because every later check dereferences the editor.
        ASSERT_NE (editor, nullptr) << c.index;
        EXPECT_EQ (editor->getWidth(), c.width) << c.index;
        EXPECT_EQ (editor->getHeight(), c.height) << c.index;
        EXPECT_TRUE (editor->isOpaque());
        EXPECT_EQ (editor->getIntensityKnob().isVisible(), c.knob) << c.index;
        // The editor must point at the same modifier it was created from, compared through its
        // generic form.
        EXPECT_EQ (editor->getModulator(), modulatorAt (c.index).asGenericModulator());

        // At the designed size the knob's area is 150 px high.
        if (c.knob)
            EXPECT_EQ (editor->getIntensityKnob().getHeight(), 150) << c.index;

        // The background is the program's dark grey.
        const auto image = TestWindow::snapshot (*editor);
        // x = 1 lies inside the 10 px left margin the rows leave, and y is two pixels above the
        // bottom, so this pixel can only be the painted background.
        EXPECT_EQ (image.getPixelAt (1, editor->getHeight() - 2).getARGB(), 0xff1f1f1fu) << c.index;
    }
}

TEST_F (EditorLayout, RowsFollowTheLayoutConstants)
{
    // Rows stack from a 10 px top margin: a 22 px row at 10 ends at 32, where a 20 px row starts;
    // a 10 px gap puts the next row at 62; a 5 px gap puts the 150 px knob at 87. 87 + 150 + 10 =
    // 247, which is the swing editor's height.
    auto swingEditor = makeEditor<SwingModulator::SwingModulatorEditor> (swing);
    EXPECT_EQ (rowsOf (*swingEditor), (std::vector<std::pair<int, int>> { { 10, 22 }, { 32, 20 }, { 62, 20 }, { 87, 150 } }));
    // 180 = 200 minus a 10 px margin on each side.
    EXPECT_EQ (swingEditor->getIntervalBox().getBounds(), juce::Rectangle<int> (10, 32, 180, 20));

    // Same scheme with one more 20 px row: the knob at 112 ends at 262, and adding the 10 px
    // bottom margin gives the gate's 272.
    auto gateEditor = makeEditor<ProbabilityGate::ProbabilityGateEditor> (gate);
    EXPECT_EQ (rowsOf (*gateEditor), (std::vector<std::pair<int, int>> {
                                         { 10, 22 }, { 32, 20 }, { 62, 20 }, { 87, 20 }, { 112, 150 } }));
    EXPECT_EQ (gateEditor->getKeepZeroToggle().getButtonText(), "Keep 0 velocity note");

    // The velocity humanize rows are 5 px apart, not 10: 32 + 20 + 5 = 57 and 57 + 20 + 5 = 82; 82
    // + 150 + 10 = 242.
    auto velocityHumanizeEditor = makeEditor<HumanizeVelocity::HumanizeVelocityEditor> (velocityHumanize);
    EXPECT_EQ (rowsOf (*velocityHumanizeEditor),
               (std::vector<std::pair<int, int>> { { 10, 22 }, { 32, 20 }, { 57, 20 }, { 82, 150 } }));

    auto strumEditor = makeEditor<StrummingTiming::StrummingEditor> (strum);
    // The strum editor has no knob row. Its 22 px and 20 px rows pair up with no gap inside a pair
    // and 5 px between pairs, then 10 px before the last row.
    EXPECT_EQ (rowsOf (*strumEditor), (std::vector<std::pair<int, int>> {
                                          { 10, 22 }, { 32, 20 }, { 57, 22 }, { 79, 20 }, { 104, 22 }, { 126, 20 }, { 156, 20 } }));

    auto accentEditor = makeEditor<AccentModulator::AccentVelocityEditor> (accent);
    // The mix knob ends at 348, the intensity knob starts 5 px below at 353 and ends at 503, and
    // the 10 px bottom margin gives accent's height of 513.
    EXPECT_EQ (accentEditor->getMixKnob().getBounds(), juce::Rectangle<int> (10, 198, 180, 150));
    EXPECT_EQ (accentEditor->getIntensityKnob().getBounds(), juce::Rectangle<int> (10, 353, 180, 150));

    auto timingWaveEditor = makeEditor<LargeFluctuationTiming::LargeFluctuationEditor> (timingWave);
    // The snap box ends at 287 and the knob starts 5 px later at 292. 292 + 150 + 10 = 452.
    EXPECT_EQ (timingWaveEditor->getSnapBox().getBounds(), juce::Rectangle<int> (10, 267, 180, 20));
    EXPECT_EQ (timingWaveEditor->getIntensityKnob().getBounds(), juce::Rectangle<int> (10, 292, 180, 150));

    // Too small: the rows keep their heights from the top and the knob gets what is left.
    swingEditor->setSize (200, 100);
    // With a height of 100, the knob starting at 87 keeps 100 - 87 - 10 = 3 px.
    EXPECT_EQ (swingEditor->getIntensityKnob().getHeight(), 3);
    EXPECT_EQ (swingEditor->getLowerIntervalsToggle().getHeight(), 20);
    // At 15 px wide, the two 10 px margins leave a negative width, which comes out as 0. The knob
    // height is likewise 0.
    swingEditor->setSize (15, 8);
    EXPECT_EQ (swingEditor->getIntensityKnob().getHeight(), 0);
    EXPECT_EQ (swingEditor->getIntervalBox().getWidth(), 0);
}

TEST_F (EditorLayout, TheTransformationEditorsListTheirChoicesAsGiven)
{
    // The list order differs from the ids: the one-sided sawtooths (ids 5 and 6) come before
    // triangle (3) and square (4). So item index and id must be checked separately.
    auto editor = makeEditor<LargeFluctuationTiming::LargeFluctuationEditor> (timingWave);
    auto& type = editor->getTypeBox();
    const std::pair<const char*, int> types[] = {
        { "SINUSOID", 1 }, { "SAWTOOTH", 2 }, { "SAWTOOTH(One sided 1)", 5 }, { "SAWTOOTH(One sided 2)", 6 },
        { "TRIANGLE", 3 }, { "SQUARE", 4 },
    };
    ASSERT_EQ (type.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
    {
        // Texts are compared exactly as the editor gives them.
        EXPECT_EQ (type.getItemText (i), types[i].first);
        EXPECT_EQ (type.getItemId (i), types[i].second);
    }
    EXPECT_EQ (type.getTooltip(), "Function Type");
    EXPECT_EQ (editor->getConstraintBox().getItemText (2), "Use postive value only");
    EXPECT_EQ (editor->getConstraintBox().getTooltip(), "Addiotional constrains for the selected function");
    // The snap box's first item has id -1, so a negative id is a real choice here.
    EXPECT_EQ (editor->getSnapBox().getItemId (0), -1);
    EXPECT_EQ (editor->getSnapBox().getItemText (3), "1/3 Step");
    EXPECT_EQ (editor->getSnapBox().getTooltip(), "Snapping");
    EXPECT_EQ (editor->getIntervalBox().editor.getText(), "16 steps interval");
    EXPECT_EQ (editor->getOffsetBox().editor.getText(), "0 steps offset");
    EXPECT_EQ (editor->getDutyRatioSlider().getTextFromValue (50.0), "50 %");
    EXPECT_EQ (editor->getDutyRatioSlider().getDoubleClickReturnValue(), 50.0);

    // Chosen items are stored as their ids.
    auto& wave = modifier<LargeFluctuationTiming> (timingWave);
    // A synchronous selection reaches the modifier before setSelectedId returns, so the getter can
    // be read at once.
    editor->getSnapBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (wave.getSnap(), 3);
    editor->getSnapBox().setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (wave.getSnap(), -1);
    // Each of the two selections is its own undo step.
    EXPECT_EQ (records(), 2);
}

TEST_F (EditorLayout, TheDutyRatioIsOnlyForTheSquareWave)
{
    auto& wave = modifier<LargeFluctuationVelocity> (velocityWave);
    // The modifier is set to a square wave before its editor exists, so the editor picks up the
    // square type when it is built.
    wave.setFunctionType (WaveFunctionType::Square);
    auto editor = makeEditor<LargeFluctuationVelocity::LargeFluctuationVelocityEditor> (velocityWave);
    EXPECT_TRUE (editor->getDutyRatioSlider().isEnabled());

    // Choosing triangle writes to the modifier and disables the duty-ratio slider in the same
    // synchronous call.
    editor->getTypeBox().setSelectedId (WaveFunctionType::Triangle, juce::sendNotificationSync);
    EXPECT_EQ (wave.getFunctionType(), WaveFunctionType::Triangle);
    EXPECT_FALSE (editor->getDutyRatioSlider().isEnabled());

    // Undo must update both the combo's selection and the slider's enabled state, not only the
    // modifier.
    document.getActionManager().undo();   // back to the square wave
    EXPECT_EQ (editor->getTypeBox().getSelectedId(), WaveFunctionType::Square);
    EXPECT_TRUE (editor->getDutyRatioSlider().isEnabled());
    document.getActionManager().redo();
    EXPECT_FALSE (editor->getDutyRatioSlider().isEnabled());
}

TEST_F (EditorLayout, UndoAndRedoShowInTheControlsAndSendNothingBack)
{
    auto& accentModifier = modifier<AccentModulator> (accent);
    auto editor = makeEditor<AccentModulator::AccentVelocityEditor> (accent);
    // Listens from here on, so it records only the listener phases that follow.
    PhaseRecorder recorder (accentModifier);

    // The mix knob's value is B's share; it shows A:B.
    auto& mix = editor->getMixKnob().getSlider();
    // A knob value of 0 shows as 100:0. The value is B's share, and A gets 100 minus it.
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "100:0");
    auto* shown = TestWindow::findIn<juce::Label> (mix);
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getText(), "100:0");
    mix.setValue (25.0, juce::sendNotificationSync);
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "75:25");
    EXPECT_EQ (shown->getText(), "75:25");
    // 25 as B's share leaves 75 for A, which the modifier stores as the fraction 0.75.
    EXPECT_DOUBLE_EQ (accentModifier.getAbMix(), 0.75);
    // A single number is read as A's share, so "70" and "70:30" both give B = 100 - 70 = 30.
    EXPECT_EQ (mix.getValueFromText ("70"), 30.0);
    EXPECT_EQ (mix.getValueFromText ("70:30"), 30.0);
    // The knob change is counted only after the gesture timers have closed every open gesture.
    waitForGestureTimer();
    ASSERT_EQ (records(), 1);

    // The box change is a record as soon as setValue returns; no timer wait is needed.
    editor->getIntervalBox (1).editor.setValue (7, true);
    EXPECT_EQ (accentModifier.getInterval2(), 7);
    ASSERT_EQ (records(), 2);

    // Discards the phases of the edits above, so only what undo and redo cause is left.
    recorder.phases.clear();
    auto& actions = document.getActionManager();
    // The first undo reverts the interval to its earlier value of 3; the second undo reverts the
    // mix.
    actions.undo();
    actions.undo();
    EXPECT_EQ (mix.getTextFromValue (mix.getValue()), "100:0");
    EXPECT_EQ (editor->getIntervalBox (1).getValue(), 3);
    // Control updates from the undo must not open a gesture of their own.
    EXPECT_FALSE (editor->isGestureOpen());
    actions.redo();
    EXPECT_EQ (mix.getValue(), 25.0);
    waitForGestureTimer();

    // Only the undo and redo themselves reached the listeners: nothing came back from the editor.
    EXPECT_EQ (recorder.phases, (std::vector<int> { 3, 3, 3 }));
    // After undo, undo and redo there are still two actions. The redo replayed one action, and the
    // editor's control updates added none.
    EXPECT_EQ (actions.getNumActions(), 2);
}

TEST_F (EditorLayout, SeedsNoteIndependenceAndDirections)
{
    auto timingHumanizeEditor = makeEditor<HumanizeTiming::HumanizeTimingEditor> (timingHumanize);
    auto& humanize = modifier<HumanizeTiming> (timingHumanize);

    // Two clicks, two undo steps; a triggered click comes as a message.
    timingHumanizeEditor->getNoteIndependentToggle().triggerClick();
    // A triggered click is delivered later as a message, so the loop is pumped until its record
    // exists.
    TestWindow::pumpUntil ([&] { return records() == 1; });
    timingHumanizeEditor->getNoteIndependentToggle().triggerClick();
    TestWindow::pumpUntil ([&] { return records() == 2; });
    EXPECT_EQ (records(), 2);
    // Undoing only the second click leaves the state after the first click: note independence on,
    // in the modifier and in the toggle.
    document.getActionManager().undo();
    EXPECT_TRUE (humanize.isNoteIndependent());
    EXPECT_TRUE (timingHumanizeEditor->getNoteIndependentToggle().getToggleState());

    // A seed change rebuilds the table; its undo restores table and box.
    const float firstEntry = humanize.getRandomTable()[0];
    timingHumanizeEditor->getSeedBox().editor.setValue (1, true);
    EXPECT_NE (humanize.getRandomTable()[0], firstEntry);
    document.getActionManager().undo();
    EXPECT_EQ (humanize.getSeed(), 0);
    // After undo the table holds the same first entry as before the seed change.
    EXPECT_EQ (humanize.getRandomTable()[0], firstEntry);
    EXPECT_EQ (timingHumanizeEditor->getSeedBox().getValue(), 0);

    // "Next" steps the velocity humanize's seed, wrapping below the range's top.
    auto velocityEditor = makeEditor<HumanizeVelocity::HumanizeVelocityEditor> (velocityHumanize);
    auto& velocity = modifier<HumanizeVelocity> (velocityHumanize);
    // The Next button's click is also a message, so the loop is pumped until the seed has moved
    // from 0 to 1.
    velocityEditor->getNextButton().triggerClick();
    TestWindow::pumpUntil ([&] { return velocity.getSeed() == 1; });
    EXPECT_EQ (velocity.getSeed(), 1);
    // Writing the seed directly and notifying makes the editor show it without an undo step of its
    // own.
    velocity.setSeed (SeedRange::maximum - 1);
    velocity.notifyValueChanging();
    // From maximum - 1, the next seed is 0, not maximum.
    velocityEditor->getNextButton().triggerClick();
    TestWindow::pumpUntil ([&] { return velocity.getSeed() == 0; });
    EXPECT_EQ (velocity.getSeed(), 0);

    // A seed from a file beyond the box's range is shown as far as the box can; nothing is written.
    velocity.setSeed (-5);
    velocity.notifyValueChanging();
    // Showing an out-of-range seed must not write the clamped value back to the modifier.
    EXPECT_EQ (velocity.getSeed(), -5);

    // Swing: 9 is outside the box's range and changes nothing.
    auto swingEditor = makeEditor<SwingModulator::SwingModulatorEditor> (swing);
    // Earlier steps in this test left records, so the count is compared with its value here and
    // not with zero.
    const int before = records();
    swingEditor->getIntervalBox().editor.setText ("9");
    swingEditor->getIntervalBox().editor.commitText();
    EXPECT_EQ (modifier<SwingModulator> (swing).getInterval(), 2);
    // The box rejects the value and shows the stored 2 again.
    EXPECT_EQ (swingEditor->getIntervalBox().editor.getText(), "2 steps interval");
    EXPECT_EQ (records(), before);

    // Strum: the directions' ids; a double-click returns a slope to 0.
    auto strumEditor = makeEditor<StrummingTiming::StrummingEditor> (strum);
    auto& strumModifier = modifier<StrummingTiming> (strum);
    // Id 4 is the fourth item, at index 3, which is why its text is read at index 3.
    strumEditor->getDirectionBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (strumModifier.getDirection(), StrumDirection::OneStepAlternate);
    EXPECT_EQ (strumEditor->getDirectionBox().getItemText (3), "1 Step Alternate");
    strumEditor->getTimingSlider().setValue (40.0, juce::sendNotificationSync);
    // The slider works in percent; the modifier stores 40 % as 0.4.
    EXPECT_DOUBLE_EQ (strumModifier.getTimingSlope(), 0.4);
    EXPECT_DOUBLE_EQ (strumModifier.getValues()[0], 0.4);   // published for the button
    EXPECT_EQ (strumEditor->getTimingSlider().getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (strumEditor->getTimingSlider().getTextFromValue (40.0), "40 %");
    // Closes the slider's gesture before the fixture is torn down.
    waitForGestureTimer();
}

TEST_F (EditorLayout, AnEditorWhoseModifierIsGoneDoesNothing)
{
    // This modifier is built on its own, outside the fixture's document, so the test controls when
    // it is deleted.
    auto m = std::make_unique<ProbabilityGate>();
    std::unique_ptr<ProbabilityGate::ProbabilityGateEditor> editor (
        static_cast<ProbabilityGate::ProbabilityGateEditor*> (m->createEditor()));
    // Creating the editor registers it as the modifier's one listener.
    EXPECT_EQ (m->getListeners().size(), 1);

    // Deleting the modifier must reach the editor, which then reports no modifier.
    m.reset();
    EXPECT_EQ (editor->getModulator(), nullptr);
    // Each of these control changes, the refresh, the pumped messages, the timer wait and the
    // paint must run without a modifier. The test has no checks after this point, so it passes as
    // long as these calls return.
    editor->getSeedBox().editor.setValue (9, true);
    editor->getKeepZeroToggle().triggerClick();
    editor->getIntensityKnob().getSlider().setValue (40.0, juce::sendNotificationSync);
    editor->refreshControls();
    TestWindow::pump (50);
    waitForGestureTimer();
    TestWindow::snapshot (*editor);
}
