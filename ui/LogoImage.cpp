#include "ui/LogoImage.h"

#include "TolvaneResources.h"

juce::Image getLogoImage()
{
    // Decoded afresh, not through JUCE's image cache: the cache's timer would still run when a
    // plug-in's framework is shut down on a thread other than its message thread.
    return juce::ImageFileFormat::loadFrom (TolvaneResources::logo_png, TolvaneResources::logo_pngSize);
}
