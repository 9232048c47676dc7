#pragma once

#include <juce_core/juce_core.h>

class TrevantDocument;
class Pattern;

// The pattern tiles' commands: each edits the pattern list through the document and records
// its undo step.
namespace PatternListCommands
{
    // A new starter pattern at the end, current.
    Pattern* addPattern (TrevantDocument& document);

    // A copy right after the pattern, current; null when no pattern has that uuid.
    Pattern* duplicatePattern (TrevantDocument& document, const juce::String& patternUuid);

    // Removes the pattern and its instances in the song as one undo step. False, changing
    // nothing, when it is the only pattern or no pattern has that uuid.
    bool removePattern (TrevantDocument& document, const juce::String& patternUuid);

    // A new name; empty names are refused. Renaming records no undo step.
    bool renamePattern (TrevantDocument& document, const juce::String& patternUuid, const juce::String& newName);
}
