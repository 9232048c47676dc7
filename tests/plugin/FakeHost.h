#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <optional>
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
        info.setTimeInSamples (timeInSamples);
        if (bpm.has_value())
            info.setBpm (*bpm);
        if (ppq.has_value())
            info.setPpqPosition (ppqResolution > 0.0 ? std::round (*ppq / ppqResolution) * ppqResolution : *ppq);
        info.setIsPlaying (playing);
        return info;
    }

    // Moves on by a block, as a playing host does.
    void advance (int numSamples, double sampleRate)
    {
        if (! playing)
            return;

        timeInSamples += numSamples;
        if (ppq.has_value() && bpm.has_value() && std::isfinite (*bpm) && *bpm > 0.0)
            *ppq += numSamples / sampleRate * (*bpm / 60.0);
    }

    bool hasPosition = true;
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq = 0.0;
    bool playing = false;
    juce::int64 timeInSamples = 0;
    double ppqResolution = 0.0;   // 0: the exact position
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
