/*
 * Draws two custom popup-menu rows and builds the items that carry them. Both fill black when
 * highlighted, draw white text in a 15-high font inside a strip inset 5 pixels on each side, and
 * ask for the text width plus 20 by the font height plus 6.
 */
#include "ui/widgets/MenuItems.h"

#include <cmath>

namespace
{
int itemHeight (const juce::Font& font)
{
    // A 15-high font gives 21; the cast drops any fraction.
    return (int) (font.getHeight() + 6.0f);
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

juce::Rectangle<int> textArea (const juce::Component& item)
{
    // jmax keeps the width at zero for an item narrower than 10 pixels.
    return { 5, 0, juce::jmax (item.getWidth() - 10, 0), juce::jmax (item.getHeight(), 0) };
}
}

//==============================================================================
SubmenuHeaderItem::SubmenuHeaderItem (const juce::String& itemTitle)
    : juce::PopupMenu::CustomComponent (true), title (itemTitle)
{
}

void SubmenuHeaderItem::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colours::black);

    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText (title, textArea (*this), juce::Justification::centredLeft, true);

    // One closed outline, 0.36h wide, 0.6h tall and 2 pixels thick; at h = 21 it spans about 7.6
    // by 12.6 pixels.
    const float h = (float) getHeight();
    const float d = 0.6f * h;
    juce::Path chevron;
    chevron.startNewSubPath (0.0f, 0.0f);
    chevron.lineTo (0.36f * h, 0.3f * h);
    chevron.lineTo (0.0f, d);
    chevron.lineTo (0.0f, d - 2.0f);
    chevron.lineTo (0.36f * h - 2.0f, 0.3f * h);
    chevron.lineTo (0.0f, 2.0f);
    chevron.closeSubPath();
    // Its left edge lands 0.3h + 7 pixels left of the right edge, 4 pixels from the top.
    chevron.applyTransform (juce::AffineTransform::translation ((float) getWidth() - 0.3f * h - 7.0f, 4.0f));
    g.fillPath (chevron);
}

void SubmenuHeaderItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = textWidth (font, title) + 20;
    idealHeight = itemHeight (font);
}

//==============================================================================
MenuItemWithShortCutKey::MenuItemWithShortCutKey (const juce::String& itemText, const juce::String& shortcut)
    : juce::PopupMenu::CustomComponent (true), text (itemText), shortcutText (shortcut)
{
}

void MenuItemWithShortCutKey::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colours::black);

    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText (text, textArea (*this), juce::Justification::centredLeft, true);
    // Both strings share one strip; the ideal width sums them so they sit side by side.
    g.drawText (shortcutText, textArea (*this), juce::Justification::centredRight, true);
}

void MenuItemWithShortCutKey::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = textWidth (font, shortcutText) + textWidth (font, text) + 20;
    idealHeight = itemHeight (font);
}

//==============================================================================
juce::PopupMenu::Item makeSubmenuHeaderItem (const juce::String& title)
{
    juce::PopupMenu::Item item (title);
    item.isEnabled = true;
    // The item's customComponent is reference-counted, so the new component lives while a copy of
    // the item holds it.
    item.customComponent = new SubmenuHeaderItem (title);
    return item;
}

juce::PopupMenu::Item makeMenuItemWithShortcut (const juce::String& text, const juce::String& shortcutText,
                                                std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.itemID = 1;
    item.isEnabled = true;
    item.action = std::move (action);
    item.customComponent = new MenuItemWithShortCutKey (text, shortcutText);
    return item;
}
