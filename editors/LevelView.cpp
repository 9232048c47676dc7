#include "editors/LevelView.h"

#include "core/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"

LevelView::LevelView (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t,
                      PianoRoll& roll, int laneMode)
    : document (doc), pattern (std::move (p)), track (std::move (t)), pianoRoll (roll), mode (laneMode)
{
}

LevelView::~LevelView()
{
    stopTimer();
}

void LevelView::trackInfoUpdated (int)
{
}

void LevelView::timerCallback()
{
}
