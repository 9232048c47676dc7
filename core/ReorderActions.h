#pragma once

#include "core/ActionManager.h"

#include <juce_core/juce_core.h>

class TrevantDocument;
class Pattern;

// Undo steps of reorders: a track moved within its pattern, a pattern moved within the
// pattern list. Both find their objects again by uuid and put them back at their index, so
// the rows and tiles of the moved objects stay (no object is rebuilt). A pattern or track that
// is gone makes them do nothing.

// Moves the track so that it stands at finalIndex of its pattern's list (clamped to the list).
// The move happens under modelLock; nothing happens when it already stands there.
void placeTrackAt (Pattern& pattern, const juce::String& trackUuid, int finalIndex);

class TrackMoveAction : public Action
{
public:
    TrackMoveAction (TrevantDocument* document, const juce::String& patternUuid, const juce::String& trackUuid,
                     int indexBefore, int indexAfter);

    void undo() override;
    void redo() override;

private:
    void moveTo (int index);

    TrevantDocument* document;
    juce::String patternUuid;
    juce::String trackUuid;
    int indexBefore;
    int indexAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackMoveAction)
};

class PatternMoveAction : public Action
{
public:
    PatternMoveAction (TrevantDocument* document, const juce::String& patternUuid, int indexBefore, int indexAfter);

    void undo() override;
    void redo() override;

private:
    TrevantDocument* document;
    juce::String patternUuid;
    int indexBefore;
    int indexAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternMoveAction)
};
