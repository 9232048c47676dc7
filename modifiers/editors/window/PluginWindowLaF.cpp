/*
 * Lays out and paints a document window's title bar. Buttons are squares one title-bar height
 * wide, packed from the chosen edge. The title, with an optional icon, is fitted into the title
 * space minus one height.
 */
#include "modifiers/editors/window/PluginWindowLaF.h"

#include <cmath>

void PluginWindowLaF::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                     juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                     juce::Button* closeButton, bool onLeft)
{
    // On the right the first slot starts one height before the bar's end and each next slot moves
    // left; with x 0, w 300 and h 20, close goes at 280, maximise at 260 and minimise at 240.
    int slot = onLeft ? x : x + w - h;
    const int advance = onLeft ? h : -h;

    // Close first, then from the outside in: maximise and minimise on the right, minimise and
    // maximise on the left.
    juce::Button* order[] = { closeButton, onLeft ? minimiseButton : maximiseButton,
                              onLeft ? maximiseButton : minimiseButton };

    for (auto* button : order)
    {
        // A missing button leaves no gap, because the slot is kept for the next button.
        if (button == nullptr)
            continue;

        button->setBounds (slot, y, h, h);
        slot += advance;
    }
}

void PluginWindowLaF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                  int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                  bool drawTitleTextOnLeft)
{
    using namespace juce;

    // A bar with zero width or height draws nothing.
    if (w * h == 0)
        return;

    g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::widgetBackground));
    g.fillAll();

    const Font font ((float) h * 0.65f, Font::plain);
    g.setFont (font);

    // One title-bar height stays free for the pin.
    const int space = titleSpaceW - h;
    int textWidth = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconWidth = 0, iconHeight = 0;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconHeight = (int) font.getHeight();
        // The icon is scaled to the font height keeping its aspect, plus a 4 px gap; with h 20 the
        // font is 13 high, so a 32 x 16 icon takes 26 + 4 = 30.
        iconWidth = icon->getWidth() * iconHeight / icon->getHeight() + 4;
    }

    // Icon and text together are capped at the free space. A centred title that would run into the
    // pin's slot is pushed left so it ends at that slot's edge.
    textWidth = jmin (textWidth + iconWidth, space);
    int x = drawTitleTextOnLeft ? titleSpaceX : jmax (titleSpaceX, (w - textWidth) / 2);

    if (x + textWidth > titleSpaceX + space)
        x = titleSpaceX + space - textWidth;

    if (icon != nullptr && iconWidth > 0)
    {
        // An inactive window's icon is dimmed to 60 %.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, x, (h - iconHeight) / 2, iconWidth, iconHeight, RectanglePlacement::centred, false);
        x += iconWidth;
        textWidth -= iconWidth;
    }

    if (window.isColourSpecified (DocumentWindow::textColourId) || isColourSpecified (DocumentWindow::textColourId))
        g.setColour (window.findColour (DocumentWindow::textColourId));
    else
        g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::defaultText));

    // The icon's width is taken off, so a title squeezed to nothing is skipped; otherwise drawText
    // ends an overlong title in an ellipsis.
    if (textWidth > 0)
        g.drawText (window.getName(), x, 0, textWidth, h, Justification::centredLeft, true);
}
