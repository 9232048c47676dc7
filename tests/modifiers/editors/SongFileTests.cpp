/*
 * Drives the gain, cycle and probability-gate editors and an accent PluginButton through a
 * TestWindow with real clicks, presses and drags, then saves the fixture's document to a temporary
 * song file and loads it into a fresh TrevantDocument. The loaded track is found by the original's
 * uuid, and each of its modulators must write the same XML as the fixture's own, with bypass,
 * intensity, keep-zero and curve also checked one by one. Then one undo and a second save show
 * that the keep-zero setting leaves the file.
 */
#include "EditorTestSupport.h"

#include "core/model/Pattern.h"
#include "modifiers/PluginButton.h"
#include "modifiers/editors/ProbabilityGateEditor.h"
#include "modifiers/editors/cycle/CycleEditor.h"

using namespace EditorTest;

namespace
{
using SongFiles = EditorFixture;

// Walks every pattern and each of its tracks, returning the first whose uuid matches, or an empty
// pointer when none does, which the caller's ASSERT_NE catches.
std::shared_ptr<Track> findTrack (TrevantDocument& document, const juce::String& uuid)
{
    for (auto& pattern : document.getPatterns())
        for (auto& t : pattern->getTracks())
            if (t->getUuid() == uuid)
                return t;
    return {};
}
}

// What the editors and buttons change is what the song file keeps.
TEST_F (SongFiles, EditsMadeInTheEditorsSurviveSavingAndLoading)
{
    juce::Component holder;
    // The holder is sized to fit all four children at the positions set below, with the button at
    // y 530, so each click lands on its target.
    holder.setSize (620, 560);
    auto gainEditor = makeEditor (gain);
    auto cycleEditor = makeEditor<ArbitralDrawModulator::ArbitralDrawModulatorEditor> (cycle);
    auto gateEditor = makeEditor<ProbabilityGate::ProbabilityGateEditor> (gate);
    auto* accentModifier = modulatorAt (accent).asGenericModulator();
    PluginButton accentButton ("Accent", accentModifier);
    accentButton.setBounds (0, 530, 120, 20);
    gainEditor->setTopLeftPosition (0, 0);
    gateEditor->setTopLeftPosition (0, 160);
    cycleEditor->setTopLeftPosition (210, 0);
    for (juce::Component* c : { (juce::Component*) gainEditor.get(), (juce::Component*) cycleEditor.get(),
                                (juce::Component*) gateEditor.get(), (juce::Component*) &accentButton })
        holder.addAndMakeVisible (c);
    TestWindow window (holder);

    // Bypass by the LED, intensity by the knob, a curve by a stroke, keep-zero by its toggle.
    window.click (8.0f, 540.0f);
    // The knob centre is taken in holder coordinates because the window's press, drag and release
    // work in the holder's space; the 35-pixel upward drag must leave the intensity above zero.
    const auto knob = centreIn (holder, gainEditor->getIntensityKnob().getSlider());
    window.press (knob);
    window.drag (knob.translated (0.0f, -35.0f));
    window.release (knob.translated (0.0f, -35.0f));
    auto& canvas = cycleEditor->getCanvas (0);
    // Canvas points are mapped into holder coordinates; the stroke must change the curve's first
    // value, which the check on values[0] needs.
    window.press (holder.getLocalPoint (&canvas, juce::Point<float> (5.0f, 20.0f)));
    window.drag (holder.getLocalPoint (&canvas, juce::Point<float> (100.0f, 70.0f)));
    window.release (holder.getLocalPoint (&canvas, juce::Point<float> (100.0f, 70.0f)));
    window.click (centreIn (holder, gateEditor->getKeepZeroToggle()));
    // One recorded action per gesture, so the undo near the end takes back only the keep-zero
    // toggle, the last of them.
    EXPECT_EQ (records(), 4);

    ASSERT_TRUE (accentModifier->isBypassed());
    ASSERT_GT (modulatorAt (gain).getIntensity(), 0.0);
    ASSERT_TRUE (modifier<ProbabilityGate> (gate).getKeepZeroVelocity());
    const auto curve = modifier<ArbitralDrawModulator> (cycle).getCurve (ArbitralDrawModulator::CurveType::velocity);
    ASSERT_NE (curve.values[0], 0.0);

    // A fresh name in the temp directory keeps an earlier run's file from being read back; it is
    // deleted at the end.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editors", ".sng");
    ASSERT_TRUE (document.saveToFile (file, false));

    TrevantDocument reader;
    ASSERT_TRUE (reader.loadFromFile (file));
    auto loaded = findTrack (reader, track->getUuid());
    ASSERT_NE (loaded, nullptr);

    // Modulators are compared by index, so the loaded track must keep the saved order; the index
    // goes into each failure message.
    for (int i = 0; i < track->getModulators().size(); ++i)
        EXPECT_EQ (XmlText::toText (*loaded->getModulators()[i]->createXml()), xmlOf (i)) << i;

    EXPECT_TRUE (loaded->getModulators()[accent]->isBypassed());
    EXPECT_EQ (loaded->getModulators()[gain]->getIntensity(), modulatorAt (gain).getIntensity());
    EXPECT_TRUE (dynamic_cast<ProbabilityGate&> (*loaded->getModulators()[gate]).getKeepZeroVelocity());
    EXPECT_EQ (dynamic_cast<ArbitralDrawModulator&> (*loaded->getModulators()[cycle])
                   .getCurve (ArbitralDrawModulator::CurveType::velocity).values,
               curve.values);

    // The keep-zero toggle's undo takes it out of the file again: a song without it writes no
    // trace of it.
    document.getActionManager().undo();
    // Both the model and the toggle's shown state must follow the undo.
    EXPECT_FALSE (modifier<ProbabilityGate> (gate).getKeepZeroVelocity());
    EXPECT_FALSE (gateEditor->getKeepZeroToggle().getToggleState());
    ASSERT_TRUE (document.saveToFile (file, false));
    EXPECT_FALSE (file.loadFileAsString().contains ("keepzero"));
    file.deleteFile();
}
