/*
 * Draws the program's controls. The constructor sets the colours that drawing later reads back
 * through findColour, so each draw method follows those values unless a component overrides them.
 * drawButtonBackground fills and outlines text buttons, and drawDrawableButton paints image-button
 * backgrounds plus the label under the image. createAlertWindow passes each dialog to DialogOwner
 * together with the component it was asked over. drawFileBrowserRow lays out one file-chooser row.
 */
#include "ui/TrevantDefaultLaF.h"

#include "core/Globals.h"
#include "core/platform/DialogOwner.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Corner radius in pixels for text-button fills and outlines; at 1 pixel the corners look almost
// square.
constexpr float buttonCornerSize = 1.0f;
}

TrevantDefaultLaF::TrevantDefaultLaF()
    : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
{
    using namespace juce;

    // Text buttons get a fully transparent fill unless their owner sets buttonColourId.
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

    // The file chooser's list: a selection that shows, under the list's own text colour.
    setColour (DirectoryContentsDisplayComponent::highlightColourId, selectedRowColour);
    // Read once, at construction, from the list text colour then in force; a later change to
    // ListBox::textColourId does not carry over here.
    setColour (DirectoryContentsDisplayComponent::highlightedTextColourId, findColour (ListBox::textColourId));
}

void TrevantDefaultLaF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace juce;

    // Inset by half a pixel so the 1-pixel outline, stroked centred on these bounds, lies on whole
    // pixels inside the button.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    // Keyboard focus raises saturation by 1.3 and no focus lowers it to 0.9; disabling halves the
    // alpha. Example: an enabled, unfocused colour of saturation 0.5 becomes 0.45.
    auto colour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                  .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // A press wins over hover; contrasting shifts the colour toward black or white, depending on
    // its brightness.
    if (shouldDrawButtonAsDown)
        colour = colour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (0.05f);

    // Applied last, so a toggled-on button drops the focus, disabled and press changes above and
    // shows the fixed grey.
    if (button.getToggleState())
        colour = Colour (toggledOnButtonColour);

    g.setColour (colour);

    const bool flatOnLeft = button.isConnectedOnLeft();
    const bool flatOnRight = button.isConnectedOnRight();
    const bool flatOnTop = button.isConnectedOnTop();
    const bool flatOnBottom = button.isConnectedOnBottom();

    // A corner stays round only when neither of its two edges is connected. Example: a button
    // connected on the left gets square top-left and bottom-left corners and round right corners.
    if (flatOnLeft || flatOnRight || flatOnTop || flatOnBottom)
    {
        Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  buttonCornerSize, buttonCornerSize,
                                  ! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop),
                                  ! (flatOnLeft || flatOnBottom), ! (flatOnRight || flatOnBottom));
        g.fillPath (path);
        // The outline uses the combo-box outline colour, transparent per the constructor unless
        // the button or a parent overrides it.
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

    // Only this style gets a label drawn here; the other styles show just the background.
    if (button.getStyle() != DrawableButton::ImageAboveTextLabel)
        return;

    // The label is a quarter of the button's height, at most 16. Example: a 40-pixel button gives
    // 10, while a 1-pixel button gives 0 and no label.
    const int textHeight = jmin (16, roundToInt ((float) button.getHeight() * 0.25f));

    if (textHeight < 1)
        return;

    g.setFont ((float) textHeight);
    g.setColour (button.findColour (on ? DrawableButton::textColourOnId : DrawableButton::textColourId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    // Drawn on one line in the bottom strip, 2 pixels in from each side and 1 pixel above the
    // bottom edge.
    g.drawFittedText (button.getButtonText(), 2, button.getHeight() - textHeight - 1, button.getWidth() - 4,
                      textHeight, Justification::centred, 1, 0.0f);
}

juce::AlertWindow* TrevantDefaultLaF::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons,
                                                      associatedComponent);
    DialogOwner::attach (*window, associatedComponent);
    return window;
}

void TrevantDefaultLaF::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                            const juce::String& filename, juce::Image* icon,
                                            const juce::String& fileSizeDescription,
                                            const juce::String& fileTimeDescription, bool isDirectory,
                                            bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    using namespace juce;

    // When the display is not a Component, colours come from this look-and-feel instead of the
    // list, so the list's own colour overrides are not seen.
    auto* list = dynamic_cast<Component*> (&dcc);
    const auto colour = [this, list] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colour (DirectoryContentsDisplayComponent::highlightColourId));

    // Fixed 32-pixel icon column; the icon sits inside a 2-pixel margin and is only ever shrunk,
    // never enlarged.
    const int x = 32;

    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, x - 4, height - 4, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, false);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin (g, Rectangle<float> (2.0f, 2.0f, (float) x - 4.0f, (float) height - 4.0f),
                       RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);

    // Size and date in the text's colour a little toward the list's background: set apart from
    // the name, still well readable (the framework's dark grey was barely so on the dark list).
    const auto text = colour (isItemSelected ? DirectoryContentsDisplayComponent::highlightedTextColourId
                                             : DirectoryContentsDisplayComponent::textColourId);
    // Unselected rows draw size and date 30% of the way toward the list background; selected rows
    // keep the highlighted text colour for both.
    const auto details = isItemSelected ? text : text.interpolatedWith (colour (ListBox::backgroundColourId), 0.3f);

    g.setColour (text);
    g.setFont ((float) height * 0.7f);

    // Only files in rows wider than 450 get size and date columns. Example: width 600 gives the
    // name 32 to 420, the size 420 to 472 and the date 480 to 592, each column ending 8 pixels
    // short of the next.
    if (width > 450 && ! isDirectory)
    {
        const auto sizeX = roundToInt ((float) width * 0.7f);
        const auto dateX = roundToInt ((float) width * 0.8f);

        g.drawFittedText (filename, x, 0, sizeX - x, height, Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (details);
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, Justification::centredRight, 1);
    }
    else
    {
        // Folders and narrow rows give the whole width after the icon column to the name.
        g.drawFittedText (filename, x, 0, width - x, height, Justification::centredLeft, 1);
    }
}
