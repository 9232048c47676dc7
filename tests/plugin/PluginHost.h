#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built LR_Tolvane.vst3 bundle through JUCE's VST3 hosting, as a host does.
namespace PluginHost
{
    juce::File getBundle();

    // Null (with the reason in error) when the bundle does not load.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize, juce::String& error);
}
