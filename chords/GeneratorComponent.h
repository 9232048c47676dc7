#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;
class DefaultTimingGenerator;

// The editor of a timing pattern generator: arpeggio grid, duration pattern, division weights
// and "Put Sequence". 220 x 420 px; the embedding window or panel sets the size.
class GeneratorComponent : public juce::Component,
                           public DocInfoUpdateListener
{
public:
    static constexpr int preferredWidth = 220;
    static constexpr int preferredHeight = 420;

    GeneratorComponent (TrevantDocument& document, DefaultTimingGenerator* generator, bool registerAsListener);
    ~GeneratorComponent() override;

    void docInfoUpdated (int flags) override;

private:
    TrevantDocument& document;
    DefaultTimingGenerator* generator = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorComponent)
};
