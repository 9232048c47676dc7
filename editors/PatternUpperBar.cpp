#include "editors/PatternUpperBar.h"

#include "core/TrevantDocument.h"

PatternUpperBar::PatternUpperBar (TrevantDocument& doc)
    : document (doc)
{
}

PatternUpperBar::~PatternUpperBar() = default;

void PatternUpperBar::resized()
{
}
