#pragma once

#include "core/DocInfoFlag.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TrevantDocument;

// The song page's bar: the title "Song" and the loop toggle, which follows the song's loop
// flag and sets it (not an undo step).
class SongUpperBar : public juce::Component,
                     public DocInfoUpdateListener
{
public:
    explicit SongUpperBar (TrevantDocument& document);
    ~SongUpperBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void docInfoUpdated (int flags) override;

    SVGButton& getLoopToggle() noexcept { return loopToggle; }

private:
    void loopClicked();

    TrevantDocument& document;
    SVGButton loopToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongUpperBar)
};
