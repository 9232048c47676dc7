#include "FuzzSupport.h"

#include <cstdlib>
#include <memory>

void initialiseFuzzing()
{
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;

    if (juce != nullptr)
        return;

    char pattern[] = "/tmp/tolvane-fuzz-home-XXXXXX";
    if (const char* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);

    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}
