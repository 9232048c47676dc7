/*
 * Builds the top bar's controls and sizes them by the model's zoom percent, laying out only those
 * whose bits are set in visibleItems. The icon buttons come from path data and send their clicks
 * to the Listener, except the engine switch, which writes straight to the model. The zoom button's
 * menu also writes to the model. getScale reads the zoom back, so both layout and logo drawing
 * follow it. The model and listener are dereferenced without checks, so both must be non-null for
 * as long as the bar exists.
 */
#include "ui/CommonBar.h"

#include "core/Globals.h"
#include "ui/CommonBarIcons.h"
#include "ui/LogoImage.h"
#include "ui/widgets/SVGButton.h"

namespace
{
// These serve both as the menu item IDs and as the percentages, so the ID that comes back is the
// new zoom.
constexpr int zoomChoices[] = { 100, 125, 150, 175, 200 };
// The zoom button is 22 * 2.2 = 48.4 wide, truncated to 48 pixels at 100 %.
constexpr float zoomButtonFactor = 2.2f;
constexpr int minTitleWidth = 50;
// The logo image's proportions: getLogoArea derives the drawn width from the height with this
// 341:50 ratio.
constexpr float logoWidth = 341.0f, logoHeight = 50.0f;
const juce::Colour barColour { 0xff000000 };
const juce::Colour iconColour { 0xffffffff };
const juce::Colour updateColour { 0xffff0000 };

// Up to `wanted` pixels (truncated) from the left or right of what is left.
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, float wanted)
{
    // The jmin keeps the request within the remaining width, so a bar that is already full hands
    // out empty rectangles rather than negative ones.
    return area.removeFromLeft (juce::jmin ((int) wanted, area.getWidth()));
}

juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, float wanted)
{
    return area.removeFromRight (juce::jmin ((int) wanted, area.getWidth()));
}
}

juce::Font CommonBar::UpdateButtonLaF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 80 % of the button height, capped at 16: a 15-pixel button gets 12, and any button 20 pixels
    // or taller gets 16.
    return juce::Font (juce::jmin (0.8f * (float) buttonHeight, 16.0f));
}

CommonBar::CommonBar (CommonBarModel* m, Listener* l, const juce::String& product,
                      const juce::String& versionText, int items)
    : logo (getLogoImage()), model (m), listener (l), productName (product), version (versionText), visibleItems (items)
{
    configButton = makeIconButton ("Config", CommonBarIcons::configuration(), "Configuration");
    configButton->onClick = [this] { listener->configClicked (configButton.get()); };

    undoButton = makeIconButton ("Undo", CommonBarIcons::undo(), "Undo");
    undoButton->onClick = [this] { listener->undoClicked (undoButton.get()); };

    redoButton = makeIconButton ("Redo", CommonBarIcons::redo(), "Redo");
    redoButton->onClick = [this] { listener->redoClicked (redoButton.get()); };

    // Lit while the engine plays out.
    bypassButton = makeIconButton ("BypassTotal", CommonBarIcons::engineSwitch(), "Bypass");
    bypassButton->setClickingTogglesState (true);
    // Lit means the engine is not bypassed. dontSendNotification keeps the initial state from
    // touching the model.
    bypassButton->setToggleState (! model->isBypassed(), juce::dontSendNotification);
    // A click has already flipped the toggle by the time this runs, so the new lit state is
    // inverted into the bypass flag.
    bypassButton->onClick = [this] { model->setBypassed (! bypassButton->getToggleState()); };

    spotHelpButton = makeIconButton ("SpotHelp", CommonBarIcons::spotHelp(), "Spot help");
    spotHelpButton->setClickingTogglesState (true);
    spotHelpButton->setToggleState (false, juce::dontSendNotification);
    // It starts off, and only the new state goes to the listener; the bar keeps no state of its
    // own for it.
    spotHelpButton->onClick = [this] { listener->spotHelpToggled (spotHelpButton->getToggleState()); };

    addAndMakeVisible (zoomButton);
    // The button has no fill in either state, so only its white text shows on the black bar.
    zoomButton.setColour (juce::TextButton::buttonColourId, transparentColour);
    zoomButton.setColour (juce::TextButton::buttonOnColourId, transparentColour);
    zoomButton.setColour (juce::TextButton::textColourOnId, iconColour);
    // The text is set from the model's current zoom before the first paint.
    updateZoomText();
    zoomButton.onClick = [this] { showZoomMenu(); };

    titleLabel.setText (productName + " v" + version, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (titleLabel);

    // Tool bar buttons: a click leaves the keys where they are (the roll and its selection).
    zoomButton.setMouseClickGrabsKeyboardFocus (false);
    updateButton.setMouseClickGrabsKeyboardFocus (false);

    // The bar owns this look and feel, so the destructor must detach it before updateButtonLaF is
    // destroyed.
    updateButton.setLookAndFeel (&updateButtonLaF);
    updateButton.setColour (juce::TextButton::buttonColourId, updateColour);
    // LookAndFeel_V4 draws a text button's outline in this combo box colour, so a transparent one
    // removes the border.
    updateButton.setColour (juce::ComboBox::outlineColourId, transparentColour);
    addAndMakeVisible (updateButton);
}

CommonBar::~CommonBar()
{
    updateButton.setLookAndFeel (nullptr);
}

// The button is added as a visible child here, while the returned unique_ptr keeps ownership in
// the bar's members.
std::unique_ptr<CommonBar::IconButton> CommonBar::makeIconButton (const juce::String& name, const juce::MemoryBlock& icon,
                                                                  const juce::String& tooltip)
{
    auto button = std::make_unique<SVGButton> (name, icon.getData(), (int) icon.getSize(),
                                               transparentColour, transparentColour, iconColour);
    // White on the black bar, lit or not: the lit state shows in the icon's colour only.
    button->setColour (juce::DrawableButton::backgroundColourId, transparentColour);
    button->setColour (juce::DrawableButton::backgroundOnColourId, transparentColour);
    addAndMakeVisible (*button);
    button->setTooltip (tooltip);
    return button;
}

void CommonBar::refreshBypassButton()
{
    // This only mirrors the model; with dontSendNotification, nothing is written back.
    bypassButton->setToggleState (! model->isBypassed(), juce::dontSendNotification);
}

float CommonBar::getScale() const
{
    // For example, 150 % gives a scale of 1.5.
    return (float) model->getZoomPercent() / 100.0f;
}

void CommonBar::resized()
{
    // Each control takes its scaled size, or what is left; later ones get nothing on a
    // narrow bar.
    const float s = getScale();
    // For example, visibleItems 2 | 16 = 18 lays out only the engine switch and undo/redo; hidden
    // controls get empty bounds.
    const auto has = [this] (int item) { return (visibleItems & item) != 0; };
    // At 100 % on a 600-pixel bar showing everything, the steps below leave 578, 445, 423, 379,
    // 357 and 309 pixels. The update button then takes 100, and the title gets the last 209.
    auto free = getLocalBounds();

    bypassButton->setBounds (has (bypassItem) ? takeLeft (free, buttonSize * s) : juce::Rectangle<int>());
    // The gap is reserved whether or not the logo has room. The logo is painted into it, just
    // right of the engine switch.
    takeLeft (free, logoGap * s);
    configButton->setBounds (has (configItem) ? takeRight (free, buttonSize * s) : juce::Rectangle<int>());
    undoButton->setBounds (has (undoRedoItem) ? takeLeft (free, buttonSize * s) : juce::Rectangle<int>());
    redoButton->setBounds (has (undoRedoItem) ? takeLeft (free, buttonSize * s) : juce::Rectangle<int>());
    spotHelpButton->setBounds (has (spotHelpItem) ? takeRight (free, buttonSize * s) : juce::Rectangle<int>());
    zoomButton.setBounds (has (zoomItem) ? takeRight (free, buttonSize * zoomButtonFactor * s) : juce::Rectangle<int>());

    // The update button appears only once it has text and more than 100 pixels are still free.
    if (updateButton.getButtonText().isNotEmpty() && free.getWidth() > updateButtonWidth)
    {
        const auto column = takeRight (free, updateButtonWidth * s);
        // The button is inset 2 pixels top and bottom. jmax keeps the height at zero on bars
        // shorter than 4 pixels.
        updateButton.setBounds (column.getX(), 2, column.getWidth(), juce::jmax (getHeight() - 4, 0));
    }
    else
    {
        updateButton.setBounds ({});
    }

    // The title takes whatever is left, or is hidden by empty bounds when 50 pixels or less
    // remain.
    titleLabel.setBounds (free.getWidth() > minTitleWidth ? free : juce::Rectangle<int>());
}

juce::Rectangle<float> CommonBar::getLogoArea() const
{
    const float s = getScale();
    const float height = (float) getHeight() - 6.0f * s;
    const float x = 3.0f * s + ((visibleItems & bypassItem) != 0 ? (float) buttonSize * s : 0.0f);
    // At height 25 and 100 %, the logo is 19 high and 341 * 19 / 50 ≈ 129.6 wide, starting at x =
    // 25.
    return { x, 3.0f * s, logoWidth * height / logoHeight, height };
}

void CommonBar::paint (juce::Graphics& g)
{
    g.fillAll (barColour);
    // stretchToFit is used because the area already has the logo's proportions.
    g.drawImage (logo, getLogoArea(), juce::RectanglePlacement::stretchToFit);
}

void CommonBar::updateZoomText()
{
    zoomButton.setButtonText (juce::String (model->getZoomPercent()) + "%");
}

void CommonBar::showZoomMenu()
{
    juce::PopupMenu menu;
    for (int percent : zoomChoices)
        menu.addItem (percent, juce::String (percent) + "%");

    // The menu answers asynchronously, and the bar may be deleted before then; the SafePointer is
    // then null.
    juce::Component::SafePointer<CommonBar> bar (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&zoomButton), [bar] (int chosen)
    {
        // Zero means the menu was dismissed without a pick.
        if (bar == nullptr || chosen <= 0)
            return;

        // getScale reads the new percent the next time the bar is laid out or painted.
        bar->model->setZoomPercent (chosen);
        bar->updateZoomText();
    });
}
