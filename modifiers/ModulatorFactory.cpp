/*
 * Turns persisted type names into modifiers and gives each name its place in a track's chain.
 * createModulator tests the names in a fixed sequence, and each older name builds the same class
 * as its current one. getModulatorChainPosition finds a current name in the chain list, then maps
 * an older name to its current one and finds that.
 */
#include "modifiers/ModulatorFactory.h"

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/GainAndAccentModulators.h"
#include "modifiers/HumanizeModulators.h"
#include "modifiers/ProbabilityGate.h"
#include "modifiers/ShiftAndSwingModulators.h"
#include "modifiers/StrummingTiming.h"
#include "modifiers/TransformationModulators.h"

#include <utility>

// The message is always the same; the unknown name is kept so the caller can report it.
InvalidModulatorError::InvalidModulatorError (const juce::String& name)
    : std::runtime_error ("Invalid modulator detected"), typeName (name)
{
}

namespace
{
    // Builds the modifier with its defaults and restores it only when an element is given, so a
    // null state leaves the defaults in place.
    template <typename ModulatorType>
    std::unique_ptr<Modulator> createAndRestore (const juce::XmlElement* state)
    {
        auto modulator = std::make_unique<ModulatorType>();

        if (state != nullptr)
            modulator->restoreFromXml (*state);

        return modulator;
    }
}

std::unique_ptr<Modulator> createModulator (const juce::String& typeName, const juce::XmlElement* state)
{
    // ShiftModulator, HumanizeVelocity and GainVelocity take the element pointer in their
    // constructors instead of through createAndRestore.
    if (typeName == "ShiftModulator")
        return std::make_unique<ShiftModulator> (state);

    if (typeName == "SwingModulator")
        return createAndRestore<SwingModulator> (state);

    if (typeName == "HumanizeTiming")
        return createAndRestore<HumanizeTiming> (state);

    if (typeName == "AccentModulator")
        return createAndRestore<AccentModulator> (state);

    if (typeName == "HumanizeVelocity")
        return std::make_unique<HumanizeVelocity> (state);

    if (typeName == "GainVelocity" || typeName == "VolumeVelocity")
        return std::make_unique<GainVelocity> (state);

    if (typeName == "TransformationTiming" || typeName == "LargeFluctuationTiming")
        return createAndRestore<LargeFluctuationTiming> (state);

    if (typeName == "TransformationVelocity" || typeName == "LargeFluctuationVelocity")
        return createAndRestore<LargeFluctuationVelocity> (state);

    if (typeName == "Strum" || typeName == "Strumming")
        return createAndRestore<StrummingTiming> (state);

    if (typeName == "Cycle" || typeName == "Arbitral")
        return createAndRestore<ArbitralDrawModulator> (state);

    if (typeName == "Gate")
        return createAndRestore<ProbabilityGate> (state);

    // Reached only when no name above matched; the exception is thrown before anything is
    // allocated.
    throw InvalidModulatorError (typeName);
}

const juce::StringArray& getModulatorChainTypeNames()
{
    // Built once, on the first call. The order is the chain order, so "Strum" is at place 8 and
    // "Gate" at place 10.
    static const juce::StringArray names {
        "GainVelocity", "AccentModulator", "TransformationVelocity", "HumanizeVelocity",
        "ShiftModulator", "SwingModulator", "TransformationTiming", "HumanizeTiming",
        "Strum", "Cycle", "Gate"
    };

    return names;
}

int getModulatorChainPosition (const juce::String& typeName)
{
    // A current name returns its own index; for example, "Cycle" gives 9.
    if (const int position = getModulatorChainTypeNames().indexOf (typeName); position >= 0)
        return position;

    // The older names, at the place of the modifier they build.
    static const std::pair<const char*, const char*> olderNames[] = {
        { "VolumeVelocity", "GainVelocity" },
        { "LargeFluctuationTiming", "TransformationTiming" },
        { "LargeFluctuationVelocity", "TransformationVelocity" },
        { "Strumming", "Strum" },
        { "Arbitral", "Cycle" },
    };

    // An older name returns the index of the name it maps to, so "Arbitral" gives the same 9 as
    // "Cycle". A name found in neither list falls through to -1.
    for (auto& [older, current] : olderNames)
        if (typeName == older)
            return getModulatorChainTypeNames().indexOf (current);

    return -1;
}
