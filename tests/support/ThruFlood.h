#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host block of 129 events on channel 1: a controller and 64 short notes. Copied to 16 armed
// channels it makes 2,064 thru copies, more than one host block carries.
inline juce::MidiBuffer thruFloodInput()
{
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::controllerEvent (1, 1, 5), 0);
    for (int i = 0; i < 64; ++i)
    {
        input.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 2 * i);
        input.addEvent (juce::MidiMessage::noteOff (1, 40 + i), 2 * i + 1);
    }
    return input;
}
