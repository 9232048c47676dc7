#include "plugin/PluginProcessor.h"

#include "core/TrevantDocument.h"
#include "plugin/HostTransport.h"
#include "plugin/PluginEditor.h"
#include "plugin/SongBackups.h"

TrevantPluginAudioProcessor::TrevantPluginAudioProcessor()
    : AudioProcessor (createBusesProperties()),
      document (std::make_unique<TrevantDocument> (true))
{
}

TrevantPluginAudioProcessor::~TrevantPluginAudioProcessor() = default;

//==============================================================================
bool TrevantPluginAudioProcessor::hostWantsAudioOutput (juce::PluginHostType::HostType hostType) noexcept
{
    using Host = juce::PluginHostType;

    switch (hostType)
    {
        case Host::AbletonLive6:
        case Host::AbletonLive7:
        case Host::AbletonLive8:
        case Host::AbletonLive9:
        case Host::AbletonLive10:
        case Host::AbletonLive11:
        case Host::AbletonLiveGeneric:
        case Host::CakewalkSonar8:
        case Host::CakewalkSonarGeneric:
        case Host::CakewalkByBandlab:
            return true;

        default:
            return false;
    }
}

juce::AudioProcessor::BusesProperties TrevantPluginAudioProcessor::createBusesProperties (juce::PluginHostType::HostType hostType)
{
    if (hostWantsAudioOutput (hostType))
        return BusesProperties().withOutput ("out", juce::AudioChannelSet::stereo(), true);

    return BusesProperties();
}

juce::AudioProcessor::BusesProperties TrevantPluginAudioProcessor::createBusesProperties()
{
    return createBusesProperties (juce::PluginHostType().type);
}

bool TrevantPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const
{
    return true;
}

//==============================================================================
void TrevantPluginAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    document->prepareToPlay (sampleRate, samplesPerBlock);
}

void TrevantPluginAudioProcessor::releaseResources() {}

void TrevantPluginAudioProcessor::clearOutputs (juce::AudioBuffer<float>& buffer) const
{
    const int end = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = getTotalNumInputChannels(); channel < end; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void TrevantPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    clearOutputs (buffer);

    // A block without samples has no time in it for any event.
    if (buffer.getNumSamples() <= 0)
    {
        midi.clear();
        return;
    }

    const auto blockState = HostTransport::beginBlock (*document, HostPosition::read (getPlayHead()),
                                                      buffer.getNumSamples());
    const double renderedBpm = document->processHostBlock (buffer, midi, blockState);
    HostTransport::endBlock (*document, blockState, buffer.getNumSamples(), renderedBpm);
}

void TrevantPluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    clearOutputs (buffer);
    document->releaseHostNotes (midi);
}

//==============================================================================
juce::AudioProcessorEditor* TrevantPluginAudioProcessor::createEditor()
{
    return new TrevantPluginAudioProcessorEditor (*this);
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

//==============================================================================
// Hosts call the state functions from a thread of their own until an editor ties the plug-in
// to the host's event loop; the message-manager lock makes them as safe as message-thread
// calls (it costs nothing on the message thread itself).
void TrevantPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::MessageManagerLock messageLock;

    // A state whose song this plug-in did not take is the host's until the song here is
    // changed: it is given back as it came, and no backup is made of a song it does not hold.
    if (document->getStateRefusal().isNotEmpty())
    {
        destData = refusedState;
        return;
    }

    bool written = false;

    {
        juce::MemoryOutputStream out (destData, false);
        written = document->writePluginState (out);
    }

    if (! written)
    {
        // A chunk the plug-in would refuse to read would lose the host's session: it keeps
        // the last one instead.
        juce::Logger::writeToLog ("The song was not given to the host's project: " + document->getSaveProblem()
                                  + ". The project keeps the song of its last state.");
        destData = lastGoodState;
        return;
    }

    lastGoodState = destData;

    // The chunk is complete; a backup that cannot be written only means one backup fewer.
    SongBackups::write (*document);
}

void TrevantPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::MessageManagerLock messageLock;

    const auto size = data != nullptr ? (size_t) juce::jmax (0, sizeInBytes) : (size_t) 0;
    juce::MemoryInputStream in (data, size, false);

    refusedState.reset();

    if (document->readPluginState (in))
        lastGoodState.replaceAll (data, size);
    else if (document->getStateRefusal().isNotEmpty())
        refusedState.replaceAll (data, size);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TrevantPluginAudioProcessor();
}
