/*
 * Undo steps that add or remove a whole pattern, and one that swaps the whole song between
 * snapshots. The pattern steps keep the pattern's element with note identities and the uuid of the
 * pattern that followed it. They re-insert before that uuid and remove by uuid. Before each
 * removal, keepSettingsOf copies the live pattern's settings into the stored element. The song
 * step captures its before snapshot on construction and needs captureAfter once the edit is done.
 */
#include "core/model/PatternListActions.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"

//==============================================================================
PatternAdditionAction::PatternAdditionAction (TrevantDocument* doc, const Pattern& pattern,
                                              const juce::String& following)
    : document (doc), patternUuid (pattern.getUuid()), patternXml (pattern.createXml (true)),
      followingUuid (following)
{
}

namespace
{
// A pattern taken out by an undo or redo comes back with the name and track settings it had
// when it left.
void keepSettingsOf (TrevantDocument& document, const juce::String& patternUuid, juce::XmlElement& element)
{
    // Must run before the removal: once the pattern is gone from the document the lookup finds
    // nothing, and the element keeps its older settings.
    if (auto pattern = document.findPatternByUuid (patternUuid))
        pattern->putSettingsOutsideUndo (element);
}
}

void PatternAdditionAction::undo()
{
    if (document == nullptr)
        return;

    keepSettingsOf (*document, patternUuid, *patternXml);
    document->removePattern (patternUuid, false);
}

void PatternAdditionAction::redo()
{
    if (document != nullptr)
        document->insertPatternFromXml (followingUuid, *patternXml);
}

//==============================================================================
PatternRemovalAction::PatternRemovalAction (TrevantDocument* doc, const Pattern& pattern,
                                            const juce::String& following)
    : document (doc), patternXml (pattern.createXml (true)), patternUuid (pattern.getUuid()),
      followingUuid (following)
{
}

void PatternRemovalAction::undo()
{
    if (document != nullptr)
        document->insertPatternFromXml (followingUuid, *patternXml);
}

void PatternRemovalAction::redo()
{
    if (document == nullptr)
        return;

    keepSettingsOf (*document, patternUuid, *patternXml);
    document->removePattern (patternUuid, false);
}

//==============================================================================
NonRecoverableSongChangeAction::NonRecoverableSongChangeAction (TrevantDocument* doc)
    : document (doc)
{
    // The before snapshot is taken at construction, so the step has to be built before the song is
    // edited.
    if (document != nullptr)
        captureBefore (document->getSong());
}

void NonRecoverableSongChangeAction::captureBefore (const Song& song)
{
    before = song.createXml();
}

void NonRecoverableSongChangeAction::captureAfter (const Song& song)
{
    after = song.createXml();
}

void NonRecoverableSongChangeAction::apply (juce::XmlElement* state, juce::XmlElement* otherSide)
{
    if (state == nullptr || document == nullptr)
        return;

    auto& song = document->getSong();
    song.putSettingsOutsideUndo (*state, otherSide);

    // The whole song is exchanged at once, so no block sees it emptied on the way; what it held
    // is freed after modelLock.
    song.restoreFromXml (*document, *state);

    // Needed here because restoreFromXml, through swapContents, leaves the document's modified
    // mark alone.
    document->markChanged();
}

void NonRecoverableSongChangeAction::undo() { apply (before.get(), after.get()); }
void NonRecoverableSongChangeAction::redo() { apply (after.get(), before.get()); }
