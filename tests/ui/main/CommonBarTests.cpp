/*
 * Tests for the top bar, with a fake model that records engine-switch writes and a fake listener
 * that records clicks. A table of widths, zoom levels and item sets pins every control's bounds,
 * then further tests check texts and tooltips, that clicks reach the listener or the model, the
 * painted pixels around the logo, and how the bar behaves inside the main component together with
 * a real document.
 */
#include "core/TrevantDocument.h"
#include "support/TestWindow.h"
#include "ui/CommonBar.h"
#include "ui/TrevantMainComponent.h"
#include "ui/widgets/SVGButton.h"

#include <gtest/gtest.h>

using juce::Rectangle;

namespace
{
// Holds bypass and zoom in plain fields; setCalls records each value the bar writes, in order.
struct FakeModel : CommonBarModel
{
    bool isBypassed() override { return bypassed; }
    void setBypassed (bool b) override { bypassed = b; setCalls.push_back (b); }
    int getZoomPercent() override { return zoom; }
    void setZoomPercent (int percent) override { zoom = percent; }

    bool bypassed = false;
    int zoom = 100;
    std::vector<bool> setCalls;
};

// Records each button click with the component that sent it, and each spot help toggle with its
// new state.
struct FakeListener : CommonBar::Listener
{
    void configClicked (juce::Component* source) override { clicks.push_back ({ "config", source }); }
    void undoClicked (juce::Component* source) override { clicks.push_back ({ "undo", source }); }
    void redoClicked (juce::Component* source) override { clicks.push_back ({ "redo", source }); }
    void spotHelpToggled (bool on) override { spotHelp.push_back (on); }

    std::vector<std::pair<juce::String, juce::Component*>> clicks;
    std::vector<bool> spotHelp;
};

// Bit flags; the constructor's last argument picks which controls the bar shows.
constexpr int mainItems = CommonBar::bypassItem | CommonBar::configItem | CommonBar::undoRedoItem;
constexpr int allItems = mainItems | CommonBar::spotHelpItem | CommonBar::zoomItem;

struct BarLayout
{
    Rectangle<int> bypass, config, undo, redo, spotHelp, zoom, update, title;
};

// The update button is read through its public member, since it has no getter.
BarLayout layoutOf (CommonBar& bar)
{
    return { bar.getBypassButton().getBounds(), bar.getConfigButton().getBounds(), bar.getUndoButton().getBounds(),
             bar.getRedoButton().getBounds(), bar.getSpotHelpButton().getBounds(), bar.getZoomButton().getBounds(),
             bar.updateButton.getBounds(), bar.getTitleLabel().getBounds() };
}

struct BarCase
{
    const char* name;
    int width, zoom, items;
    bool updateText;
    BarLayout expected;
};
}

TEST (CommonBar, LayoutTable)
{
    // At 100 % the icons are 22 px: bypass at 0, config flush right (880 - 22 = 858), undo and
    // redo after the logo at 155 and 177, and the title takes 199 to 858, 659 px. An update button
    // with text takes 100 px to the left of config, at 758, with a 2 px inset top and bottom. In
    // the 150 % row, config 847, spot help 814 (847 - 33), zoom 742 (814 - 72) and update 592 (742
    // - 150) leave the title 298 to 592. Rows with a title under 50 px, such as 199 to 228 at 250
    // px wide, have no title.
    const BarCase cases[] = {
        { "main set at 880", 880, 100, mainItems, false,
          { { 0, 0, 22, 24 }, { 858, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 22, 24 }, {}, {}, {}, { 199, 0, 659, 24 } } },
        { "update button at 880", 880, 100, mainItems, true,
          { { 0, 0, 22, 24 }, { 858, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 22, 24 }, {}, {}, { 758, 2, 100, 20 },
            { 199, 0, 559, 24 } } },
        // Later controls get what is left; the title goes at 50 px or less.
        { "main set at 200", 200, 100, mainItems, true,
          { { 0, 0, 22, 24 }, { 178, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 1, 24 }, {}, {}, {}, {} } },
        { "main set at 150", 150, 100, mainItems, false,
          { { 0, 0, 22, 24 }, { 150, 0, 0, 24 }, { 150, 0, 0, 24 }, { 150, 0, 0, 24 }, {}, {}, {}, {} } },
        // 100 px or less left after the icons: no update button even with a text.
        { "no room for the update button", 300, 100, mainItems, true,
          { { 0, 0, 22, 24 }, { 278, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 22, 24 }, {}, {}, {}, { 199, 0, 79, 24 } } },
        { "title needs more than 50 px", 250, 100, mainItems, false,
          { { 0, 0, 22, 24 }, { 228, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 22, 24 }, {}, {}, {}, {} } },
        // At 150 %: icons 33 px, logo gap 199 px, zoom button 72 px.
        { "every item at 150 %", 880, 150, allItems, true,
          { { 0, 0, 33, 24 }, { 847, 0, 33, 24 }, { 232, 0, 33, 24 }, { 265, 0, 33, 24 }, { 814, 0, 33, 24 },
            { 742, 0, 72, 24 }, { 592, 2, 150, 20 }, { 298, 0, 294, 24 } } },
        { "every item at 100 %", 880, 100, allItems, false,
          { { 0, 0, 22, 24 }, { 858, 0, 22, 24 }, { 155, 0, 22, 24 }, { 177, 0, 22, 24 }, { 836, 0, 22, 24 },
            { 788, 0, 48, 24 }, {}, { 199, 0, 589, 24 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeModel model;
        model.zoom = c.zoom;
        FakeListener listener;
        // A new bar for each case, since the item set is fixed at construction.
        CommonBar bar (&model, &listener, "Tolvane", "1.6.1", c.items);
        if (c.updateText)
            bar.updateButton.setButtonText ("Update available");
        // Setting the size runs the layout that the bounds are read from.
        bar.setSize (c.width, 24);

        const auto actual = layoutOf (bar);
        EXPECT_EQ (actual.bypass, c.expected.bypass);
        EXPECT_EQ (actual.config, c.expected.config);
        EXPECT_EQ (actual.undo, c.expected.undo);
        EXPECT_EQ (actual.redo, c.expected.redo);
        EXPECT_EQ (actual.spotHelp, c.expected.spotHelp);
        EXPECT_EQ (actual.zoom, c.expected.zoom);
        EXPECT_EQ (actual.update, c.expected.update);
        EXPECT_EQ (actual.title, c.expected.title);
    }
}

TEST (CommonBar, ShowsProductAndVersionAndTheModelsZoom)
{
    FakeModel model;
    model.zoom = 150;
    FakeListener listener;
    // The title joins product and version as "name vversion", and the zoom button shows the
    // model's percent.
    CommonBar bar (&model, &listener, "Tolvane", "1.6.1", allItems);

    EXPECT_EQ (bar.getTitleLabel().getText(), "Tolvane v1.6.1");
    EXPECT_EQ (bar.getTitleLabel().getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (bar.getZoomButton().getButtonText(), "150%");
    EXPECT_EQ (bar.getConfigButton().getName(), "Config");
    EXPECT_EQ (bar.getConfigButton().getTooltip(), "Configuration");
    EXPECT_EQ (bar.getUndoButton().getTooltip(), "Undo");
    EXPECT_EQ (bar.getRedoButton().getTooltip(), "Redo");
    EXPECT_EQ (bar.getBypassButton().getName(), "BypassTotal");
    EXPECT_EQ (bar.getBypassButton().getTooltip(), "Bypass");
    EXPECT_EQ (bar.getSpotHelpButton().getTooltip(), "Spot help");
    // Lit while the model reports not bypassed, that is, while the engine plays.
    EXPECT_TRUE (bar.getBypassButton().getToggleState());   // lit: the engine plays out
    EXPECT_NE (dynamic_cast<CommonBar::UpdateButtonLaF*> (&bar.updateButton.getLookAndFeel()), nullptr);
    EXPECT_EQ (bar.updateButton.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffff0000u);

    juce::TextButton sized;
    // The update button's font height depends on the button height: 8 for 10 px and 16 for 30 px.
    EXPECT_FLOAT_EQ (CommonBar::UpdateButtonLaF().getTextButtonFont (sized, 10).getHeight(), 8.0f);
    EXPECT_FLOAT_EQ (CommonBar::UpdateButtonLaF().getTextButtonFont (sized, 30).getHeight(), 16.0f);
}

TEST (CommonBar, ClicksReachTheListenerAndTheEngineSwitch)
{
    FakeModel model;
    FakeListener listener;
    CommonBar bar (&model, &listener, "Tolvane", "1.6.1", allItems);
    bar.setSize (880, 24);
    // The bar is put in a real window so clicks go through the normal mouse handling.
    TestWindow window (bar);

    const auto centreOf = [] (juce::Component& c) { return c.getBounds().getCentre().toFloat(); };

    window.click (centreOf (bar.getConfigButton()));
    window.click (centreOf (bar.getUndoButton()));
    window.click (centreOf (bar.getRedoButton()));
    ASSERT_EQ (listener.clicks.size(), 3u);
    EXPECT_EQ (listener.clicks[0], std::make_pair (juce::String ("config"), (juce::Component*) &bar.getConfigButton()));
    EXPECT_EQ (listener.clicks[1], std::make_pair (juce::String ("undo"), (juce::Component*) &bar.getUndoButton()));
    EXPECT_EQ (listener.clicks[2], std::make_pair (juce::String ("redo"), (juce::Component*) &bar.getRedoButton()));

    // Lit means on: a click switches the engine off, the next on again.
    window.click (centreOf (bar.getBypassButton()));
    // The model starts unbypassed, so the first click on the lit switch writes true and unlights
    // it; the second writes false.
    EXPECT_EQ (model.setCalls, std::vector<bool> { true });
    EXPECT_FALSE (bar.getBypassButton().getToggleState());
    window.click (centreOf (bar.getBypassButton()));
    EXPECT_EQ (model.setCalls, (std::vector<bool> { true, false }));
    EXPECT_TRUE (bar.getBypassButton().getToggleState());

    window.click (centreOf (bar.getSpotHelpButton()));
    window.click (centreOf (bar.getSpotHelpButton()));
    // Spot help calls the listener only, once per click, with the toggled state.
    EXPECT_EQ (listener.spotHelp, (std::vector<bool> { true, false }));

    // The switch follows the model when asked to.
    model.bypassed = true;
    // refreshBypassButton reads the model again; setting the model's field alone does not change
    // the button.
    bar.refreshBypassButton();
    EXPECT_FALSE (bar.getBypassButton().getToggleState());

    // The menu opens at once; checked before the message loop runs, since a menu closes
    // itself when another program's window has the focus.
    window.click (centreOf (bar.getZoomButton()));
    // dismissAllActiveMenus returns true only if a menu was open, which proves the click opened
    // it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    TestWindow::pump (50);
}

TEST (CommonBar, PaintsBlackWithTheLogoBesideTheEngineSwitch)
{
    FakeModel model;
    FakeListener listener;
    CommonBar bar (&model, &listener, "Tolvane", "1.6.1", mainItems);
    bar.setSize (880, 24);

    // With the engine switch shown, the logo starts 3 px after the 22 px switch, at 25.
    const auto logo = bar.getLogoArea();
    EXPECT_FLOAT_EQ (logo.getX(), 25.0f);
    EXPECT_FLOAT_EQ (logo.getY(), 3.0f);
    EXPECT_FLOAT_EQ (logo.getWidth(), 122.76f);
    EXPECT_FLOAT_EQ (logo.getHeight(), 18.0f);

    const auto image = TestWindow::snapshot (bar);
    EXPECT_EQ (image.getPixelAt (24, 12).getARGB(), 0xff000000u);    // just left of the logo
    EXPECT_EQ (image.getPixelAt (150, 12).getARGB(), 0xff000000u);   // just right of it
    EXPECT_EQ (image.getPixelAt (400, 1).getARGB(), 0xff000000u);
    EXPECT_NE (image.getPixelAt (33, 12).getARGB(), 0xff000000u);    // the logo's round mark
    // The lit engine switch draws no background of its own.
    ASSERT_TRUE (bar.getBypassButton().getToggleState());
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (20, 22).getARGB(), 0xff000000u);

    // Without the engine switch the logo starts at the left edge.
    CommonBar plain (&model, &listener, "Tolvane", "1.6.1", CommonBar::configItem);
    plain.setSize (880, 24);
    EXPECT_FLOAT_EQ (plain.getLogoArea().getX(), 3.0f);
}

//==============================================================================
TEST (CommonBarInMainComponent, TheEngineSwitchIsSavedAndFollowsTheDocument)
{
    // The main component builds its own bar, wired to this document.
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow window (main);
    auto& bar = main.getCommonBar();
    auto& engineSwitch = bar.getBypassButton();
    ASSERT_TRUE (engineSwitch.getToggleState());

    window.click (engineSwitch.getBounds().getCentre().toFloat());
    // Switching the engine off clears the document's on flag at once; the modified mark is checked
    // only after the message loop has run.
    EXPECT_FALSE (document.on.load());
    TestWindow::pump (30);
    EXPECT_TRUE (document.isModified());

    // A new song switches the engine on again; the switch shows it.
    document.resetToNewSong();
    EXPECT_TRUE (engineSwitch.getToggleState());

    // A song whose engine is off, read from a file.
    document.setBypassed (true);
    // The off state is saved with the song and comes back on load, and the switch follows the
    // loaded document.
    juce::TemporaryFile song (".sng");
    ASSERT_TRUE (document.saveToFile (song.getFile(), false));
    document.resetToNewSong();
    ASSERT_TRUE (engineSwitch.getToggleState());
    ASSERT_TRUE (document.loadFromFile (song.getFile()));
    EXPECT_FALSE (document.on.load());
    EXPECT_FALSE (engineSwitch.getToggleState());
}

TEST (CommonBarInMainComponent, UndoAndRedoButtonsMarkTheSongChanged)
{
    TrevantDocument document;
    TrevantMainComponent main (&document);
    TestWindow window (main);
    auto& bar = main.getCommonBar();

    // Each click comes right after a save, so the modified mark that follows is the click's own
    // doing, even with nothing to undo or redo.
    juce::TemporaryFile song (".sng");
    ASSERT_TRUE (document.saveToFile (song.getFile(), false));
    window.click (bar.getUndoButton().getBounds().getCentre().toFloat());
    TestWindow::pump (30);
    EXPECT_TRUE (document.isModified());

    ASSERT_TRUE (document.saveToFile (song.getFile(), false));
    window.click (bar.getRedoButton().getBounds().getCentre().toFloat());
    TestWindow::pump (30);
    EXPECT_TRUE (document.isModified());
}

TEST (MainComponentPaint, LeftColumnAndBackground)
{
    TrevantDocument document;
    // The default track is removed so no track view covers the painted column.
    document.getCurrentPattern()->removeTrack (document.getCurrentPattern()->getTracks().front()->getUuid());
    TrevantMainComponent main (&document);
    main.setSize (880, 600);
    TestWindow::pump (50);

    auto image = TestWindow::snapshot (main);
    EXPECT_EQ (image.getPixelAt (200, 12).getARGB(), 0xff000000u);    // common bar
    // The left column is one colour up to x 383, and the area to its right is a different shade
    // from x 384 on.
    EXPECT_EQ (image.getPixelAt (10, 595).getARGB(), 0xff212121u);    // left column
    EXPECT_EQ (image.getPixelAt (383, 300).getARGB(), 0xff212121u);
    EXPECT_EQ (image.getPixelAt (384, 300).getARGB(), 0xff1f1f1fu);   // right of it

    // shrinkModCtrl narrows the column, so the edge moves to between x 133 and 134.
    document.shrinkModCtrl = true;
    main.repaint();
    image = TestWindow::snapshot (main);
    EXPECT_EQ (image.getPixelAt (133, 300).getARGB(), 0xff212121u);
    EXPECT_EQ (image.getPixelAt (134, 300).getARGB(), 0xff1f1f1fu);
}
