#include "editors/bars/TrevantModeBtnLaF.h"

#include "core/Globals.h"

TrevantModeBtnLaF::TrevantModeBtnLaF()
{
    setColour (juce::TextButton::buttonColourId, controlColour.brighter (0.02f));   // 0xff373737
    setColour (juce::TextButton::buttonOnColourId, highlightColour);                 // 0xff525252
}
