/*
 * Builds an icon button from a path in the framework's stream format, made into two drawables: the
 * normal fill and a toggled-on fill in a fixed colour. paintButton draws an optional background,
 * then the framework's fitted icon, then an optional border, and calls onPaintOver last. Mouse
 * enter and exit reach reportMouseEnterExit after the framework's own handling. A click hands its
 * modifier keys to onClickWithModifiers.
 */
#include "ui/widgets/SVGButton.h"

SVGButton::SVGButton (const juce::String& name, const void* pathData, int pathDataSize, juce::Colour background,
                      juce::Colour border, juce::Colour icon)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted),
      backgroundColour (background),
      borderColour (border),
      iconColour (icon)
{
    juce::Path path;
    // A null or empty buffer leaves the path empty, so the button shows only its background and
    // border.
    if (pathData != nullptr && pathDataSize > 0)
        path.loadPathFromData (pathData, (size_t) pathDataSize);

    // setImages copies the drawables, so these locals may end with the constructor.
    juce::DrawablePath normal;
    normal.setPath (path);
    normal.setFill (iconColour);

    juce::DrawablePath toggledOn;
    toggledOn.setPath (path);
    toggledOn.setFill (juce::Colour (toggledOnIconColour));

    // Hovering and pressing show the same image; the background marks them.
    setImages (&normal, nullptr, nullptr, nullptr, &toggledOn);
    setEdgeIndent (4);
    setMouseClickGrabsKeyboardFocus (false);
}

void SVGButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseEnter (e);
    // The base call runs first, so the button's hover state is set before the enter is reported.
    reportMouseEnterExit (true);
}

void SVGButton::mouseExit (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseExit (e);
    reportMouseEnterExit (false);
}

void SVGButton::clicked (const juce::ModifierKeys& modifiers)
{
    juce::DrawableButton::clicked (modifiers);

    if (onClickWithModifiers)
        onClickWithModifiers (modifiers);
}

void SVGButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (backgroundColour.getARGB() != 0)
    {
        g.setColour (backgroundColour);
        g.fillRect (getLocalBounds());
    }

    // The framework draws the current drawable over the background, fitted inside the bounds less
    // the edge indent.
    juce::DrawableButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (borderColour.getARGB() != 0)
    {
        g.setColour (borderColour);
        g.drawRect (getLocalBounds(), 1);
    }

    if (onPaintOver)
        onPaintOver (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
