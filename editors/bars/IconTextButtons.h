#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Text buttons of the tool bars that show a small line drawing instead of their text, on the
// look-and-feel's button background, in the button's text colour (half transparent while
// disabled).
class IconTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

protected:
    // Draws the icon in the colour already set on g.
    virtual void paintIcon (juce::Graphics& g) = 0;
};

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
