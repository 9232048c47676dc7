/*
 * Sets the Pattern/Song switch's two cell colours and picks the nudge buttons' font size.
 */
#include "editors/bars/TrevantModeBtnLaF.h"

#include "core/Globals.h"

TrevantModeBtnLaF::TrevantModeBtnLaF()
{
    setColour (juce::TextButton::buttonColourId, controlColour.brighter (0.02f));   // 0xff373737
    setColour (juce::TextButton::buttonOnColourId, highlightColour);                 // 0xff525252
}

juce::Font NudgeButtonLaF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button's height, at most 12; a 20 px button gets a 10 px font.
    return juce::Font (juce::jmin (12.0f, 0.5f * (float) buttonHeight));
}
