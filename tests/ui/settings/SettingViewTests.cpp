#include "../DesktopHelpers.h"

#include "core/devices/DeviceManager.h"
#include "core/TrevantDocument.h"
#include "support/FakeMidiDevices.h"
#include "ui/MidiSettingView.h"
#include "ui/SettingView.h"

#include <gtest/gtest.h>

namespace
{
struct NullReceiver : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};

// Types into the field as a user does: focus, select all, the text, Return.
void typeInto (TestWindow& window, juce::TextEditor& field, const juce::String& text)
{
    ASSERT_TRUE (window.focus (field));
    field.selectAll();
    window.typeText (text);
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    TestWindow::pump (20);
}

//==============================================================================
TEST (SettingPages, TheStandaloneProgramShowsGeneralAndMidiInputThePlugInOnlyGeneral)
{
    for (bool hosted : { false, true })
    {
        SCOPED_TRACE (hosted ? "plug-in" : "standalone");
        TrevantDocument document (hosted);
        SettingView view (nullptr, &document);
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
        EXPECT_EQ (view.getTabs().getBounds(), view.getLocalBounds());

        auto& tabs = view.getTabs();
        EXPECT_EQ (tabs.getTabNames(), hosted ? juce::StringArray ({ "General" }) : juce::StringArray ({ "General", "MIDI Input" }));
        for (int i = 0; i < tabs.getNumTabs(); ++i)
            EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xff1f1f1f));

        EXPECT_NE (dynamic_cast<GeneralSetting*> (tabs.getTabContentComponent (0)), nullptr);
        if (! hosted)
            EXPECT_NE (dynamic_cast<MidiSettingView*> (tabs.getTabContentComponent (1)), nullptr);
    }
}

TEST (SettingPages, GeneralSettingLaysOutTwoRows)
{
    TrevantDocument document;
    GeneralSetting page (&document);
    page.setSize (400, 300);
    EXPECT_EQ (page.centreLabel.getBounds(), juce::Rectangle<int> (2, 2, 120, 20));
    EXPECT_EQ (page.centreField.getBounds(), juce::Rectangle<int> (122, 2, 60, 20));
    EXPECT_EQ (page.velocityLabel.getBounds(), juce::Rectangle<int> (2, 24, 120, 20));
    EXPECT_EQ (page.velocityField.getBounds(), juce::Rectangle<int> (122, 24, 60, 20));
    EXPECT_EQ (page.centreLabel.getText(), "Default centre note : ");
    EXPECT_EQ (page.velocityLabel.getText(), "Default velocity : ");
}

TEST (SettingPages, TypedValuesGoIntoTheDocumentAtOnce)
{
    TrevantDocument document;
    document.centreNoteNo = 36;
    document.defaultVelocity = 90.0f / 127.0f;
    const int stepsBefore = document.getActionManager().getNumActions();

    GeneralSetting page (&document);
    page.setSize (400, 300);
    TestWindow window (page);

    EXPECT_EQ (page.centreField.editor.getText(), "C1");
    EXPECT_EQ (page.velocityField.editor.getText(), "90");

    typeInto (window, page.centreField.editor, "C3");
    EXPECT_EQ (document.centreNoteNo, 60);
    EXPECT_EQ (page.centreField.editor.getText(), "C3");

    struct Case { const char* typed; float stored; const char* shown; };
    const Case cases[] = {
        { "127", 1.0f, "127" },
        { "0", 0.0f, "0" },
        { "200", 0.0f, "0" },       // out of range: refused, the value stays
        { "loud", 0.0f, "0" },
        { "64", 64.0f / 127.0f, "64" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        typeInto (window, page.velocityField.editor, c.typed);
        EXPECT_FLOAT_EQ (document.defaultVelocity, c.stored);
        EXPECT_EQ (page.velocityField.editor.getText(), c.shown);
    }

    // The pages write only the document's values: no undo step, no unsaved song.
    EXPECT_EQ (document.getActionManager().getNumActions(), stepsBefore);
    EXPECT_FALSE (document.isModified());
}

//==============================================================================
class MidiInputPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        system->plugInput ("Keys", "in-keys");
        system->plugInput ("Pads", "in-pads");
        system->plugInput ("Wind", "in-wind");
        manager = std::make_unique<DeviceManager> (&receiver, system->makeBackend());
        view = std::make_unique<MidiSettingView> (manager.get());
        window = std::make_unique<TestWindow> (*view);
    }

    void TearDown() override
    {
        window.reset();
        view.reset();
        manager.reset();
    }

    void clickRow (int row)
    {
        auto& list = view->getList();
        ASSERT_TRUE (TestWindow::clickComponent (list, list.getRowPosition (row, true).getCentre()));
    }

    juce::StringArray selectedNames()
    {
        juce::StringArray names;
        auto& list = view->getList();
        for (int row = 0; row < list.getNumRows(); ++row)
            if (list.isRowSelected (row))
                names.add (manager->getInputEntry (row)->deviceInfo.name);
        return names;
    }

    std::shared_ptr<FakeMidiSystem> system = FakeMidiSystem::create();
    NullReceiver receiver;
    std::unique_ptr<DeviceManager> manager;
    std::unique_ptr<MidiSettingView> view;
    std::unique_ptr<TestWindow> window;
};

TEST_F (MidiInputPage, LaysOutTheLabelTheListAndTheDisabledPairingButton)
{
    EXPECT_EQ (view->label.getBounds(), juce::Rectangle<int> (5, 5, 390, 24));
    EXPECT_EQ (view->pairingButton.getBounds(), juce::Rectangle<int> (5, 271, 390, 24));
    EXPECT_EQ (view->getList().getBounds(), juce::Rectangle<int> (5, 29, 390, 242));
    EXPECT_FALSE (view->pairingButton.isEnabled());
    EXPECT_EQ (view->label.getText(), "Select MIDI Input Device to enable:");
    EXPECT_EQ (view->getList().getName(), "Midi Input Selector");
    EXPECT_EQ (view->getList().getNumRows(), 3);
}

TEST_F (MidiInputPage, ClicksOpenAndCloseInputsAndTheListFollowsPlugging)
{
    clickRow (0);
    clickRow (2);
    EXPECT_NE (system->openInput ("in-keys"), nullptr);
    EXPECT_NE (system->openInput ("in-wind"), nullptr);
    EXPECT_EQ (system->openInput ("in-pads"), nullptr);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Keys", "Wind" }));
    EXPECT_TRUE (manager->getEnabledInputs().contains ("in-wind"));

    // A second click closes and forgets.
    clickRow (0);
    EXPECT_EQ (system->openInput ("in-keys"), nullptr);
    EXPECT_FALSE (manager->getEnabledInputs().contains ("in-keys"));
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Wind" }));

    // Unplugged: its row goes at the next refresh.
    system->unplugInput ("in-wind");
    manager->updateDeviceList (true);
    EXPECT_EQ (view->getList().getNumRows(), 2);
    EXPECT_TRUE (selectedNames().isEmpty());

    // Back while the program runs: the manager opens it again, and its row is selected.
    system->plugInput ("Wind", "in-wind");
    manager->updateDeviceList (true);
    EXPECT_EQ (view->getList().getNumRows(), 3);
    EXPECT_NE (system->openInput ("in-wind"), nullptr);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Wind" }));

    // An input that fails to open shows unselected at the next change of the list.
    system->refusing.add ("in-pads");
    clickRow (1);
    system->plugInput ("Breath", "in-breath");
    manager->updateDeviceList (true);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Wind" }));
}

TEST_F (MidiInputPage, RowsShowTheInputNamesWithTheSelectionShaded)
{
    clickRow (1);
    const auto image = TestWindow::snapshot (view->getList());
    const auto row1 = view->getList().getRowPosition (1, true);
    const auto row0 = view->getList().getRowPosition (0, true);
    const auto text = view->getLookAndFeel().findColour (juce::ListBox::textColourId);
    const auto background = view->getLookAndFeel().findColour (juce::ListBox::backgroundColourId);
    EXPECT_EQ (image.getPixelAt (row1.getRight() - 10, row1.getCentreY()), text.interpolatedWith (background, 0.5f));
    EXPECT_EQ (image.getPixelAt (row0.getRight() - 10, row0.getCentreY()), background);
}
}
