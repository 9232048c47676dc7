// The modifier editors: one knob change through the editor, the change notifications and the
// rebuild of a busy track; painting the cycle editor's canvas and a track's eleven buttons.

#include "BusyTrack.h"

#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "modifiers/PluginButton.h"
#include "modifiers/editors/cycle/CycleEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// A document whose current pattern holds the busy track, with the views a track panel keeps
// listening to its modifiers: a button for each and an open editor.
struct BusyDocument
{
    BusyDocument()
    {
        auto pattern = document.getCurrentPattern();
        track = std::make_shared<Track> (&document, pattern.get(), BusyTrack::numBeats, "Busy", pattern->getMaxTrackNumbering() + 1);
        pattern->appendTrack (track);
        BusyTrack::activateEveryModifier (*track);
        BusyTrack::fill (*track, BusyTrack::notesPerStep);
        track->updateSchedule (true);

        for (auto* m : track->getModulators())
        {
            auto* button = buttons.add (new PluginButton (m->getShortName(), m->asGenericModulator()));
            button->setSize (120, 20);
        }
    }

    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    std::shared_ptr<Track> track;
    juce::OwnedArray<PluginButton> buttons;
};
}

// The knob moved by one step: the gesture opens on the first change, then each change sets the
// intensity, tells the track (rebuild, listeners, modified mark), the buttons and the editor.
static void BM_KnobChangeThroughEditorAndRebuild (benchmark::State& state)
{
    BusyDocument busy;
    std::unique_ptr<ModulatorComponent> editor (busy.track->getModulators()[0]->createEditor());
    auto& knob = editor->getIntensityKnob().getSlider();
    double value = 0.0;

    for (auto _ : state)
    {
        value = value >= 90.0 ? -90.0 : value + 1.0;
        knob.setValue (value, juce::sendNotificationSync);
    }

    state.counters["entries"] = busy.track->getScheduleSize();
}

// The rebuild alone, for comparison.
static void BM_BusyTrackRebuildInDocument (benchmark::State& state)
{
    BusyDocument busy;

    for (auto _ : state)
        busy.track->updateSchedule (true);
}

// The cycle editor's canvas, 380 x 80, with a curve of the given length.
static void BM_PaintCycleCanvas (benchmark::State& state)
{
    BusyDocument busy;
    auto& cycle = dynamic_cast<ArbitralDrawModulator&> (*busy.track->getModulators()[9]);
    auto curve = cycle.getCurve (ArbitralDrawModulator::CurveType::velocity);
    curve.values.resize ((size_t) state.range (0));
    for (size_t i = 0; i < curve.values.size(); ++i)
        curve.values[i] = std::sin ((double) i * 0.37);
    curve.end = (int) curve.values.size() / 2;
    cycle.setCurve (ArbitralDrawModulator::CurveType::velocity, curve);

    ArbitralDrawModulator::ArbitralDrawModulatorEditor editor (&cycle);
    auto& canvas = editor.getCanvas (0);
    juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        canvas.paintEntireComponent (g, true);
    }
}

// A track's eleven modifier buttons.
static void BM_PaintElevenButtons (benchmark::State& state)
{
    BusyDocument busy;
    juce::Image image (juce::Image::ARGB, 120, 20, true);

    for (auto _ : state)
    {
        for (auto* button : busy.buttons)
        {
            juce::Graphics g (image);
            button->paintEntireComponent (g, true);
        }
    }
}

BENCHMARK (BM_KnobChangeThroughEditorAndRebuild)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BusyTrackRebuildInDocument)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintCycleCanvas)->Arg (16)->Arg (4096)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PaintElevenButtons)->Unit (benchmark::kMicrosecond);
