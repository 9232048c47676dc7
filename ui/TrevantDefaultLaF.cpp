#include "ui/TrevantDefaultLaF.h"

#include "core/Globals.h"

TrevantDefaultLaF::TrevantDefaultLaF()
{
    setColour (juce::ResizableWindow::backgroundColourId, defaultBackgroundColour);
    setColour (juce::DocumentWindow::backgroundColourId, defaultBackgroundColour);
}
