/*
 * Commands that edit the pattern list through the document and then record the matching undo step;
 * each edit is already done when its step is handed to the action manager.
 */
#include "core/model/PatternListCommands.h"

#include "core/Globals.h"
#include "core/model/PatternListActions.h"
#include "core/TrevantDocument.h"

namespace PatternListCommands
{
Pattern* addPattern (TrevantDocument& document)
{
    auto* pattern = document.addNewPattern();
    // "end" is the follower because the new pattern was appended last.
    document.getActionManager().perform (std::make_unique<PatternAdditionAction> (&document, *pattern, "end"));
    return pattern;
}

Pattern* duplicatePattern (TrevantDocument& document, const juce::String& patternUuid)
{
    auto [copy, following] = document.duplicatePattern (patternUuid);

    if (copy != nullptr)
        document.getActionManager().perform (std::make_unique<PatternAdditionAction> (&document, *copy, following));

    return copy;
}

bool removePattern (TrevantDocument& document, const juce::String& patternUuid)
{
    // Checked first: a refused removal must not take the instances out of the song either.
    auto pattern = document.findPatternSharedByUuid (patternUuid);

    if (pattern == nullptr || document.getPatterns().size() < 2)
        return false;

    // When there is a song step, it is built before removeInstancesOfPattern, so its constructor
    // snapshots the song still holding the instances. It is also added to the group ahead of the
    // pattern removal.
    auto group = std::make_unique<ActionGroup>();
    auto& song = document.getSong();

    if (song.containsPattern (patternUuid))
    {
        auto songChange = std::make_unique<NonRecoverableSongChangeAction> (&document);
        song.removeInstancesOfPattern (patternUuid);
        songChange->captureAfter (song);
        group->addAction (std::move (songChange));
    }

    const auto following = document.removePattern (patternUuid, true);
    group->addAction (std::make_unique<PatternRemovalAction> (&document, *pattern, following));
    document.getActionManager().perform (std::move (group));
    return true;
}

bool renamePattern (TrevantDocument& document, const juce::String& patternUuid, const juce::String& newName)
{
    auto pattern = document.findPatternSharedByUuid (patternUuid);
    // Short-circuits: an unknown uuid or an empty name never reaches setName, whose own result is
    // returned otherwise.
    return pattern != nullptr && newName.isNotEmpty() && pattern->setName (newName);
}
}
