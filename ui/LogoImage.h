#pragma once

#include <juce_graphics/juce_graphics.h>

// The maker's logo, 341 x 50 pixels, decoded at each call: keep it where it is drawn.
juce::Image getLogoImage();
