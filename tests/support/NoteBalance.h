#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <utility>
#include <vector>

// What a stream of MIDI leaves sounding: per channel and note, the note-ons not yet ended by a
// note-off (a note-on of velocity 0 counts as a note-off).
struct NoteBalance
{
    void add (const juce::MidiMessage& m)
    {
        if (m.isNoteOn())
        {
            ++open[{ m.getChannel(), m.getNoteNumber() }];
            ++noteOns;
        }
        else if (m.isNoteOff())
        {
            auto& count = open[{ m.getChannel(), m.getNoteNumber() }];
            count = juce::jmax (0, count - 1);
            ++noteOffs;
        }
    }

    void add (const juce::MidiBuffer& buffer)
    {
        for (const auto metadata : buffer)
            add (metadata.getMessage());
    }

    void add (const std::vector<int>& bytes)
    {
        if (bytes.size() == 3)
            add (juce::MidiMessage (bytes[0], bytes[1], bytes[2]));
    }

    bool isSilent() const
    {
        for (auto& [key, count] : open)
            if (count > 0)
                return false;
        return true;
    }

    // "channel/note x count" for every note left sounding.
    std::string describe() const
    {
        juce::String text;
        for (auto& [key, count] : open)
            if (count > 0)
                text << key.first << "/" << key.second << " x" << count << " ";
        return text.toStdString();
    }

    std::map<std::pair<int, int>, int> open;
    int noteOns = 0;
    int noteOffs = 0;
};
