#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The "+" tile at the end of the pattern strip.
class PatternAdditionComponent : public juce::Component
{
public:
    explicit PatternAdditionComponent (TrevantDocument* document);
    ~PatternAdditionComponent() override;

private:
    TrevantDocument* document = nullptr;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternAdditionComponent)
};

// The strip of pattern tiles under the upper bar.
class PatternSelectorComponent : public juce::Component,
                                 public DocInfoUpdateListener
{
public:
    explicit PatternSelectorComponent (TrevantDocument& document);
    ~PatternSelectorComponent() override;

    void docInfoUpdated (int flags) override;

private:
    TrevantDocument& document;
    PatternAdditionComponent additionTile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternSelectorComponent)
};
