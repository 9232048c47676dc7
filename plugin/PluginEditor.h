#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TrevantPluginAudioProcessor;

// The plug-in's window: sized as the song's main window. It shows the document's views once
// the main component exists; for now an empty surface in the window's background colour.
class TrevantPluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TrevantPluginAudioProcessorEditor (TrevantPluginAudioProcessor& processor);
    ~TrevantPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantPluginAudioProcessorEditor)
};
