#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TrevantPluginAudioProcessor;
class TrevantMainComponent;

// The plug-in's window: the main component on the processor's document. Its size lives in the
// document, so it comes back when the editor or the project is opened again.
class TrevantPluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minWidth = 880;
    static constexpr int minHeight = 150;
    static constexpr int maxSize = 10000;

    explicit TrevantPluginAudioProcessorEditor (TrevantPluginAudioProcessor& processor);
    ~TrevantPluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    TrevantMainComponent* getMainComponent() const noexcept { return mainComponent.get(); }

private:
    TrevantPluginAudioProcessor& processor;
    std::unique_ptr<TrevantMainComponent> mainComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantPluginAudioProcessorEditor)
};
