#pragma once

#include <juce_core/juce_core.h>

// A push-pin seen from the side, head up, in the framework's path stream format
// (juce::Path::loadPathFromData), for the modifier windows' "Pin" toggle.
const juce::MemoryBlock& getPinIconPathData();
