#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class SongStructureView;
class SongUpperBar;

// The song page at the bottom of the main component, shown in song mode only: the bar with the
// title "Song" and the loop toggle, the song strip and its horizontal scroll bar. Keys of
// shortcut context 4 duplicate and delete the selected instances.
class SongView : public juce::Component
{
public:
    explicit SongView (TrevantDocument& document);
    ~SongView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    SongStructureView& getStructureView() const noexcept { return *structureView; }
    SongUpperBar& getUpperBar() const noexcept { return *upperBar; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }

private:
    TrevantDocument& document;
    std::unique_ptr<SongStructureView> structureView;
    std::unique_ptr<SongUpperBar> upperBar;
    juce::ScrollBar scrollBar { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongView)
};
