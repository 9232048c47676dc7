#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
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
