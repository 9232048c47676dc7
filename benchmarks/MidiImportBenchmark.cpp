// Importing about 1 MB of Standard MIDI File: 16 tracks of dense notes over 2048 beats into a
// pattern of 64 beats (the notes past its end are read and dropped); and how long the engine's
// lock is held per imported track.

#include "BusyTrack.h"

#include "core/TrevantDocument.h"
#include "ui/MidiImport.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int fileTracks = 16;
constexpr int ticksPerQuarterNote = 480;
constexpr int patternBeats = 64;

// Two notes on every 16th note over 2048 beats, 16 tracks: about 1 MB.
juce::File writeLargeMidiFile (const juce::File& folder)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);

    for (int t = 0; t < fileTracks; ++t)
    {
        juce::MidiMessageSequence sequence;
        const int channel = t % 16 + 1;

        for (int i = 0; i < 4096 * 2; ++i)
        {
            const double on = (double) (i / 2) * (ticksPerQuarterNote / 4);
            const int note = 36 + (t * 3 + i * 7) % 48;
            sequence.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (40 + i % 80)), on);
            sequence.addEvent (juce::MidiMessage::noteOff (channel, note), on + 100);
        }

        midi.addTrack (sequence);
    }

    auto file = folder.getChildFile ("large.mid");
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}
}

static void BM_MidiImport1MB (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = writeLargeMidiFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = std::make_unique<TrevantDocument>();
        document->getCurrentPattern()->setNumBeats (patternBeats);
        state.ResumeTiming();

        if (importMidiFiles (*document, { file }) != fileTracks)
            state.SkipWithError ("not every track was imported");

        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * file.getSize());
    state.counters["fileKB"] = (double) file.getSize() / 1024.0;
}
BENCHMARK (BM_MidiImport1MB)->Unit (benchmark::kMillisecond)->Iterations (5);

// What the engine waits for: the tracks, built beforehand with their notes and schedules, go
// into the pattern in one list change under modelLock.
static void BM_ImportedTracksJoinThePattern (benchmark::State& state)
{
    BusyTrack::ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    pattern->setNumBeats (patternBeats);
    const int count = MidiImport::maxNewTracks;

    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<std::shared_ptr<Track>> tracks;
        for (int i = 0; i < count; ++i)
        {
            auto track = std::make_shared<Track> (&document, pattern.get(), patternBeats, "T" + juce::String (i), 100 + i);
            NoteData data;
            data.velocity = 0.8f;
            data.durationTick = 100;
            for (int step = 0; step < track->getNumSteps(); ++step)
                track->setNoteWithoutUpdate (step, 36 + step % 48, data);
            track->updateSchedule (true);
            tracks.push_back (std::move (track));
        }
        state.ResumeTiming();

        pattern->appendBuiltTracks (tracks);

        state.PauseTiming();
        for (auto& track : tracks)
            pattern->removeTrack (track->getUuid());
        tracks.clear();
        state.ResumeTiming();
    }

    // items per second: tracks per second; its inverse is the lock time per track.
    state.SetItemsProcessed ((int64_t) state.iterations() * count);
    state.counters["tracks"] = count;
}
BENCHMARK (BM_ImportedTracksJoinThePattern)->Unit (benchmark::kMicrosecond)->Iterations (20);
