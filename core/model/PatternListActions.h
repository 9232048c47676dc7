#pragma once

#include "core/model/ActionManager.h"

#include <juce_core/juce_core.h>

#include <memory>

class TrevantDocument;
class Pattern;
class Song;

// Undo steps of the pattern list and the song. Patterns are found again by uuid, never by
// pointer, so the steps stay valid when the objects were replaced meanwhile.

// A pattern that was added: undo removes it, redo puts it back from its element before the
// pattern that followed it ("end" appends).
class PatternAdditionAction : public Action
{
public:
    PatternAdditionAction (TrevantDocument* document, const Pattern& pattern, const juce::String& followingUuid);

    void undo() override;
    void redo() override;

private:
    TrevantDocument* document;
    juce::String patternUuid;
    std::unique_ptr<juce::XmlElement> patternXml;
    juce::String followingUuid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternAdditionAction)
};

// A pattern that was removed: undo puts it back, redo removes it again.
class PatternRemovalAction : public Action
{
public:
    PatternRemovalAction (TrevantDocument* document, const Pattern& pattern, const juce::String& followingUuid);

    void undo() override;
    void redo() override;

private:
    TrevantDocument* document;
    std::unique_ptr<juce::XmlElement> patternXml;
    juce::String patternUuid;
    juce::String followingUuid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternRemovalAction)
};

// A whole-song snapshot: undo and redo rebuild the song's instances from its element before or
// after the edit. The loop flag and which instances are selected, no undo steps, stay as they are
// now.
class NonRecoverableSongChangeAction : public Action
{
public:
    explicit NonRecoverableSongChangeAction (TrevantDocument* document);

    void captureBefore (const Song& song);
    void captureAfter (const Song& song);

    void undo() override;
    void redo() override;

private:
    void apply (juce::XmlElement* state, juce::XmlElement* otherSide);

    TrevantDocument* document;
    std::unique_ptr<juce::XmlElement> before;
    std::unique_ptr<juce::XmlElement> after;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonRecoverableSongChangeAction)
};
