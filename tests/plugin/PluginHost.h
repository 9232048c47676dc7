#pragma once

#include "support/TestWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

// Loads the built LR_Tolvane.vst3 bundle through JUCE's VST3 hosting, as a host does.
namespace PluginHost
{
    // The sample rate the tests play the plug-in at, and a beat in samples at 120 bpm (the new
    // song's tempo).
    inline constexpr double rate = 48000.0;
    inline constexpr juce::int64 samplesPerBeat = 24000;

    juce::File getBundle();

    // Null (with the reason in error) when the bundle does not load.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize, juce::String& error);
}

// The bundle at the tests' rate with blocks of 512; a failed check with the reason when it does
// not load.
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::String error;
    auto plugin = PluginHost::load (PluginHost::rate, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// The host's editor window for the plug-in, on the desktop as a host shows it.
inline std::unique_ptr<juce::AudioProcessorEditor> openHostEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestWindow::pump (200);
    return editor;
}
