/*
 * Exercises the generator panel, its insertion menu and its window against a TrevantDocument's
 * arpeggiator generator. Clicks go through a TestWindow at points converted into panel
 * coordinates, and their effects are read back from the generator's fields: patterns, preset
 * indices, tool mode, unison, insertion settings and the put-sequence callback. Two menu helpers
 * flatten a PopupMenu into text and tick pairs and run an item's action by its text, so the menu
 * tests need no menu open on screen. A final test checks the window that hosts the panel.
 */
#include "chords/GeneratorComponent.h"
#include "chords/GeneratorWindow.h"
#include "chords/TimingPatternGenerator.h"
#include "chords/generator/ArpegioPatternView.h"
#include "chords/generator/DurationPatternView.h"
#include "chords/generator/RadiationComp.h"
#include "core/TrevantDocument.h"
#include "support/TestWindow.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct GeneratorPanel : ::testing::Test
{
    GeneratorPanel()
    {
        // Lays the panel out at its preferred size before any test; the layout test's bounds reach
        // 220 × 420.
        panel.setSize (GeneratorComponent::preferredWidth, GeneratorComponent::preferredHeight);
    }

    // A click on a child of the panel, through the window's peer.
    void click (TestWindow& window, juce::Component& child, juce::Point<int> at = { -1, -1 })
    {
        // A negative x means no point was given and picks the child's centre; y is not checked.
        if (at.x < 0)
            at = child.getLocalBounds().getCentre();
        // getLocalPoint maps the point from the child into panel coordinates, the space the
        // window's click works in since the window holds the panel.
        window.click (panel.getLocalPoint (&child, at).toFloat());
    }

    // Members are built in declaration order, so the document exists before generator binds to its
    // arpeggiator, and both exist before the panel is constructed from them.
    TrevantDocument document;
    DefaultTimingGenerator& generator = *document.arpeggiatorGenerator;
    GeneratorComponent panel { document, &generator, true };
};

std::vector<std::pair<juce::String, bool>> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<juce::String, bool>> items;
    // Separators are skipped, so indexes into the result count only real items.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.emplace_back (it.getItem().text, it.getItem().isTicked);
    return items;
}

void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    // Every matching item that has an action is run, not just the first.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action)
            it.getItem().action();
}

TEST_F (GeneratorPanel, LayoutAtItsOwnSize)
{
    panel.resized();
    // The arrows are 22 wide to the right of the 44-wide tool selector: 127 + 44 = 171, 171 + 22 =
    // 193, and 193 + 22 = 215 = 5 + 210, the grid's right edge.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &panel.getPutSequenceButton(), { 0, 380, 220, 40 } },
        { &panel.getArpeggioNextButton(), { 193, 10, 22, 20 } },
        { &panel.getArpeggioPreviousButton(), { 171, 10, 22, 20 } },
        { &panel.getToolSelector(), { 127, 10, 44, 20 } },
        { &panel.getArpeggioView(), { 5, 30, 210, 200 } },
        { &panel.getDurationPreviousButton(), { 171, 235, 22, 20 } },
        { &panel.getDurationNextButton(), { 193, 235, 22, 20 } },
        { &panel.getDurationView(), { 5, 255, 210, 16 } },
        { &panel.getWeightsView(), { 5, 301, 210, 50 } },
        { &panel.getUnisonToggle(), { 5, 356, 210, 19 } },
    };

    for (auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << child->getBounds().toString();

    // The labels: "Arpeggio Pattern", "Duration Pattern", "Step division probability".
    std::vector<juce::Rectangle<int>> labels;
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labels.push_back (label->getBounds());
    EXPECT_EQ (labels, (std::vector<juce::Rectangle<int>> { { 5, 10, 105, 20 }, { 5, 235, 105, 20 }, { 5, 276, 210, 20 } }));
}

TEST_F (GeneratorPanel, SmallSizesNeverGoNegative)
{
    // Three sizes, zero included; every child must keep a non-negative width and height, and
    // snapshot must paint at each size.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (8, 30), juce::Point<int> (220, 100) })
    {
        panel.setSize (size.x, size.y);
        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        TestWindow::snapshot (panel);
    }
}

TEST_F (GeneratorPanel, PresetArrowsStepThroughThePanelsOwnIndices)
{
    TestWindow window (panel);

    // Whatever the grid holds, the first ">" shows preset 1 and the first "<" the last one.
    generator.arpeggioPattern.clear();
    click (window, panel.getArpeggioNextButton());
    // The panel keeps its own index starting at 0, so one "next" shows preset 1 even after the
    // grid was cleared.
    EXPECT_EQ (panel.getArpeggioPresetIndex(), 1);
    EXPECT_EQ (generator.arpeggioPattern.cells, generator.arpeggioPresets[1].cells);

    click (window, panel.getArpeggioPreviousButton());
    click (window, panel.getArpeggioPreviousButton());
    // From 1, two "previous" go to 0 and then wrap to 48, the last arpeggio preset.
    EXPECT_EQ (panel.getArpeggioPresetIndex(), 48);
    EXPECT_EQ (generator.arpeggioPattern.cells, generator.arpeggioPresets[48].cells);
    EXPECT_EQ (generator.arpeggioPattern.length, 16);

    click (window, panel.getDurationPreviousButton());
    // Duration presets wrap the same way: the first "previous" from 0 shows 9, then two "next" go
    // 9 to 0 to 1.
    EXPECT_EQ (panel.getDurationPresetIndex(), 9);
    EXPECT_EQ (generator.durationPattern.slots, generator.durationPresets[9].slots);
    click (window, panel.getDurationNextButton());
    click (window, panel.getDurationNextButton());
    EXPECT_EQ (panel.getDurationPresetIndex(), 1);
    EXPECT_EQ (generator.durationPattern.slots, generator.durationPresets[1].slots);
}

TEST_F (GeneratorPanel, ToolSelectorUnisonAndPutSequence)
{
    TestWindow window (panel);
    auto& tools = panel.getToolSelector();

    // The selector is 44 wide with two 22-pixel cells: x 33 falls in cell 1 (Erase) and x 11 in
    // cell 0 (Edit).
    click (window, tools, { 33, 10 });
    EXPECT_FALSE (panel.getArpeggioView().isEditMode());
    EXPECT_EQ (tools.getCellText (1, 0), "Erase");
    click (window, tools, { 11, 10 });
    EXPECT_TRUE (panel.getArpeggioView().isEditMode());
    EXPECT_EQ (tools.getCellText (0, 0), "Edit");

    // Both icons show: light pixels in each cell.
    const auto image = TestWindow::snapshot (tools);
    int lightLeft = 0, lightRight = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f && image.getPixelAt (x, y).getAlpha() == 255)
                ++(x < 22 ? lightLeft : lightRight);
    EXPECT_GT (lightLeft, 40);
    EXPECT_GT (lightRight, 40);

    click (window, panel.getUnisonToggle());
    EXPECT_TRUE (generator.octaveUnison);
    click (window, panel.getUnisonToggle());
    EXPECT_FALSE (generator.octaveUnison);

    int putCalls = 0;
    generator.onPutSequence = [&putCalls] { ++putCalls; };
    // The split button's main part runs onPutSequence once.
    click (window, panel.getPutSequenceButton().mainButton);
    EXPECT_EQ (putCalls, 1);

    // The arrow opens the insertion menu.
    click (window, panel.getPutSequenceButton().menuButton);
    // dismissAllActiveMenus returns true once it has closed a menu, so this waits for the menu to
    // open and closes it; the later pump shows closing it puts no sequence.
    EXPECT_TRUE (TestWindow::pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    TestWindow::pump (50);
    EXPECT_EQ (putCalls, 1);
}

TEST_F (GeneratorPanel, InsertionMenuTicksTheGeneratorsValues)
{
    // A fresh generator's menu ticks pattern start, clearing, forwarding and Full beats.
    auto menu = panel.createInsertionMenu();
    auto items = itemsOf (menu);

    ASSERT_EQ (items.size(), 20u);
    EXPECT_EQ (items[0], std::make_pair (juce::String ("Insert at pattern start"), true));
    EXPECT_EQ (items[1], std::make_pair (juce::String ("Insert at play head"), false));
    EXPECT_EQ (items[2], std::make_pair (juce::String ("Clear before insertion"), true));
    EXPECT_EQ (items[3], std::make_pair (juce::String ("Forward playhead after insertion"), true));
    EXPECT_EQ (items[4].first, "Duration");
    EXPECT_EQ (items[5], std::make_pair (juce::String ("Full beats"), true));
    EXPECT_EQ (items[6].first, "1 beats");
    // Items 6 to 19 are the fourteen beat counts from 1 to 128.
    EXPECT_EQ (items.back().first, "128 beats");

    choose (menu, "Insert at play head");
    choose (menu, "Clear before insertion");
    choose (menu, "12 beats");
    // Play head is stored as insertPosition 2, the clear item flips its setting off, and choosing
    // 12 beats sets durationBeats.
    EXPECT_EQ (generator.insertPosition, 2);
    EXPECT_FALSE (generator.clearBeforeInsertion);
    EXPECT_EQ (generator.durationBeats, 12);

    // The menu is rebuilt so its ticks are read from the generator again; Full beats and pattern
    // start are now unticked.
    items = itemsOf (panel.createInsertionMenu());
    int ticked = 0;
    for (auto& [text, tick] : items)
        ticked += tick ? 1 : 0;
    EXPECT_EQ (ticked, 3) << "play head, forward, and only the 12 of the durations";
    EXPECT_TRUE (items[1].second);
    EXPECT_FALSE (items[2].second);
    EXPECT_TRUE (items[14].second);
    EXPECT_EQ (items[14].first, "12 beats");
}

TEST_F (GeneratorPanel, ListensToTheDocumentOnlyWhenAsked)
{
    struct Counter : GeneratorComponent
    {
        using GeneratorComponent::GeneratorComponent;
        // Counts each call and forwards it to the base so the panel still reacts as usual.
        void docInfoUpdated (int flags) override { ++calls; GeneratorComponent::docInfoUpdated (flags); }
        int calls = 0;
    };

    // The third constructor argument decides listening: only the one built with true receives the
    // track-selection notification.
    Counter listening (document, &generator, true), quiet (document, &generator, false);
    document.notifyListeners (DocInfoFlag::trackSelection, false);
    EXPECT_EQ (listening.calls, 1);
    EXPECT_EQ (quiet.calls, 0);
}

TEST (GeneratorWindow, ArpeggiatorWindowFitsItsPanelAndHidesOnClose)
{
    TrevantDocument document;
    juce::Component parent;
    parent.setSize (800, 600);
    GeneratorWindow window (document, document.arpeggiatorGenerator.get());
    // Added as a hidden child so closing can be checked against the parent's child count.
    parent.addChildComponent (window);

    EXPECT_EQ (window.getName(), "Arpeggiator");
    EXPECT_EQ (window.generator, document.arpeggiatorGenerator.get());
    EXPECT_EQ (window.getGeneratorComponent().getBounds().getWidth(), 220);
    EXPECT_EQ (window.getGeneratorComponent().getBounds().getHeight(), 420);
    EXPECT_FALSE (window.isResizable());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xff1f1f1f));

    window.setVisible (true);
    // Closing hides the window but leaves it a child of the parent.
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}
}
