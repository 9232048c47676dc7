#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Every test program runs with HOME pointing at a fresh temporary folder, so nothing touches
// the real per-user settings, log or songs.
int main (int argc, char** argv)
{
    char pattern[] = "/tmp/tolvane-test-home-XXXXXX";
    if (const char* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);
    else
        return 2;

    const std::string home = pattern;

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (home).deleteRecursively();
    return result;
}
