/*
 * Paints its whole bounds opaquely in the one colour the class fixes.
 */
#include "ui/InsertIndicator.h"

InsertIndicator::InsertIndicator()
{
    setOpaque (true);
}

InsertIndicator::~InsertIndicator() = default;

void InsertIndicator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (colour));
}
