#pragma once

#include "modifiers/Modulator.h"

#include <stdexcept>

// Raised by createModulator for a type name it does not know.
class InvalidModulatorError : public std::runtime_error
{
public:
    explicit InvalidModulatorError (const juce::String& typeName);

    const juce::String& getTypeName() const noexcept { return typeName; }

private:
    juce::String typeName;
};

// Builds the modifier of a persisted type name (older names included) with its defaults, then
// restores it from the element when one is given. Names compare case-sensitively; any other
// name raises InvalidModulatorError ("Invalid modulator detected") and leaves nothing allocated.
std::unique_ptr<Modulator> createModulator (const juce::String& typeName, const juce::XmlElement* state);

// The type names of a track's chain, in chain order.
const juce::StringArray& getModulatorChainTypeNames();

// The place in the chain of the modifier createModulator builds for a type name (older names
// included), or -1 for a name it does not know.
int getModulatorChainPosition (const juce::String& typeName);
