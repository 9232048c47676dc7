#include "editors/TimeIndicator.h"

#include "core/TrevantDocument.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/CursorTrail.h"

#include <cmath>
#include <limits>

TimeIndicator::TimeIndicator (TrevantDocument& doc, MillisecondClock c)
    : document (doc), clock (std::move (c))
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setVisible (false);   // until the first tick places it
    startTimer (intervalMs);
}

TimeIndicator::~TimeIndicator()
{
    stopTimer();
}

void TimeIndicator::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void TimeIndicator::timerCallback()
{
    update();
}

void TimeIndicator::moved()
{
    if (! placing && getX() != placedLeft)
        place (placedLeft, placedVisible);
}

void TimeIndicator::visibilityChanged()
{
    // Shown by the main component before the first tick has placed it.
    if (! placing && isVisible() != placedVisible)
        place (placedLeft, placedVisible);
}

void TimeIndicator::place (int left, bool show)
{
    const juce::ScopedValueSetter<bool> inPlace (placing, true);
    placedLeft = left;
    placedVisible = show;
    setTopLeftPosition (left, getY());
    setVisible (show);
}

int TimeIndicator::getHeaderWidth() const
{
    const int header = document.shrinkModCtrl ? TrackPanel::compactHeaderWidth : TrackPanel::headerWidth;
    auto* parent = getParentComponent();
    return parent != nullptr ? juce::jmin (parent->getWidth(), header) : header;
}

void TimeIndicator::update()
{
    bool inCurrentPattern = false;
    const double position = document.getPositionInCurrentPattern (inCurrentPattern);

    if (! inCurrentPattern || ! std::isfinite (position))
    {
        // Nothing of the old trail is left to repaint once the cursor is gone.
        place (placedLeft, false);
        clearHistory (document);
        return;
    }

    const auto now = clock();
    const float x = document.convertPosition ((float) position, false);

    // The piano roll of a row starts 1 px right of the header, so its grid line at x lies at
    // header + 1 + x in the rows' coordinates.
    const double left = (double) getHeaderWidth() + 1.0 + (double) x;
    const auto limit = (double) std::numeric_limits<int>::max() / 2;

    CursorTrail::update (document, (double) x, now);

    // Not over the piano rolls' keyboard strip.
    place ((int) std::floor (juce::jlimit (-limit, limit, left)), x >= 19.5f);
}

void TimeIndicator::clearHistory (TrevantDocument& doc)
{
    doc.playCursorTrail.clear();
    doc.playCursorTrailMinX = 0.0;
    doc.playCursorTrailMaxX = 0.0;
    doc.playCursorTrailWrapped = false;
}
