/*
 * Swaps a whole pattern between two snapshots taken with note identities; the caller captures
 * before and after around an edit, and undo or redo passes apply the snapshot to restore plus the
 * opposite one.
 */
#include "core/model/PatternChangeAction.h"

#include "core/TrevantDocument.h"

NonRecoverablePatternChangeAction::NonRecoverablePatternChangeAction (TrevantDocument* doc,
                                                                      const juce::String& patternId)
    : document (doc), patternUuid (patternId)
{
}

void NonRecoverablePatternChangeAction::captureBefore (const Pattern& pattern)
{
    before = pattern.createXml (true);
}

void NonRecoverablePatternChangeAction::captureAfter (const Pattern& pattern)
{
    after = pattern.createXml (true);
}

void NonRecoverablePatternChangeAction::apply (juce::XmlElement* state, juce::XmlElement* otherSide)
{
    if (state == nullptr || document == nullptr)
        return;

    if (auto pattern = document->findPatternByUuid (patternUuid))
    {
        // Runs before the restore because it writes the live pattern's unrecorded settings into
        // the stored snapshot, which restoreFromXml then reads back.
        pattern->putSettingsOutsideUndo (*state, otherSide);
        pattern->restoreFromXml (*state, true);
    }
}

void NonRecoverablePatternChangeAction::undo() { apply (before.get(), after.get()); }
void NonRecoverablePatternChangeAction::redo() { apply (after.get(), before.get()); }
