#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TrevantDocument;

// The VST3 MIDI effect: one document per instance, run in the host's blocks.
class TrevantPluginAudioProcessor : public juce::AudioProcessor
{
public:
    TrevantPluginAudioProcessor();
    ~TrevantPluginAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    TrevantDocument& getDocument() noexcept { return *document; }

private:
    std::unique_ptr<TrevantDocument> document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantPluginAudioProcessor)
};
