#include "ui/TrevantDefaultLaF.h"

#include "core/Globals.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
constexpr float buttonCornerSize = 1.0f;
}

TrevantDefaultLaF::TrevantDefaultLaF()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    using namespace juce;

    setColour (TextButton::buttonColourId, controlColour.withAlpha (0.0f));
    setColour (TextButton::buttonOnColourId, highlightColour);
    setColour (ComboBox::buttonColourId, controlColour);
    setColour (ComboBox::backgroundColourId, controlColour);
    setColour (ComboBox::outlineColourId, transparentColour);
    setColour (PopupMenu::backgroundColourId, controlColour);
    setColour (TextEditor::backgroundColourId, controlColour);
    setColour (TextEditor::outlineColourId, transparentColour);
    setColour (ListBox::backgroundColourId, controlColour);
    setColour (Slider::textBoxOutlineColourId, transparentColour);
    setColour (Slider::trackColourId, highlightColour);
    setColour (Slider::backgroundColourId, highlightColour);
    setColour (Slider::thumbColourId, Colours::white);
    setColour (TreeView::backgroundColourId, controlColour);
    setColour (TreeView::selectedItemBackgroundColourId, highlightColour);
    setColour (ColourSelector::backgroundColourId, defaultBackgroundColour);

    // Written into the scheme after the framework derived its colour identifiers from it: the
    // identifiers keep their dark values (the window background stays 0xff323e44), drawing code
    // that reads the scheme directly sees the program's background.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, defaultBackgroundColour);
    getCurrentColourScheme().setUIColour (ColourScheme::windowBackground, defaultBackgroundColour);

    setColour (AlertWindow::backgroundColourId, defaultBackgroundColour);
}

void TrevantDefaultLaF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    auto colour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                  .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown)
        colour = colour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (0.05f);

    if (button.getToggleState())
        colour = Colour (toggledOnButtonColour);

    g.setColour (colour);

    const bool flatOnLeft = button.isConnectedOnLeft();
    const bool flatOnRight = button.isConnectedOnRight();
    const bool flatOnTop = button.isConnectedOnTop();
    const bool flatOnBottom = button.isConnectedOnBottom();

    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  buttonCornerSize, buttonCornerSize,
                                  ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop),
                                  ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));
        g.fillPath (path);
        g.setColour (button.findColour (ComboBox::outlineColourId));
        g.strokePath (path, PathStrokeType (1.0f));
    }
    else
    {
        g.fillRoundedRectangle (bounds, buttonCornerSize);
        g.setColour (button.findColour (ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds, buttonCornerSize, 1.0f);
    }
}

void TrevantDefaultLaF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    const bool on = button.getToggleState();
    auto background = button.findColour (on ? DrawableButton::backgroundOnColourId : DrawableButton::backgroundColourId);

    if (shouldDrawButtonAsDown)
        background = background.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        background = background.contrasting (0.05f);

    g.fillAll (background);

    if (button.getStyle() != DrawableButton::ImageAboveTextLabel)
        return;

    const int textHeight = jmin (16, roundToInt ((float) button.getHeight() * 0.25f));

    if (textHeight < 1)
        return;

    g.setFont ((float) textHeight);
    g.setColour (button.findColour (on ? DrawableButton::textColourOnId : DrawableButton::textColourId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    g.drawFittedText (button.getButtonText(), 2, button.getHeight() - textHeight - 1, button.getWidth() - 4,
                      textHeight, Justification::centred, 1, 0.0f);
}
