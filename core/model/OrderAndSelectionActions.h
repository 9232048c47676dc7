#pragma once

#include "core/model/ActionManager.h"

#include <juce_core/juce_core.h>

#include <map>

class TrevantDocument;
class Pattern;

// Undo steps of reorders and of the track selection that an edit moves. They find their
// objects again by uuid and change only the order or the flags, so the rows and tiles of the
// objects stay (no object is rebuilt). A pattern or track that is gone makes them do nothing.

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

// Which tracks of a pattern are selected, and its last selected track: the part of an edit
// such as duplicating the selected tracks, which moves the selection to the copies. Put in an
// ActionGroup before the edit's own actions, its undo comes last.
class TrackSelectionAction : public Action
{
public:
    TrackSelectionAction (TrevantDocument* document, const Pattern& pattern);

    void captureAfter (const Pattern& pattern);

    void undo() override;
    void redo() override;

private:
    struct Selection
    {
        std::map<juce::String, bool> selected;   // by track uuid
        juce::String lastSelected;
    };

    static Selection capture (const Pattern& pattern);
    void apply (const Selection& selection);

    TrevantDocument* document;
    juce::String patternUuid;
    Selection before, after;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackSelectionAction)
};
