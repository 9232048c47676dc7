/*
 * Draws the song page's bar and keeps its loop toggle in step with the song's loop flag both ways.
 * A document notification copies the flag into the button without firing its click, while a click
 * writes the button's state into the song under the model lock. The bar registers as a listener in
 * its constructor and unregisters in its destructor.
 */
#include "editors/song/SongUpperBar.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "editors/icons/EditorIcons.h"

namespace
{
// Width of the "Song" title column; the loop toggle starts 2 px right of it.
constexpr int songTitleWidth = 50;
}

SongUpperBar::SongUpperBar (TrevantDocument& doc)
    : document (doc),
      loopToggle (makeIconButton ("Loop playback of song", EditorIcons::loop()))
{
    setOpaque (true);

    loopToggle.setClickingTogglesState (true);
    loopToggle.setTooltip ("Loop playback");
    loopToggle.setToggleState (document.getSong().loop, juce::dontSendNotification);
    loopToggle.onClick = [this] { loopClicked(); };
    addAndMakeVisible (loopToggle);

    document.addDocInfoListener (this);
}

SongUpperBar::~SongUpperBar()
{
    document.removeDocInfoListener (this);
}

void SongUpperBar::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (defaultBackgroundColour);
    g.setColour (defaultBackgroundColour.brighter (0.1f));
    g.fillRect (0, 0, w, 1);
    g.setColour (defaultBackgroundColour.brighter (0.025f));
    g.fillRect (0, h, w, 1);

    g.setColour (juce::Colours::white);
    g.drawText ("Song", 0, 0, songTitleWidth, h, juce::Justification::centred, true);
}

void SongUpperBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The toggle fills a square of the bar's height after the title, inset by 2 px; e.g. w 200, h
    // 24 gives title 50 and side 24, so the button sits at (52, 2) sized 20 x 20.
    const int title = juce::jmin (w, songTitleWidth);
    const int side = juce::jmin (w - title, h);

    loopToggle.setBounds (title + 2, 2, juce::jmax (0, side - 4), juce::jmax (0, h - 4));
}

void SongUpperBar::docInfoUpdated (int)
{
    // Sent without notification, so this refresh never runs loopClicked and writes the flag back.
    loopToggle.setToggleState (document.getSong().loop, juce::dontSendNotification);
}

void SongUpperBar::loopClicked()
{
    // The engine reads the flag at the start of every block, under the model's lock.
    const juce::ScopedLock lock (document.modelLock);
    document.getSong().setLoop (loopToggle.getToggleState());
}
