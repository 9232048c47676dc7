/*
 * Holds small button widgets. One is a text button that calls back separately on press and on
 * release. Another is an icon button base that paints the look-and-feel background and then lets a
 * subclass fill a shape in the text colour, with a downward triangle as one such subclass. The
 * last component pairs a text button with that triangle as a menu arrow.
 * IconTextButton::paintButton sets the colour before calling paintIcon, so subclasses only fill
 * paths.
 */
#include "ui/widgets/TextButtons.h"

#include <cmath>

TextButtonWithMouseState::TextButtonWithMouseState (const juce::String& name, const juce::String& tooltip)
    : juce::TextButton (name, tooltip)
{
    // The click happens on press, so onClick runs inside the base mouseDown, before onMouseDown.
    setTriggeredOnMouseDown (true);
}

void TextButtonWithMouseState::mouseDown (const juce::MouseEvent& e)
{
    // The base mouseDown runs the click, and its handlers may delete this button; the safe pointer
    // is then null and onMouseDown is skipped.
    const juce::Component::SafePointer<TextButtonWithMouseState> alive (this);
    juce::TextButton::mouseDown (e);

    if (alive != nullptr && onMouseDown)
        onMouseDown();
}

void TextButtonWithMouseState::mouseUp (const juce::MouseEvent& e)
{
    // The same guard applies, because the base release handling can also run code that deletes
    // this button.
    const juce::Component::SafePointer<TextButtonWithMouseState> alive (this);
    juce::TextButton::mouseUp (e);

    if (alive != nullptr && onMouseUp)
        onMouseUp();
}

//==============================================================================
void IconTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = getToggleState();
    // A toggled-on button takes the on colour ids for both its background and its icon.
    getLookAndFeel().drawButtonBackground (g, *this,
                                           findColour (on ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    paintIcon (g);
}

//==============================================================================
DownTriButton::DownTriButton (const juce::String& name) : IconTextButton (name)
{
}

void DownTriButton::paintIcon (juce::Graphics& g)
{
    // r is the distance from the centre to each corner, 20% of the shorter side: a 20x30 button
    // gets r = 4, centred at (10, 15).
    const float r = 0.2f * (float) juce::jmin (getWidth(), getHeight());
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    const float sin60 = std::sin (juce::MathConstants<float>::pi / 3.0f);
    const float cos60 = 0.5f;

    juce::Path triangle;
    // The top corners sit r * sin60 left and right of centre at cy - r / 2, and the tip r below
    // centre, making an equilateral triangle that points down; with r = 4 the corners are about
    // (6.54, 13), (13.46, 13) and (10, 19).
    triangle.addTriangle (cx - r * sin60, cy - r * cos60, cx + r * sin60, cy - r * cos60, cx, cy + r);
    g.fillPath (triangle);
}

//==============================================================================
TextButtonWithMenu::TextButtonWithMenu (const juce::String& name, const juce::String& tooltip)
    : mainButton (name, tooltip)
{
    addAndMakeVisible (mainButton);
    addAndMakeVisible (menuButton);
}

void TextButtonWithMenu::resized()
{
    // The arrow keeps a fixed 14 pixels at the right edge and the main button takes the rest; a
    // 100-wide component gives the main button 86 pixels.
    mainButton.setBounds (0, 0, getWidth() - arrowWidth, getHeight());
    menuButton.setBounds (getWidth() - arrowWidth, 0, arrowWidth, getHeight());
}
