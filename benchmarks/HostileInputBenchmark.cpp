// Reading files from strangers: 1, 10 and 50 MB of one element kind each (a memo of
// character references, notes, instances, patterns, modifiers, tracks, settings entries). The
// rate is reported in MB/s of input; a song the memory budget refuses, or settings past their
// size cap, are timed up to their refusal ("refused" counter 1).

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "tests/support/HostileInputs.h"

#include <benchmark/benchmark.h>

static void BM_ReadHostileInput (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const auto& info = HostileInputs::allKinds()[(size_t) state.range (0)];
    const auto megabytes = (size_t) state.range (1);
    const auto text = HostileInputs::make (info.kind, megabytes * 1000000);
    state.SetLabel (info.name);

    TrevantDocument document;
    bool read = false;

    if (info.isSettings)
        TrevantDocument::getSettingsFile().replaceWithData (text.data(), text.size());

    for (auto _ : state)
    {
        if (info.isSettings)
        {
            state.PauseTiming();
            TrevantDocument::getSettingsFile().replaceWithData (text.data(), text.size());
            TrevantDocument::getBadSettingsFile().deleteFile();
            state.ResumeTiming();
            document.readSettings();
            // A settings file that is refused (past its size cap) is kept aside.
            read = ! TrevantDocument::getBadSettingsFile().existsAsFile();
        }
        else
        {
            juce::MemoryInputStream in (text.data(), text.size(), false);
            read = document.readSong (in);
        }
    }

    state.SetBytesProcessed ((int64_t) (state.iterations() * text.size()));
    state.counters["refused"] = read ? 0 : 1;
}

static void hostileInputSizes (benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < (int) HostileInputs::allKinds().size(); ++kind)
        for (int megabytes : { 1, 10, 50 })
            b->Args ({ kind, megabytes });
}

BENCHMARK (BM_ReadHostileInput)->Apply (hostileInputSizes)->Unit (benchmark::kMillisecond)->Iterations (1);

// One track of 60,000 notes whose chain names the shift modifier 70,000 times (4.2 MB): a
// chain that took every copy ran each note through all of them.
static void BM_ReadRepeatedModifier (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"1024\" uuid=\"p\">"
                       "<Track uuid=\"t\" size=\"10240\" subdiv=\"10\"><Notes>";
    for (int i = 0; i < 60000; ++i)
        text += "<Note Index=\"" + std::to_string (i % 10240) + "\" NoteNo=\"" + std::to_string (i / 10240) + "\"/>";
    text += "</Notes><Modulators>";
    for (int i = 0; i < 70000; ++i)
        text += "<Modulator name=\"ShiftModulator\"/>";
    text += "</Modulators></Track></Pattern></Patterns></Tolvane>";

    TrevantDocument document;
    bool read = false;

    for (auto _ : state)
    {
        juce::MemoryInputStream in (text.data(), text.size(), false);
        read = document.readSong (in);
    }

    state.counters["fileBytes"] = (double) text.size();
    state.counters["refused"] = read ? 0 : 1;
}

BENCHMARK (BM_ReadRepeatedModifier)->Unit (benchmark::kMillisecond)->Iterations (1);
