/*
 * Checks that JUCE's VST3 format finds the built bundle as a single plug-in with the expected
 * name, maker and version. It then loads the bundle, checks that it takes and gives MIDI, and runs
 * ten silent blocks between prepare and release.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

TEST (PluginLoad, TheBundleLoadsAndRunsBlocks)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, PluginHost::getBundle().getFullPathName());
    // The assertion stops the test before descriptions[0] is read when the bundle lists no types.
    ASSERT_EQ (descriptions.size(), 1);

    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Tolvane");
    EXPECT_EQ (description.manufacturerName, "LUMR AUDIO");
    EXPECT_EQ (description.version, "1.6.1");

    juce::String error;
    auto plugin = PluginHost::load (48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());

    plugin->prepareToPlay (48000.0, 512);
    // jmax keeps at least one channel, so a plug-in with no audio outputs still gets a valid
    // 512-sample buffer.
    juce::AudioBuffer<float> audio (juce::jmax (1, plugin->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 10; ++i)
        plugin->processBlock (audio, midi);
    plugin->releaseResources();
}
