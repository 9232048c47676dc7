#include "plugin/PluginEditor.h"

#include "core/TrevantDocument.h"
#include "plugin/PluginProcessor.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/TrevantMainComponent.h"

#include <algorithm>
#include <vector>

namespace
{
// The editors open in this process, the last opened last (message thread only). The process has
// one default look-and-feel for the windows of every instance's dialogs; it is the look of an
// editor that is open.
std::vector<TrevantPluginAudioProcessorEditor*>& openEditors()
{
    static std::vector<TrevantPluginAudioProcessorEditor*> editors;
    return editors;
}
}

TrevantPluginAudioProcessorEditor::TrevantPluginAudioProcessorEditor (TrevantPluginAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    openEditors().push_back (this);

    auto& document = processor.getDocument();

    // This instance's look, not whichever document last set the process default; its dialogs
    // (windows of their own) take the default, set here on the message thread.
    setLookAndFeel (&document.getLookAndFeel());
    juce::LookAndFeel::setDefaultLookAndFeel (&document.getLookAndFeel());

    mainComponent = std::make_unique<TrevantMainComponent> (&document);
    addAndMakeVisible (*mainComponent);

    refusalLine.setColour (juce::Label::backgroundColourId, juce::Colour (0xff7a2a2a));
    refusalLine.setColour (juce::Label::textColourId, juce::Colours::white);
    refusalLine.setMinimumHorizontalScale (1.0f);
    addChildComponent (refusalLine);
    document.addDocInfoListener (this);
    showRefusal();

    // The same limits as the standalone window; a stored size outside them is brought inside.
    // Sized first: applying the limits lays the editor out, which writes its size back.
    setSize (juce::jlimit (minWidth, maxSize, document.mainWindowWidth),
             juce::jlimit (minHeight, maxSize, document.mainWindowHeight));
    setResizeLimits (minWidth, minHeight, maxSize, maxSize);
    setResizable (true, true);
}

TrevantPluginAudioProcessorEditor::~TrevantPluginAudioProcessorEditor()
{
    processor.getDocument().removeDocInfoListener (this);
    mainComponent.reset();
    setLookAndFeel (nullptr);

    auto& editors = openEditors();
    editors.erase (std::remove (editors.begin(), editors.end(), this), editors.end());

    // The document may go on another thread, where the default must not be touched: while it
    // is this instance's look, it becomes that of the editor opened last of those still open.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &processor.getDocument().getLookAndFeel())
        juce::LookAndFeel::setDefaultLookAndFeel (editors.empty() ? nullptr
                                                                  : &editors.back()->processor.getDocument().getLookAndFeel());
}

void TrevantPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void TrevantPluginAudioProcessorEditor::resized()
{
    // Saved with the song the next time it is written; a size alone is not an unsaved change.
    auto& document = processor.getDocument();
    document.mainWindowWidth = getWidth();
    document.mainWindowHeight = getHeight();

    auto area = getLocalBounds();

    if (refusalLine.isVisible())
        refusalLine.setBounds (area.removeFromTop (refusalHeight));

    if (mainComponent != nullptr)
        mainComponent->setBounds (area);
}

void TrevantPluginAudioProcessorEditor::docInfoUpdated (int)
{
    showRefusal();
}

void TrevantPluginAudioProcessorEditor::showRefusal()
{
    const auto refusal = processor.getDocument().getStateRefusal();
    const auto text = refusal.isEmpty() ? juce::String()
                                        : "The song of the host's project was not read: " + refusal
                                              + ". The project keeps it until this song is changed.";

    if (text == refusalLine.getText() && refusalLine.isVisible() == text.isNotEmpty())
        return;

    refusalLine.setText (text, juce::dontSendNotification);
    refusalLine.setVisible (text.isNotEmpty());
    resized();
}
