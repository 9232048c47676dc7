#include "plugin/PluginEditor.h"

#include "core/TrevantDocument.h"
#include "plugin/PluginProcessor.h"

TrevantPluginAudioProcessorEditor::TrevantPluginAudioProcessorEditor (TrevantPluginAudioProcessor& processor)
    : AudioProcessorEditor (processor)
{
    const auto& document = processor.getDocument();
    setSize (juce::jlimit (880, 10000, document.mainWindowWidth),
             juce::jlimit (150, 10000, document.mainWindowHeight));
}

TrevantPluginAudioProcessorEditor::~TrevantPluginAudioProcessorEditor() = default;

void TrevantPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
