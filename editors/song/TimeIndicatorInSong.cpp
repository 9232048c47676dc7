/*
 * Moves the strip's play cursor on a timer: each tick reads the document's audible position, turns
 * it into a beat within the song and asks the strip for that beat's x. It ignores the mouse, so
 * clicks reach the strip below.
 */
#include "editors/song/TimeIndicatorInSong.h"

#include "core/engine/EnginePosition.h"
#include "core/TrevantDocument.h"
#include "editors/song/SongStructureView.h"

#include <cmath>
#include <limits>

TimeIndicatorInSong::TimeIndicatorInSong (SongStructureView& owner, TrevantDocument& doc)
    : strip (owner), document (doc)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    startTimer (intervalMs);
}

TimeIndicatorInSong::~TimeIndicatorInSong()
{
    stopTimer();
}

void TimeIndicatorInSong::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void TimeIndicatorInSong::timerCallback()
{
    update();
}

double TimeIndicatorInSong::positionInSong (double audible, double length, bool loop)
{
    // A non-finite position shows the cursor at beat 0.
    if (! std::isfinite (audible))
        return 0.0;

    if (! loop)
        return audible;

    // A song of no length has nowhere to wrap to.
    return length > 0.0 ? EnginePosition::wrap (audible, length) : 0.0;
}

void TimeIndicatorInSong::update()
{
    auto& song = document.getSong();
    const double beat = positionInSong (document.audiblePosition.load(), song.getTotalLength(), song.loop);
    const double x = strip.beatToX (beat);
    // Clamping to half the int range keeps the cast in range at extreme zoom or scroll.
    const auto limit = (double) std::numeric_limits<int>::max() / 2;
    setTopLeftPosition ((int) std::floor (juce::jlimit (-limit, limit, x)), 0);
}
