#pragma once

#include "ui/TrevantDefaultLaF.h"

// The Pattern/Song switch's look: the program's own, with a slightly lighter cell and the
// highlight grey for the lit one.
class TrevantModeBtnLaF : public TrevantDefaultLaF
{
public:
    TrevantModeBtnLaF();
};

// The nudge buttons' look: a smaller font, so that "<<<" and ">>>" fit their 38 px.
class NudgeButtonLaF : public TrevantDefaultLaF
{
public:
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
};
