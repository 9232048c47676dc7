#include "PluginHost.h"

namespace PluginHost
{
juce::File getBundle()
{
    // .../LR_Tolvane.vst3/Contents/x86_64-linux/LR_Tolvane.so
    return juce::File (TOLVANE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, getBundle().getFullPathName());

    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + getBundle().getFullPathName();
        return nullptr;
    }

    return format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}
}
