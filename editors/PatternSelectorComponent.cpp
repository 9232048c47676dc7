/*
 * Shows the pattern strip: one PatternThumbnail per document pattern, in the document's order,
 * then the add tile, above a coloured bottom band. The strip listens to the document and rebuilds
 * when the file name, the pattern list or pattern properties change, keeping each tile whose
 * pattern is still present and creating tiles only for new patterns. resized places every tile
 * left to right in slots, so the add tile always follows the last pattern tile. A plain left click
 * on the add tile calls PatternListCommands::addPattern.
 */
#include "editors/PatternSelectorComponent.h"

#include "core/Globals.h"
#include "core/model/PatternListCommands.h"
#include "core/TrevantDocument.h"
#include "editors/patterns/PatternThumbnail.h"

namespace
{
const juce::Colour lineColour { 0xff3d3d3d };
const juce::Colour hoveredFillColour { defaultBackgroundColour.brighter (0.1f) };   // 0xff333333
const juce::Colour hoveredLineColour { lineColour.brighter (0.1f) };                // 0xff4e4e4e
}

// The document pointer may be null; mouseUp then ignores every click.
PatternAdditionComponent::PatternAdditionComponent (TrevantDocument* doc)
    : document (doc)
{
    setOpaque (true);
}

PatternAdditionComponent::~PatternAdditionComponent() = default;

void PatternAdditionComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto outline = hovered ? hoveredLineColour : lineColour;

    g.fillAll (defaultBackgroundColour);
    const auto inner = juce::Rectangle<int> (1, 1, w - 2, h - 2);
    g.setColour (hovered ? hoveredFillColour : defaultBackgroundColour);
    g.fillRect (inner);
    g.setColour (outline);
    g.drawRect (inner.toFloat(), 1.0f);

    // A "+" of two bars, half as long as the inner square's side.
    const int iw = w - 2;
    const int ih = h - 2;
    const int s = juce::jmin (iw, ih) / 2;
    const int a = s / 2;
    const int b = s / 16;
    // Worked through for a 42 by 42 tile: the inner side is 40, s = 20, a = 10 and b = 1, so this
    // bar is 20 by 2 px starting at x = 11. It is centred on 21, the inner centre plus the 1 px
    // inset. When the smaller inner side is under 32, b is 0 and both bars have no thickness. Both
    // bars use the outline colour set above.
    g.fillRect (iw / 2 + 1 - a, ih / 2 + 1 - b, 2 * a, 2 * b);
    g.fillRect (iw / 2 + 1 - b, ih / 2 + 1 - a, 2 * b, 2 * a);
}

void PatternAdditionComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PatternAdditionComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PatternAdditionComponent::mouseUp (const juce::MouseEvent& e)
{
    // Acts only on a left-button release that did not end a drag, and only when a document was
    // given.
    if (e.mods.isLeftButtonDown() && ! e.source.hasMovedSignificantlySincePressed() && document != nullptr)
        PatternListCommands::addPattern (*document);
}

//==============================================================================
PatternSelectorComponent::PatternSelectorComponent (TrevantDocument& doc)
    : document (doc),
      additionTile (&doc)
{
    setOpaque (true);
    addAndMakeVisible (additionTile);
    document.addDocInfoListener (this);
}

PatternSelectorComponent::~PatternSelectorComponent()
{
    for (auto& tile : tiles)
        removeChildComponent (tile.get());

    tiles.clear();
    document.removeDocInfoListener (this);
}

void PatternSelectorComponent::docInfoUpdated (int flags)
{
    if ((flags & (DocInfoFlag::fileName | DocInfoFlag::patternList | DocInfoFlag::patternProperties)) != 0)
        rebuildTiles();
}

void PatternSelectorComponent::rebuildTiles()
{
    std::vector<std::unique_ptr<PatternThumbnail>> rebuilt;

    for (const auto& pattern : document.getPatterns())
    {
        // Tiles are matched by pattern pointer. A matched tile is moved out, which leaves a null
        // slot behind, so both this search and the cleanup below skip nulls. A pattern listed
        // twice gets a new tile for its second entry.
        auto kept = std::find_if (tiles.begin(), tiles.end(),
                                  [&] (const auto& tile) { return tile != nullptr && tile->getPattern() == pattern; });

        if (kept != tiles.end())
        {
            rebuilt.push_back (std::move (*kept));
        }
        else
        {
            rebuilt.push_back (std::make_unique<PatternThumbnail> (document, pattern));
            addAndMakeVisible (*rebuilt.back());
        }
    }

    // What is left shows patterns that have gone.
    for (auto& tile : tiles)
        if (tile != nullptr)
            removeChildComponent (tile.get());

    tiles = std::move (rebuilt);
    resized();
    repaint();
}

void PatternSelectorComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    int x = 0;

    auto place = [&] (juce::Component& tile)
    {
        // Each slot is the full slot width or whatever width is left, never negative. With a slot
        // width of 80 and w = 200, the slots are 80, 80, 40, then 0 for every later tile,
        // including the add tile.
        const int slot = juce::jmax (0, juce::jmin (PatternThumbnail::slotWidth, w - x));
        tile.setBounds (x + tileMargin, tileMargin, juce::jmax (0, slot - 2 * tileMargin),
                        juce::jmax (0, h - lineThickness - 2 * tileMargin));
        x += slot;
    };

    for (auto& tile : tiles)
        place (*tile);

    place (additionTile);
}

void PatternSelectorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (defaultBackgroundColour);
    g.setColour (lineColour);
    g.drawLine (0.0f, (float) h, (float) w, (float) h);
    // The accent band fills the bottom lineThickness rows, the same rows that resized keeps the
    // tiles out of.
    g.setColour (juce::Colour (PatternThumbnail::accentColour));
    g.fillRect (0, h - lineThickness, w, lineThickness);
}
