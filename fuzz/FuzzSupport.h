#pragma once

#include <juce_events/juce_events.h>

// What every harness needs once per process: JUCE initialised and HOME in a private temporary
// folder, so nothing touches the real user files.
void initialiseFuzzing();
