#pragma once

#include <juce_core/juce_core.h>

// Tells the song file chooser which files are song files.
class FileGlancer
{
public:
    virtual ~FileGlancer() = default;
    virtual bool isAcceptableFile (const juce::File& file) = 0;
};
