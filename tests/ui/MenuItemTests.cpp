/*
 * Checks the menu-item components and their makers: the size each reports, the PopupMenu::Item the
 * makers fill in around them, and, in a real popup on the desktop, that the shortcut item draws
 * its two texts at opposite ends and runs its action once when clicked. The last test needs a
 * TestWindow holding the keyboard focus before the menu opens. It finds the menu's components by
 * walking every desktop component, since the popup lives in its own top-level window.
 */
#include "support/TestWindow.h"
#include "ui/TrevantDefaultLaF.h"
#include "ui/widgets/MenuItems.h"

#include <gtest/gtest.h>

TEST (MenuItems, IdealSizes)
{
    // Both sizes come from a 15-point font: the width adds the ceiled widths of the text and of
    // the shortcut plus 20 pixels, and the height is 21 whatever the text.
    MenuItemWithShortCutKey item ("Delete", "backspace");
    int width = 0, height = 0;
    item.getIdealSize (width, height);
    EXPECT_EQ (height, 21);
    const juce::Font font (15.0f);
    EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("Delete"))
                          + (int) std::ceil (font.getStringWidthFloat ("backspace")) + 20);

    // A header has only its title, so its width is that title's width plus the same 20 pixels, and
    // its height is again 21.
    SubmenuHeaderItem header ("Velocity");
    header.getIdealSize (width, height);
    EXPECT_EQ (height, 21);
    EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("Velocity")) + 20);
}

TEST (MenuItems, Makers)
{
    int runs = 0;
    auto item = makeMenuItemWithShortcut ("Delete", "backspace", [&] { ++runs; });
    EXPECT_EQ (item.text, "Delete");
    EXPECT_TRUE (item.isEnabled);
    // The ID must be nonzero because PopupMenu reports 0 for a menu dismissed without a choice, so
    // an item with ID 0 could not be told apart from a dismissal.
    EXPECT_NE (item.itemID, 0);
    ASSERT_NE (item.action, nullptr);
    auto* custom = dynamic_cast<MenuItemWithShortCutKey*> (item.customComponent.get());
    ASSERT_NE (custom, nullptr);
    EXPECT_EQ (custom->text, "Delete");
    EXPECT_EQ (custom->shortcutText, "backspace");
    // Triggered automatically means the popup itself fires the item when its custom component is
    // clicked, which is what lets the action run in the real menu below.
    EXPECT_TRUE (custom->isTriggeredAutomatically());

    auto header = makeSubmenuHeaderItem ("Velocity");
    EXPECT_EQ (header.text, "Velocity");
    EXPECT_TRUE (header.isEnabled);
    auto* headerComponent = dynamic_cast<SubmenuHeaderItem*> (header.customComponent.get());
    ASSERT_NE (headerComponent, nullptr);
    EXPECT_EQ (headerComponent->title, "Velocity");
}

TEST (MenuItems, ChosenFromARealMenuTheActionRunsOnce)
{
    TrevantDefaultLaF laf;
    // Set as default so the popup and its custom items paint with it; it is reset to nullptr at
    // the end, before laf goes out of scope.
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);

    // the program's window has the focus, as when a view opens its menu
    juce::Component view;
    view.setSize (100, 100);
    view.setWantsKeyboardFocus (true);
    TestWindow window (view);

    int deletes = 0, others = 0, result = -1;
    juce::PopupMenu subMenu;
    subMenu.addItem (7, "Inside");
    juce::PopupMenu menu;
    menu.addItem (makeMenuItemWithShortcut ("Repeat notes", "ctrl + D", [&] { ++others; }));
    menu.addItem (makeMenuItemWithShortcut ("Delete", "backspace", [&] { ++deletes; }));
    auto header = makeSubmenuHeaderItem ("More");
    // The header becomes a submenu entry by owning a copy of subMenu; its item 7 is never chosen
    // here.
    header.subMenu = std::make_unique<juce::PopupMenu> (subMenu);
    menu.addItem (std::move (header));

    // The menu closes when another test program takes the focus from this one: open it again.
    for (int attempt = 0; attempt < 3 && deletes == 0; ++attempt)
    {
        // Focus is taken again on each attempt, because the popup only stays open while this
        // program holds it.
        ASSERT_TRUE (window.focus (view));
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 200, 1, 1 }),
                            [&] (int chosen) { result = chosen; });

        // A SafePointer because the popup owns the item and deletes it when it closes; the pointer
        // then turns null instead of dangling.
        juce::Component::SafePointer<MenuItemWithShortCutKey> deleteItem;
        ASSERT_TRUE (TestWindow::pumpUntil ([&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                std::function<void (juce::Component&)> search = [&] (juce::Component& c)
                {
                    if (auto* item = dynamic_cast<MenuItemWithShortCutKey*> (&c))
                        if (item->text == "Delete" && item->isShowing())
                            deleteItem = item;
                    for (auto* child : c.getChildren())
                        search (*child);
                };
                // Each desktop component is searched recursively, and only a showing item whose
                // text is Delete is kept.
                search (*desktop.getComponent (i));
            }
            return deleteItem != nullptr;
        }));

        // Inside the real menu each row takes the height that getIdealSize reported.
        EXPECT_EQ (deleteItem->getHeight(), 21);
        auto* headerItem = TestWindow::findOnDesktop<SubmenuHeaderItem>();
        ASSERT_NE (headerItem, nullptr);
        EXPECT_EQ (headerItem->getHeight(), 21);

        // the shortcut is drawn at the right end of the item's line, the text at its left
        const auto image = TestWindow::snapshot (*deleteItem);
        // Scans a range of columns of the snapshot for any pixel brighter than 0.8, taken as drawn
        // text.
        const auto hasWhiteIn = [&] (int fromX, int toX)
        {
            for (int x = fromX; x < toX; ++x)
                for (int y = 0; y < image.getHeight(); ++y)
                    if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                        return true;
            return false;
        };
        // Text appears within the first 15 pixels, the shortcut within 5 to 15 pixels of the right
        // edge, and the last 4 pixels stay blank as a margin.
        EXPECT_TRUE (hasWhiteIn (5, 15));
        EXPECT_TRUE (hasWhiteIn (image.getWidth() - 15, image.getWidth() - 5));
        EXPECT_FALSE (hasWhiteIn (image.getWidth() - 4, image.getWidth()));

        // The wait only happens if the click landed; pumpUntil then keeps processing messages
        // until the action has run.
        if (TestWindow::clickComponent (*deleteItem))
            TestWindow::pumpUntil ([&] { return deletes > 0; });
        // Any menu still open is closed and messages are pumped, so the next attempt, or the
        // checks below, start with no popup.
        juce::PopupMenu::dismissAllActiveMenus();
        TestWindow::pump (50);
    }

    // Across all attempts the Delete action ran once and the other item's action never ran; a
    // nonzero result means the menu reported a choice, not a dismissal.
    EXPECT_EQ (deletes, 1);
    EXPECT_EQ (others, 0);
    EXPECT_NE (result, 0);

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
