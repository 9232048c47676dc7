#pragma once

#include <juce_core/juce_core.h>

// A fresh identifier: 32 lowercase hexadecimal digits of a random version-4 uuid, as JUCE's
// Uuid makes them, without seeding a new generator from the clocks for each one (a song of
// many tracks and modifiers asks for thousands).
juce::String makeUuid();

// A seed for a generator of its own (a track's probability draws), from the same source.
juce::int64 makeRandomSeed();
