#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A popup-menu entry that opens a sub-menu: its title and a chevron pointing right.
class SubmenuHeaderItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit SubmenuHeaderItem (const juce::String& title);

    juce::String title;
    juce::Font font { 15.0f };

    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;
};

// A popup-menu item showing its keyboard shortcut right-aligned on its line.
class MenuItemWithShortCutKey : public juce::PopupMenu::CustomComponent
{
public:
    MenuItemWithShortCutKey (const juce::String& text, const juce::String& shortcutText);

    juce::String text;
    juce::String shortcutText;
    juce::Font font { 15.0f };

    void paint (juce::Graphics&) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;
};

// An enabled item drawn by a SubmenuHeaderItem; the caller attaches the sub-menu (item.subMenu).
juce::PopupMenu::Item makeSubmenuHeaderItem (const juce::String& title);

// An enabled item drawn by a MenuItemWithShortCutKey that runs the action when chosen. Its item
// identifier is 1 (a menu item needs one other than 0 to be chosen); set another when the menu's
// result is read by identifier.
juce::PopupMenu::Item makeMenuItemWithShortcut (const juce::String& text, const juce::String& shortcutText,
                                                std::function<void()> action);
