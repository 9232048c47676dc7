#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TrevantDocument;
class PatternThumbnail;

// The "+" tile at the end of the pattern strip: a left click adds a pattern, as one undo step.
class PatternAdditionComponent : public juce::Component
{
public:
    explicit PatternAdditionComponent (TrevantDocument* document);
    ~PatternAdditionComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isHovered() const noexcept { return hovered; }

private:
    TrevantDocument* document = nullptr;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternAdditionComponent)
};

// The strip of pattern tiles under the upper bar: one tile per pattern in the document's order,
// then the "+" tile, in 80 px slots; the last ones shrink, then vanish, when the strip is full.
class PatternSelectorComponent : public juce::Component,
                                 public DocInfoUpdateListener
{
public:
    explicit PatternSelectorComponent (TrevantDocument& document);
    ~PatternSelectorComponent() override;

    void docInfoUpdated (int flags) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::vector<std::unique_ptr<PatternThumbnail>>& getTiles() const noexcept { return tiles; }
    PatternAdditionComponent& getAdditionTile() noexcept { return additionTile; }

private:
    void rebuildTiles();

    TrevantDocument& document;
    std::vector<std::unique_ptr<PatternThumbnail>> tiles;
    PatternAdditionComponent additionTile;
    int tileMargin = 0;
    int lineThickness = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternSelectorComponent)
};
