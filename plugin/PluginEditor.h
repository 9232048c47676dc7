#pragma once

#include "core/DocInfoFlag.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TrevantPluginAudioProcessor;
class TrevantMainComponent;

// The plug-in's window: the main component on the processor's document. Its size lives in the
// document, so it comes back when the editor or the project is opened again. While the song of
// the host's state was not taken, a line above the main component says so and why.
class TrevantPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                          private DocInfoUpdateListener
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

    // The line about a refused state; hidden while there is none.
    static constexpr int refusalHeight = 24;
    const juce::Label& getRefusalLine() const noexcept { return refusalLine; }

private:
    void docInfoUpdated (int flags) override;
    void showRefusal();

    TrevantPluginAudioProcessor& processor;
    std::unique_ptr<TrevantMainComponent> mainComponent;
    juce::Label refusalLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantPluginAudioProcessorEditor)
};
