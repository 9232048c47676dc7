#include "ui/CommonBar.h"

#include "core/Globals.h"

juce::Font CommonBar::UpdateButtonLaF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (juce::jmin (0.8f * (float) buttonHeight, 16.0f));
}

CommonBar::CommonBar (CommonBarModel* m, Listener* l, const juce::String& product,
                      const juce::String& versionText, int items)
    : model (m), listener (l), productName (product), version (versionText), visibleItems (items)
{
    titleLabel.setText (productName + " v" + version, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (titleLabel);

    updateButton.setLookAndFeel (&updateButtonLaF);
    updateButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffff0000));
    updateButton.setColour (juce::ComboBox::outlineColourId, transparentColour);
    addAndMakeVisible (updateButton);
}

CommonBar::~CommonBar()
{
    updateButton.setLookAndFeel (nullptr);
}

void CommonBar::refreshBypassButton()
{
}

void CommonBar::resized()
{
    titleLabel.setBounds (getLocalBounds());
}

void CommonBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void CommonBar::showZoomMenu()
{
}
