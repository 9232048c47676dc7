/*
 * Tests the built bundle as a VST3 host loads it through JUCE's hosting: what a scan reports, its
 * buses, which host types get an audio output, host MIDI passed through across split blocks, a
 * transport that misbehaves, the editor's size, and bypass. busesOf reads bus information straight
 * from the VST3 component. runThrough feeds host MIDI at absolute sample times through blocks
 * whose lengths cycle through a pattern, advances the fake play head after each block, and gathers
 * what comes back at absolute times. Each test that runs blocks sets the play head and prepares
 * before its blocks, and clears the play head after them.
 */
#include "FakeHost.h"
#include "PluginHost.h"
#include "StateChunks.h"

#include "plugin/PluginProcessor.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <limits>

// The built LR_Tolvane.vst3 bundle, loaded and run the way a VST3 host does.

namespace
{
using PluginHost::rate;

// One bus as the component describes it: its name and its channel count.
struct BusSeen
{
    juce::String name;
    int channels;
};

// The buses of one media type and direction, as the host reads them from the component.
std::vector<BusSeen> busesOf (juce::AudioPluginInstance& plugin, Steinberg::Vst::MediaType type,
                              Steinberg::Vst::BusDirection direction)
{
    // JUCE gives access to the VST3 component only through the extensions visitor; for an instance
    // that is not VST3 the pointer stays null and busesOf returns an empty list.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    std::vector<BusSeen> buses;
    if (visitor.component == nullptr)
        return buses;

    const auto count = visitor.component->getBusCount (type, direction);
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::Vst::BusInfo info {};
        // A bus whose information cannot be read is left out, so the list can be shorter than the
        // reported count. The name is UTF-16 and is converted through JUCE's UTF-16 pointer type.
        if (visitor.component->getBusInfo (type, direction, i, info) == Steinberg::kResultOk)
            buses.push_back ({ juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.name)),
                               (int) info.channelCount });
    }
    return buses;
}

// The plug-in with a song of one record-armed track on channel 1 that plays nothing of its own,
// so that what comes back is the host's MIDI passed through.
std::unique_ptr<juce::AudioPluginInstance> loadPluginWithSilentSong()
{
    auto plugin = loadPlugin();
    if (plugin != nullptr)
        setComponentState (*plugin, makeChunk ({}, false, silentSong()));
    return plugin;
}

// Runs blocks of the given lengths (repeated up to the total) through the plug-in, with host
// MIDI at absolute times; returns what came back, at absolute times.
std::vector<TimedEvent> runThrough (juce::AudioPluginInstance& plugin, FakePlayHead& host,
                                    const std::vector<int>& pattern, int total,
                                    const std::vector<std::pair<juce::MidiMessage, int>>& hostEvents)
{
    std::vector<TimedEvent> out;
    int clock = 0;

    // The pattern repeats and the last block is cut to fit the total: with {100, 300, 112} and a
    // total of 1024 the blocks are 100, 300, 112, 100, 300, 112, and with {1, 511} they are 1,
    // 511, 1, 511.
    for (size_t i = 0; clock < total; ++i)
    {
        const int n = juce::jmin (pattern[i % pattern.size()], total - clock);
        juce::MidiBuffer midi;
        // Each host event goes into the block whose range [clock, clock + n) holds it, at its
        // offset from the block's start; events at or past the total are never sent.
        for (auto& [message, time] : hostEvents)
            if (time >= clock && time < clock + n)
                midi.addEvent (message, time - clock);

        juce::AudioBuffer<float> audio (plugin.getTotalNumOutputChannels(), n);
        plugin.processBlock (audio, midi);

        // processBlock replaces the buffer's contents with the plug-in's output. Every event has
        // to lie inside its block, and adding clock turns its position into an absolute time.
        for (const auto metadata : midi)
        {
            EXPECT_LT (metadata.samplePosition, n);
            out.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes), clock + metadata.samplePosition });
        }

        // The play head moves only after the block, so each block sees the position at its own
        // start.
        host.advance (n, rate);
        clock += n;
    }

    return out;
}
}

//==============================================================================
TEST (PluginBundle, IdentityAsTheHostSeesIt)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, PluginHost::getBundle().getFullPathName());
    // The bundle has to hold exactly one plug-in class, or the checks below would test only the
    // first of them.
    ASSERT_EQ (descriptions.size(), 1);

    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Tolvane");
    EXPECT_EQ (description.manufacturerName, "LUMR AUDIO");
    EXPECT_EQ (description.version, "1.6.1");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tolvane");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (PluginBundle, MidiEventBusesAndNoAudioBusInAnOrdinaryHost)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    using namespace Steinberg::Vst;
    // Exactly one MIDI event bus in each direction, with 16 channels.
    const auto eventIn = busesOf (*plugin, kEvent, kInput);
    const auto eventOut = busesOf (*plugin, kEvent, kOutput);
    ASSERT_EQ (eventIn.size(), 1u);
    ASSERT_EQ (eventOut.size(), 1u);
    EXPECT_EQ (eventIn[0].name, "MIDI Input");
    EXPECT_EQ (eventOut[0].name, "MIDI Output");
    EXPECT_EQ (eventIn[0].channels, 16);
    EXPECT_EQ (eventOut[0].channels, 16);

    // No audio bus on either side, checked both as the component reports it and as JUCE's instance
    // counts it.
    EXPECT_TRUE (busesOf (*plugin, kAudio, kInput).empty());
    EXPECT_TRUE (busesOf (*plugin, kAudio, kOutput).empty());
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getBusCount (false), 0);
}

TEST (PluginBundle, OnlyTheListedHostsGetASilentStereoOutput)
{
    using Host = juce::PluginHostType;
    // Each of these host types gets one active stereo output named "out" and no input; each type
    // in the second list gets no bus at all.
    const Host::HostType withOutput[] = { Host::AbletonLive6, Host::AbletonLive7, Host::AbletonLive8,
                                          Host::AbletonLive9, Host::AbletonLive10, Host::AbletonLive11,
                                          Host::AbletonLiveGeneric, Host::CakewalkSonar8,
                                          Host::CakewalkSonarGeneric, Host::CakewalkByBandlab };
    const Host::HostType without[] = { Host::UnknownHost, Host::Ardour, Host::BitwigStudio, Host::Reaper,
                                       Host::JUCEPluginHost, Host::pluginval, Host::SteinbergCubase10,
                                       Host::Tracktion3, Host::AdobeAudition, Host::DaVinciResolve };

    for (auto type : withOutput)
    {
        const auto buses = TrevantPluginAudioProcessor::createBusesProperties (type);
        EXPECT_TRUE (buses.inputLayouts.isEmpty()) << type;
        ASSERT_EQ (buses.outputLayouts.size(), 1) << type;
        EXPECT_EQ (buses.outputLayouts[0].busName, "out");
        EXPECT_EQ (buses.outputLayouts[0].defaultLayout, juce::AudioChannelSet::stereo());
        EXPECT_TRUE (buses.outputLayouts[0].isActivatedByDefault);
    }

    for (auto type : without)
    {
        const auto buses = TrevantPluginAudioProcessor::createBusesProperties (type);
        EXPECT_TRUE (buses.inputLayouts.isEmpty()) << type;
        EXPECT_TRUE (buses.outputLayouts.isEmpty()) << type;
    }

    // This test program is an unknown host: no audio bus.
    TrevantPluginAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (false), 0);
    EXPECT_EQ (processor.getBusCount (true), 0);
}

//==============================================================================
TEST (PluginBundle, SplitHostBlocksGetThruAtTheSameTimes)
{
    // The song's track is record-armed on channel 1: host MIDI comes back on channel 1.
    // (Notes only: VST3 carries controllers as parameter changes, not at their sample.)
    const std::vector<std::pair<juce::MidiMessage, int>> hostEvents {
        { juce::MidiMessage (0x95, 60, 100), 0 }, { juce::MidiMessage (0x85, 60, 0), 1 },
        { juce::MidiMessage (0x93, 7, 99), 255 }, { juce::MidiMessage (0x95, 61, 90), 256 },
        { juce::MidiMessage (0x85, 61, 0), 511 }, { juce::MidiMessage (0x95, 62, 80), 512 },
        { juce::MidiMessage (0x85, 62, 0), 1023 },
    };
    // The armed track is on channel 1, so every status byte's channel nibble becomes 0 (0x95
    // becomes 0x90, 0x85 becomes 0x80, 0x93 becomes 0x90). Times and data bytes stay as they were,
    // whichever way the blocks are split.
    const std::vector<TimedEvent> expected {
        { { 0x90, 60, 100 }, 0 }, { { 0x80, 60, 0 }, 1 }, { { 0x90, 7, 99 }, 255 }, { { 0x90, 61, 90 }, 256 },
        { { 0x80, 61, 0 }, 511 }, { { 0x90, 62, 80 }, 512 }, { { 0x80, 62, 0 }, 1023 },
    };

    // These splits put block boundaries on and around the events at 255, 256, 511 and 512, down to
    // one-sample blocks. Each split runs with the host stopped and then playing.
    for (const std::vector<int>& pattern : { std::vector<int> { 512 }, { 256 }, { 1, 511 }, { 100, 300, 112 } })
    {
        for (bool hostPlaying : { false, true })
        {
            // A fresh instance for each case, so that nothing carries over from the previous
            // split.
            auto plugin = loadPluginWithSilentSong();
            ASSERT_NE (plugin, nullptr);
            FakePlayHead host;
            host.playing = hostPlaying;
            plugin->setPlayHead (&host);
            plugin->prepareToPlay (rate, 512);

            EXPECT_EQ (runThrough (*plugin, host, pattern, 1024, hostEvents), expected);
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }
    }
}

TEST (PluginBundle, AnUnrulyHostTransportBreaksNothing)
{
    auto plugin = loadPluginWithSilentSong();
    ASSERT_NE (plugin, nullptr);
    FakePlayHead host;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (rate, 512);

    std::vector<std::pair<juce::MidiMessage, int>> hostEvents;
    // A note every 997 samples, each released 500 samples later. A release can land in the next
    // move's window; it is still sent there.
    for (int t = 0; t < 47000; t += 997)
    {
        hostEvents.push_back ({ juce::MidiMessage (0x90, 40 + t % 50, 100), t });
        hostEvents.push_back ({ juce::MidiMessage (0x80, 40 + t % 50, 0), t + 500 });
    }

    // Each move changes the transport: playing, a tempo of zero or NaN, no tempo or position, a
    // negative position and time, a huge position, a jump back, and no position info at all,
    // before stopping.
    const std::function<void()> moves[] = {
        [&] { host.playing = true; },
        [&] { host.bpm = 0.0; },
        [&] { host.bpm = std::numeric_limits<double>::quiet_NaN(); },
        [&] { host.bpm.reset(); host.ppq.reset(); },
        [&] { host.bpm = 140.0; host.ppq = -8.0; host.timeInSamples = -1000; },
        [&] { host.ppq = 1.0e15; },
        [&] { host.ppq = 4.0; },
        [&] { host.hasPosition = false; },
        [&] { host.hasPosition = true; host.ppq = 0.0; },
        [&] { host.playing = false; },
    };

    std::vector<TimedEvent> out;
    int clock = 0;
    for (auto& move : moves)
    {
        move();
        // First a run with no host MIDI, in uneven blocks of 333, 512 and 1 samples.
        for (auto& e : runThrough (*plugin, host, { 333, 512, 1 }, 4800, {}))
            out.push_back (e);

        // Host MIDI keeps coming back on the armed track's channel, whatever the transport.
        std::vector<std::pair<juce::MidiMessage, int>> slice;
        // The host events of this move's 4800-sample window, with their times made relative to it,
        // because each runThrough call starts its clock at zero while the host's position goes on.
        for (auto& [message, time] : hostEvents)
            if (time >= clock && time < clock + 4800)
                slice.push_back ({ message, time - clock });
        const auto thru = runThrough (*plugin, host, { 480 }, 4800, slice);
        // Each host event comes back once and the silent song adds nothing of its own, so the
        // counts match.
        EXPECT_EQ (thru.size(), slice.size());
        for (auto& e : thru)
            out.push_back (e);
        clock += 4800;
    }

    // Over every move, every note that was started is also ended.
    EXPECT_EQ (countHangingNotes (out), 0);
    plugin->setPlayHead (nullptr);
}

TEST (PluginBundle, TheEditorOpensAtTheSongWindowSize)
{
    TrevantPluginAudioProcessor processor;
    ASSERT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 600);
}

TEST (PluginBundle, ABypassedPluginPassesHostMidiUnchanged)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    FakePlayHead host;
    plugin->setPlayHead (&host);
    plugin->prepareToPlay (rate, 512);

    // A note on channel 6 comes back moved to channel 1 while the plug-in is active, comes back
    // unchanged while it is bypassed, and is moved to channel 1 again once bypass is cleared.
    const std::vector<std::pair<juce::MidiMessage, int>> hostEvents { { juce::MidiMessage (0x95, 60, 100), 10 } };
    EXPECT_EQ (runThrough (*plugin, host, { 512 }, 512, hostEvents),
               (std::vector<TimedEvent> { { { 0x90, 60, 100 }, 10 } }));

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (runThrough (*plugin, host, { 512 }, 512, hostEvents),
               (std::vector<TimedEvent> { { { 0x95, 60, 100 }, 10 } }));

    bypass->setValueNotifyingHost (0.0f);
    EXPECT_EQ (runThrough (*plugin, host, { 512 }, 512, hostEvents),
               (std::vector<TimedEvent> { { { 0x90, 60, 100 }, 10 } }));
    plugin->setPlayHead (nullptr);
}
