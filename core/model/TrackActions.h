#pragma once

#include "core/model/ActionManager.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>

class TrevantDocument;
class Pattern;
class Track;
class Modulator;

// Undo steps of track edits. Each finds its pattern and track again by uuid, never by pointer,
// so it stays valid when the objects were replaced meanwhile; a pattern or track that is gone
// makes it do nothing.

// What a track addition and a track removal share: the track's element, to put it back before
// the track that followed it ("end" appends), and its uuid, to take it out again.
class TrackPresenceAction : public Action
{
public:
    TrackPresenceAction (TrevantDocument* document, const juce::String& patternUuid, const Track& track,
                         const juce::String& followingUuid);

protected:
    void putBack();
    void takeOut();

private:
    TrevantDocument* document;
    juce::String patternUuid;
    std::unique_ptr<juce::XmlElement> trackXml;
    juce::String trackUuid;
    juce::String followingUuid;

    JUCE_DECLARE_NON_COPYABLE (TrackPresenceAction)
};

// A track that was added: undo removes it, redo puts it back.
class TrackAdditionAction : public TrackPresenceAction
{
public:
    using TrackPresenceAction::TrackPresenceAction;

    void undo() override    { takeOut(); }
    void redo() override    { putBack(); }

private:
    JUCE_LEAK_DETECTOR (TrackAdditionAction)
};

// A track that was removed: undo puts it back, redo removes it again.
class TrackRemovalAction : public TrackPresenceAction
{
public:
    using TrackPresenceAction::TrackPresenceAction;

    void undo() override    { putBack(); }
    void redo() override    { takeOut(); }

private:
    JUCE_LEAK_DETECTOR (TrackRemovalAction)
};

// A change of a track's note range.
class TrackRangeChangeAction : public Action
{
public:
    TrackRangeChangeAction (TrevantDocument* document, const juce::String& patternUuid, const juce::String& trackUuid);

    void captureBefore (const Track& track);
    void captureAfter (const Track& track);

    void undo() override;
    void redo() override;

private:
    void apply (std::pair<int, int> range);

    TrevantDocument* document;
    juce::String patternUuid;
    juce::String trackUuid;
    std::pair<int, int> before { 0, 0 };
    std::pair<int, int> after { 0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackRangeChangeAction)
};

// One gesture on a modifier of a track: its state before the first change and after the last.
class ModulationStateChangeAction : public Action
{
public:
    ModulationStateChangeAction (TrevantDocument* document, const juce::String& patternUuid, const juce::String& trackUuid);

    void captureBefore (const Modulator& modulator);
    void captureAfter (const Modulator& modulator);

    // Whether the two elements differ as song-file text; a gesture that changed nothing is not
    // worth an undo step.
    bool isChanged() const;

    const juce::String& getModulatorUuid() const noexcept { return modulatorUuid; }

    void undo() override;
    void redo() override;

private:
    void apply (const juce::XmlElement* state);

    TrevantDocument* document;
    juce::String patternUuid;
    std::unique_ptr<juce::XmlElement> before;
    std::unique_ptr<juce::XmlElement> after;
    juce::String trackUuid;
    juce::String modulatorUuid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationStateChangeAction)
};

// A whole-track snapshot: undo and redo replace the track by its element before or after. The
// track's settings that are no undo step and that the edit left alone stay as they are now.
class NonRecoverableTrackContnetChangeAction : public Action
{
public:
    NonRecoverableTrackContnetChangeAction (TrevantDocument* document, const juce::String& patternUuid);

    void captureBefore (const Track& track);
    void captureAfter (const Track& track);

    // Whether the two elements differ as song-file text; an edit that changed nothing is not
    // worth an undo step.
    bool isChanged() const;

    const juce::String& getTrackUuid() const noexcept { return trackUuid; }

    void undo() override;
    void redo() override;

private:
    void apply (juce::XmlElement* state, juce::XmlElement* otherSide);

    TrevantDocument* document;
    juce::String patternUuid;
    juce::String trackUuid;
    std::unique_ptr<juce::XmlElement> before;
    std::unique_ptr<juce::XmlElement> after;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonRecoverableTrackContnetChangeAction)
};
