#include "editors/UpperBar.h"

#include "core/TrevantDocument.h"
#include "editors/PlayControlButtons.h"

UpperBar::UpperBar (TrevantDocument& doc)
    : document (doc)
{
    transport = std::make_unique<PlayControlButtons>();
    transport->onStateChange = [this] (int state, int column, int) { transportClicked (state, column); };
    addAndMakeVisible (*transport);

    document.addDocInfoListener (this);
    docInfoUpdated (DocInfoFlag::all);
}

UpperBar::~UpperBar()
{
    document.removeDocInfoListener (this);
}

void UpperBar::docInfoUpdated (int flags)
{
    if ((flags & DocInfoFlag::refresh) != 0)
    {
        const bool playing = document.playing.load() != TransportState::stopped;
        transport->setCellState (PlayControlButtons::stopCell, 0, playing ? 0 : 1, false);
        transport->setCellState (PlayControlButtons::playCell, 0, playing ? 1 : 0, false);
        transport->setCellState (PlayControlButtons::recCell, 0, document.record.load() ? 1 : 0, false);
    }
}

void UpperBar::resized()
{
    // The transport's slot: after the new, open/save, import and information buttons.
    const int h = getHeight();
    auto area = getLocalBounds().withTrimmedLeft (juce::jmin (getWidth(), 3 * h + 150));
    transport->setBounds (area.removeFromLeft (100).reduced (7));
}

void UpperBar::transportClicked (int state, int column)
{
    switch (column)
    {
        case PlayControlButtons::stopCell:
            document.playing.exchange (TransportState::stopped);
            document.record.exchange (false);

            if (state == 0)
            {
                // A second Stop rewinds to the start.
                document.startBeat.exchange (0.0);
                document.resetRequested.exchange (true);
                transport->setCellState (PlayControlButtons::stopCell, 0, 1, false);
            }

            transport->setCellState (PlayControlButtons::playCell, 0, 0, false);
            transport->setCellState (PlayControlButtons::recCell, 0, 0, false);
            break;

        case PlayControlButtons::playCell:
            if (state == 1)
            {
                document.playing.exchange (TransportState::runningOnOwnClock);
                transport->setCellState (PlayControlButtons::stopCell, 0, 0, false);
            }
            else
            {
                transport->setCellState (PlayControlButtons::playCell, 0, 1, false);
            }
            break;

        case PlayControlButtons::recCell:
            if (state == 1)
            {
                document.playing.exchange (TransportState::runningOnOwnClock);
                document.record.exchange (true);
                transport->setCellState (PlayControlButtons::stopCell, 0, 0, false);
                transport->setCellState (PlayControlButtons::playCell, 0, 1, false);
            }
            else
            {
                document.record.exchange (false);
            }
            break;

        default:
            break;
    }
}
