#pragma once

#include "ui/widgets/TextButtons.h"

// The tool bars' text buttons that show a line drawing instead of their text.

// The upper bar's new-file button: a page with a folded corner.
class NewButton : public IconTextButton
{
public:
    NewButton();

protected:
    void paintIcon (juce::Graphics& g) override;
};

// The pattern bar's duplicate button: two overlapping rounded rectangles.
class DuplicateButton : public IconTextButton
{
public:
    DuplicateButton();

protected:
    void paintIcon (juce::Graphics& g) override;
};

// The pattern bar's separate-by-selection button: one point branching into two rectangles.
class SeparateButton : public IconTextButton
{
public:
    SeparateButton();

protected:
    void paintIcon (juce::Graphics& g) override;
};
