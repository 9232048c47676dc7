#include "editors/PianoRoll.h"

#include "core/Pattern.h"
#include "core/TrevantDocument.h"

PianoRoll::PianoRoll (TrevantDocument& doc, std::shared_ptr<Pattern> p, std::shared_ptr<Track> t)
    : document (doc), pattern (std::move (p)), track (std::move (t))
{
}

PianoRoll::~PianoRoll()
{
    stopTimer();
}

void PianoRoll::trackInfoUpdated (int)
{
}

void PianoRoll::timerCallback()
{
}
