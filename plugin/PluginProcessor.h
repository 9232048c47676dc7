#pragma once

#include "core/Globals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TrevantDocument;

// The VST3 MIDI effect: one document per instance, driven by the host's blocks. It follows
// the host's transport (or runs on its own clock while the host is stopped), writes the
// engine's MIDI into the host's buffer and keeps the song in the host's project.
class TrevantPluginAudioProcessor : public juce::AudioProcessor
{
public:
    TrevantPluginAudioProcessor();
    ~TrevantPluginAudioProcessor() override;

    // Buses for the host this instance runs in: a silent stereo output "out" only for the hosts
    // that want one from a MIDI effect, no audio bus for every other.
    static BusesProperties createBusesProperties();
    static BusesProperties createBusesProperties (juce::PluginHostType::HostType hostType);
    static bool hostWantsAudioOutput (juce::PluginHostType::HostType hostType) noexcept;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) TOLVANE_NONBLOCKING override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) TOLVANE_NONBLOCKING override;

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

    // The state chunk (path, modified flag, song) for the host's project; each save also
    // leaves a dated backup. A song that could not be restored from its chunk (too large to
    // read back) is not given: the host gets the last chunk that was written or restored, no
    // backup is written, and the log says why. A chunk whose song was not taken when it was
    // restored is given back as it came until the song is changed (the document's
    // getStateRefusal says why). Safe from any thread the host calls them on.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    TrevantDocument& getDocument() noexcept { return *document; }

private:
    void clearOutputs (juce::AudioBuffer<float>& buffer) const;

    std::unique_ptr<TrevantDocument> document;
    // The last chunk written or restored: what the host keeps when the song cannot be written.
    juce::MemoryBlock lastGoodState;
    // The last chunk given whose song was not taken: the host's until the song is changed.
    juce::MemoryBlock refusedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantPluginAudioProcessor)
};
