#include "editors/TrackPanel.h"

#include "core/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"

TrackPanel::TrackPanel (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t)
    : document (doc), pattern (std::move (p)), track (std::move (t))
{
    pianoRoll = std::make_unique<PianoRoll> (document, pattern, track);
    addAndMakeVisible (*pianoRoll);
}

TrackPanel::~TrackPanel() = default;

void TrackPanel::updateDetailView()
{
    const int change = track->showDetailView ? detailViewHeight : -detailViewHeight;
    setBounds (0, 0, getWidth(), getHeight() + change);
}

void TrackPanel::trackInfoUpdated (int)
{
}

void TrackPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int hw = juce::jmin (w, document.shrinkModCtrl ? compactHeaderWidth : headerWidth);
    const int lanes = track->showDetailView ? detailViewHeight : 0;

    pianoRoll->setBounds (hw + 1, 5, juce::jmax (0, w - hw - 2), juce::jmax (0, h - 8 - lanes - 2));
}
