/*
 * Paints two horizontal gradients that meet at the middle, white there and transparent at the
 * outer edges, and lets all mouse clicks pass through.
 */
#include "editors/song/PatternInsertIndicator.h"

PatternInsertIndicator::PatternInsertIndicator()
{
    setInterceptsMouseClicks (false, false);
}

PatternInsertIndicator::~PatternInsertIndicator() = default;

void PatternInsertIndicator::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float middle = (float) w / 2.0f;
    const auto clear = juce::Colours::white.withAlpha (0.0f);
    const auto white = juce::Colours::white;

    g.setGradientFill (juce::ColourGradient (clear, 0.0f, 0.0f, white, middle, 0.0f, false));
    // The right half starts at w / 2 and takes w - w / 2, so an odd width gives the extra pixel to
    // the right: 11 splits into 5 and 6.
    g.fillRect (0, 0, juce::jmin (w, w / 2), h);

    g.setGradientFill (juce::ColourGradient (white, middle, 0.0f, clear, (float) w, 0.0f, false));
    g.fillRect (w / 2, 0, w - w / 2, h);
}
