#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

void initialiseFuzzing()
{
    // Kept for the life of the process: libFuzzer leaves through exit(), and JUCE must not be
    // shut down after its own statics are gone.
    static juce::ScopedJuceInitialiser_GUI* juce = nullptr;

    if (juce != nullptr)
        return;

    char pattern[] = "/tmp/tolvane-fuzz-home-XXXXXX";
    if (const char* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);

    juce = new juce::ScopedJuceInitialiser_GUI();
}
