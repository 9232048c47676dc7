/*
 * Lays out the song page with the upper bar across the top, the structure view below it and a
 * scroll bar along the bottom. The structure view is given that scroll bar when it is built.
 * keyPressed turns the song view's shortcut commands into duplicating or deleting the selected
 * instances and passes every other key on.
 */
#include "editors/SongView.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "editors/song/SongStructureView.h"
#include "editors/song/SongUpperBar.h"
#include "ui/ShortcueKeyManager.h"

namespace
{
constexpr int barHeight = 30;
constexpr int scrollBarHeight = 10;
const juce::Colour topLineColour { 0xff3d3d3d };
}

SongView::SongView (TrevantDocument& doc)
    : document (doc)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    structureView = std::make_unique<SongStructureView> (document, scrollBar);
    upperBar = std::make_unique<SongUpperBar> (document);
    addAndMakeVisible (*structureView);
    addAndMakeVisible (*upperBar);
    addAndMakeVisible (scrollBar);
}

SongView::~SongView()
{
    // Members are destroyed in reverse order, which would destroy scrollBar before the structure
    // view that was given it. Resetting the views here destroys them while the scroll bar still
    // exists.
    upperBar.reset();
    structureView.reset();
}

void SongView::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
    g.setColour (topLineColour);
    g.fillRect (0, 0, getWidth(), 1);
}

void SongView::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    upperBar->setBounds (0, 0, w, juce::jmin (h, barHeight));
    // The scroll bar is inset 10 px at each side and sits in the bottom 10 px. The structure view
    // runs from y 32 down to 10 px above the bottom, and stops 10 px short of the right edge. For
    // example, with h = 200 the view spans y 32 to 190 and the bar spans y 190 to 200.
    scrollBar.setBounds (10, h - scrollBarHeight, juce::jmax (0, w - 20), juce::jmin (h, scrollBarHeight));
    structureView->setBounds (0, 32, juce::jmax (0, w - 10), juce::jmax (0, h - 42));
}

bool SongView::keyPressed (const juce::KeyPress& key)
{
    switch (ShortcueKeyManager::getInstance().getCommandForKey (key, ShortcutContext::songView))
    {
        case ShortcutCommand::repeat:
            structureView->duplicateSelectedInstances();
            return true;

        case ShortcutCommand::deleteSelection:
            structureView->deleteSelectedInstances();
            return true;

        default:
            return false;
    }
}
