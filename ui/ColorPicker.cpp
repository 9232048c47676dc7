/*
 * Lays out the colour dialog: OK in a bottom strip at most 20 pixels high, the selector filling
 * the rest.
 */
#include "ui/ColorPicker.h"

ColorPicker::ColorPicker()
{
    setLookAndFeel (&ownLookAndFeel);
    addAndMakeVisible (selector);
    addAndMakeVisible (okButton);
}

ColorPicker::~ColorPicker()
{
    setLookAndFeel (nullptr);
}

void ColorPicker::resized()
{
    auto area = getLocalBounds();
    okButton.setBounds (area.removeFromBottom (juce::jmin (getHeight(), 20)));
    selector.setBounds (area);
}
