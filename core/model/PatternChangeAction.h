#pragma once

#include "core/model/ActionManager.h"

#include <juce_core/juce_core.h>

#include <memory>

class TrevantDocument;
class Pattern;

// A whole-pattern snapshot: undo and redo restore the pattern, found by its uuid, from its
// element before or after the edit; what is no undo step (names, mutes, views) and the edit left
// alone stays as it is now. A pattern no longer in the document makes it do nothing.
class NonRecoverablePatternChangeAction : public Action
{
public:
    NonRecoverablePatternChangeAction (TrevantDocument* document, const juce::String& patternUuid);

    void captureBefore (const Pattern& pattern);
    void captureAfter (const Pattern& pattern);

    void undo() override;
    void redo() override;

private:
    void apply (juce::XmlElement* state, juce::XmlElement* otherSide);

    TrevantDocument* document;
    std::unique_ptr<juce::XmlElement> before;
    std::unique_ptr<juce::XmlElement> after;
    juce::String patternUuid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonRecoverablePatternChangeAction)
};
