#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A host's transport as a plug-in sees it through its play head: a tempo, a position in
// quarter notes, a playing flag and a sample time, any of which a host may leave out. A host
// that counts its position in ticks reports it rounded to ppqResolution beats.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        // JUCE's VST3 hosting insists on a sample time.
        info.setTimeInSamples (timeNeverBelowZero ? std::max ((juce::int64) 0, timeInSamples) : timeInSamples);
        if (bpm.has_value())
            info.setBpm (*bpm);
        if (ppq.has_value())
        {
            double position = ppqResolution > 0.0 ? std::round (*ppq / ppqResolution) * ppqResolution : *ppq;

            // A host that counts its position in samples: the nearest whole sample at its tempo.
            if (wholeSamplesAt > 0.0 && bpm.has_value() && *bpm > 0.0)
            {
                const double beatsPerSample = *bpm / 60.0 / wholeSamplesAt;
                position = std::round (*ppq / beatsPerSample) * beatsPerSample;
            }

            info.setPpqPosition (position);
        }
        info.setIsPlaying (playing);
        if (loop.has_value())
        {
            info.setLoopPoints (LoopPoints { loop->first, loop->second });
            info.setIsLooping (looping);
        }
        return info;
    }

    // Moves on by a block, as a playing host does: at the tempo it reported, or by its tempo map.
    void advance (int numSamples, double sampleRate)
    {
        if (! playing)
            return;

        // A host that works its position out from its sample time: from where it last started
        // or moved to, at its one tempo.
        if (positionFromSampleTime && ppq.has_value() && bpm.has_value())
        {
            if (! anchor.has_value() || *ppq != lastWorkedOut)
                anchor = std::make_pair (*ppq, timeInSamples);

            timeInSamples += numSamples;
            *ppq = anchor->first + (double) (timeInSamples - anchor->second) / sampleRate * *bpm / 60.0;
            lastWorkedOut = *ppq;
            return;
        }

        timeInSamples += numSamples;

        if (! tempoMap.empty() && ppq.has_value())
        {
            // Sample by sample, each at the tempo where it starts; the tempo reported for the
            // next block is the one where it starts.
            for (int i = 0; i < numSamples; ++i)
                *ppq += tempoAt (*ppq) / 60.0 / sampleRate;

            bpm = reportedTempoAt (*ppq);
            return;
        }

        if (ppq.has_value() && bpm.has_value() && std::isfinite (*bpm) && *bpm > 0.0)
            *ppq += numSamples / sampleRate * (*bpm / 60.0);
    }

    // A tempo map, as a host holds one: from each change's beat on its tempo; a ramp reaches its
    // tempo from the change before, linearly over the beats between. The tempo before the first
    // change is the first change's. A host with a map reports the tempo where a block starts and
    // moves its position within the block by the map (set ppq and call startAt first).
    struct TempoChange
    {
        double beat;
        double bpm;
        bool ramp = false;
    };
    std::vector<TempoChange> tempoMap;

    size_t changeBefore (double beat) const
    {
        size_t i = 0;
        while (i + 1 < tempoMap.size() && tempoMap[i + 1].beat <= beat)
            ++i;
        return i;
    }

    double tempoAt (double beat) const
    {
        if (tempoMap.empty())
            return bpm.value_or (120.0);

        const size_t i = changeBefore (beat);
        const auto& from = tempoMap[i];

        if (onRamp (beat))
        {
            const auto& to = tempoMap[i + 1];
            return from.bpm + (to.bpm - from.bpm) * (beat - from.beat) / (to.beat - from.beat);
        }

        return from.bpm;
    }

    bool onRamp (double beat) const
    {
        const size_t i = changeBefore (beat);
        return i + 1 < tempoMap.size() && tempoMap[i + 1].ramp && beat > tempoMap[i].beat;
    }

    // What the host reports as its tempo at a beat: the map's tempo there, or on a ramp the tempo
    // its section starts with, as a host may that reports a ramp's sections and not its curve.
    enum class RampReport
    {
        tempoHere,
        sectionStart
    };
    RampReport rampReport = RampReport::tempoHere;

    double reportedTempoAt (double beat) const
    {
        if (rampReport == RampReport::sectionStart && onRamp (beat))
            return tempoMap[changeBefore (beat)].bpm;

        return tempoAt (beat);
    }

    // Puts the position at a beat, reporting the map's tempo there.
    void startAt (double beat)
    {
        ppq = beat;
        bpm = reportedTempoAt (beat);
    }

    // How many of the next samples (at most numSamples) a looping host plays before it reaches
    // its loop's end: there it ends the block and goes on from the loop's start in the next.
    int samplesBeforeLoopEnd (int numSamples, double sampleRate) const
    {
        if (! looping || ! loop.has_value() || ! ppq.has_value() || *ppq >= loop->second)
            return numSamples;

        // The loop's end is a sample of the host's timeline: a sum of steps that misses it by a
        // rounding still reaches it.
        double beat = *ppq;

        for (int i = 1; i < numSamples; ++i)
        {
            beat += tempoAt (beat) / 60.0 / sampleRate;

            if (beat >= loop->second - 1.0e-9)
                return i;
        }

        return numSamples;
    }

    // How many of the next samples (at most numSamples) a host that splits its blocks where its
    // map changes tempo plays in one block: up to the first sample that starts at another tempo;
    // on a ramp, whose tempo changes with every sample, short blocks of rampBlock samples.
    static constexpr int rampBlock = 32;

    int samplesAtOneTempo (int numSamples, double sampleRate) const
    {
        if (tempoMap.empty() || ! ppq.has_value())
            return numSamples;

        double beat = *ppq;

        if (onRamp (beat))
            return std::min (rampBlock, numSamples);

        const double tempo = tempoAt (beat);

        for (int i = 1; i < numSamples; ++i)
        {
            beat += tempoAt (beat) / 60.0 / sampleRate;

            if (tempoAt (beat) != tempo)
                return i;
        }

        return numSamples;
    }

    bool hasPosition = true;
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = false;
    juce::int64 timeInSamples = 0;
    // A host that counts no time before its song's start reports 0 there (a pre-roll, a count-in).
    bool timeNeverBelowZero = false;
    double ppqResolution = 0.0;   // 0: the exact position
    double wholeSamplesAt = 0.0;  // a sample rate: the position rounded to its whole samples; 0: not
    // Works its position out from its sample time (samples / rate x bpm / 60 since it started or
    // moved), at a steady tempo, instead of adding up its blocks.
    bool positionFromSampleTime = false;
    std::optional<std::pair<double, juce::int64>> anchor;   // the beat and sample it counts from
    double lastWorkedOut = 0.0;
    // A loop's start and end in beats, reported while set; the host loops while looping is set.
    std::optional<std::pair<double, double>> loop;
    bool looping = false;
};

// One MIDI event of a host block at its sample time from the start of the run.
struct TimedEvent
{
    std::vector<int> bytes;
    juce::int64 time;

    bool operator== (const TimedEvent& other) const { return bytes == other.bytes && time == other.time; }
};

inline std::ostream& operator<< (std::ostream& os, const TimedEvent& e)
{
    os << "@" << e.time << ":";
    for (int b : e.bytes)
        os << " " << std::hex << b << std::dec;
    return os;
}

// One host block of numSamples through the plug-in, the block starting at sample `at` of the
// run: what it sent is added to out, stamped from the start of the run.
inline void playHostBlock (juce::AudioProcessor& plugin, int numSamples, juce::int64 at, std::vector<TimedEvent>& out)
{
    juce::AudioBuffer<float> audio (plugin.getTotalNumOutputChannels(), numSamples);
    juce::MidiBuffer midi;
    plugin.processBlock (audio, midi);

    for (const auto metadata : midi)
        out.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes), at + metadata.samplePosition });
}

// A note as the host heard it: its note number, and the samples of its note-on and note-off.
struct PairedNote
{
    int note;
    juce::int64 on, off;
};

// Pairs each note-on with the next note-off of its note number; the notes come in the order they
// ended. A note-on of a sounding note, a note-off of a silent one and a note left sounding at the
// end are problems.
inline std::vector<PairedNote> pairNoteEvents (const std::vector<TimedEvent>& events, juce::StringArray& problems)
{
    std::map<int, juce::int64> sounding;
    std::vector<PairedNote> notes;

    for (auto& e : events)
    {
        const int kind = e.bytes[0] & 0xf0, note = e.bytes[1];
        const auto found = sounding.find (note);

        if (kind == 0x90)
        {
            if (found != sounding.end())
                problems.add ("note-on of sounding note " + juce::String (note) + " at " + juce::String (e.time));
            sounding[note] = e.time;
        }
        else if (kind == 0x80 && found == sounding.end())
        {
            problems.add ("note-off of silent note " + juce::String (note) + " at " + juce::String (e.time));
        }
        else if (kind == 0x80)
        {
            notes.push_back ({ note, found->second, e.time });
            sounding.erase (found);
        }
    }

    for (auto& [note, since] : sounding)
        problems.add ("note " + juce::String (note) + " left sounding since " + juce::String (since));

    return notes;
}

// Note-ons without their note-off, per (channel, note) pair; 0 when every note ended.
inline int countHangingNotes (const std::vector<TimedEvent>& events)
{
    int sounding[16][128] = {};
    for (auto& e : events)
    {
        if (e.bytes.size() < 3)
            continue;
        const int kind = e.bytes[0] & 0xf0, channel = e.bytes[0] & 0x0f, note = e.bytes[1] & 0x7f;
        if (kind == 0x90 && e.bytes[2] > 0)
            ++sounding[channel][note];
        else if ((kind == 0x80 || kind == 0x90) && sounding[channel][note] > 0)
            --sounding[channel][note];
    }

    int hanging = 0;
    for (auto& channel : sounding)
        for (int count : channel)
            hanging += count;
    return hanging;
}
