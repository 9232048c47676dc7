#include "plugin/PluginProcessor.h"

#include "core/TrevantDocument.h"

TrevantPluginAudioProcessor::TrevantPluginAudioProcessor()
    : AudioProcessor (BusesProperties())
{
    document = std::make_unique<TrevantDocument> (true);
}

TrevantPluginAudioProcessor::~TrevantPluginAudioProcessor() = default;

void TrevantPluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    document->prepareToPlay (sampleRate, samplesPerBlock);
}

void TrevantPluginAudioProcessor::releaseResources() {}

bool TrevantPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const
{
    return true;
}

void TrevantPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&)
{
    audio.clear();
}

juce::AudioProcessorEditor* TrevantPluginAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool TrevantPluginAudioProcessor::hasEditor() const { return true; }
const juce::String TrevantPluginAudioProcessor::getName() const { return "Tolvane"; }
bool TrevantPluginAudioProcessor::acceptsMidi() const { return true; }
bool TrevantPluginAudioProcessor::producesMidi() const { return true; }
bool TrevantPluginAudioProcessor::isMidiEffect() const { return true; }
double TrevantPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
int TrevantPluginAudioProcessor::getNumPrograms() { return 1; }
int TrevantPluginAudioProcessor::getCurrentProgram() { return 0; }
void TrevantPluginAudioProcessor::setCurrentProgram (int) {}
const juce::String TrevantPluginAudioProcessor::getProgramName (int) { return {}; }
void TrevantPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void TrevantPluginAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void TrevantPluginAudioProcessor::setStateInformation (const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TrevantPluginAudioProcessor();
}
