/*
 * Builds the settings dialog's tabbed content. The General page writes each field's value straight
 * into the document's centre note or default velocity as it changes. The MIDI Input page is added
 * only when the document is not hosted.
 */
#include "ui/SettingView.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "ui/MidiSettingView.h"

#include <cmath>

GeneralSetting::GeneralSetting (TrevantDocument* doc)
    : document (doc)
{
    addAndMakeVisible (centreField);
    addAndMakeVisible (centreLabel);
    addAndMakeVisible (velocityLabel);
    addAndMakeVisible (velocityField);

    centreField.editor.onValueChange = [this] (int note) { document->centreNoteNo = note; };
    // The field holds 0..127 and the document holds a fraction: 90 becomes 90 / 127 ≈ 0.709, and
    // the constructor rounds that back to 90.
    velocityField.editor.onValueChange = [this] (int velocity) { document->defaultVelocity = (float) (velocity / 127.0); };

    centreField.editor.setValue (document->centreNoteNo, false);
    velocityField.editor.setValue ((int) std::lround (document->defaultVelocity * 127.0), false);
}

void GeneralSetting::resized()
{
    // Uses a 2-pixel margin, a label up to 120 wide and then a field up to 60 wide. The two rows
    // are 20 high and 2 apart, and they shrink when the page is too low; at height 30 the second
    // row is 4 high.
    const int a = juce::jmax (0, getWidth() - 4);
    const int b = juce::jmax (0, getHeight() - 4);
    const int labelWidth = juce::jmin (a, 120);
    const int fieldWidth = juce::jmin (a - labelWidth, 60);
    const int firstRow = juce::jmin (b, 20);

    centreLabel.setBounds (2, 2, labelWidth, firstRow);
    centreField.setBounds (2 + labelWidth, 2, fieldWidth, firstRow);

    const int gap = juce::jmin (b - firstRow, 2);
    const int y = 2 + firstRow + gap;
    const int secondRow = juce::jmin (b - firstRow - gap, 20);
    velocityLabel.setBounds (2, y, labelWidth, secondRow);
    velocityField.setBounds (2 + labelWidth, y, fieldWidth, secondRow);
}

//==============================================================================
SettingView::SettingView (DeviceManager* deviceManager, TrevantDocument* document)
{
    // The last argument makes the tabs delete their pages when they no longer need them.
    tabs.addTab ("General", defaultBackgroundColour, new GeneralSetting (document), true);

    if (! document->hosted)
        tabs.addTab ("MIDI Input", defaultBackgroundColour, new MidiSettingView (deviceManager), true);

    addAndMakeVisible (tabs);
    setSize (400, 300);
}

SettingView::~SettingView() = default;

void SettingView::resized()
{
    tabs.setBounds (getLocalBounds());
}
