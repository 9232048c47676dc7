#include "core/Globals.h"

#include "TolvaneResources.h"

juce::CriticalSection modelLock;

const juce::StringArray chordRootNames { "A",  "B",  "C",  "D",  "E",  "F",  "G",
                                         "Ab", "Bb", "Cb", "Db", "Eb", "Fb", "Gb",
                                         "A#", "B#", "C#", "D#", "E#", "F#", "G#" };

std::unique_ptr<juce::MouseCursor> editToolCursor;
std::unique_ptr<juce::MouseCursor> eraseToolCursor;

juce::Image getLogoImage()
{
    return juce::ImageCache::getFromMemory (TolvaneResources::logo_png, TolvaneResources::logo_pngSize);
}
