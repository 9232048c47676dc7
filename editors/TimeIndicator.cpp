#include "editors/TimeIndicator.h"

#include "core/TrevantDocument.h"

TimeIndicator::TimeIndicator (TrevantDocument& doc)
    : document (doc)
{
}

TimeIndicator::~TimeIndicator()
{
    stopTimer();
}

void TimeIndicator::timerCallback()
{
}
