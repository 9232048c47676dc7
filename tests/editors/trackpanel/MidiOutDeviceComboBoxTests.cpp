/*
 * Tests the MIDI output combo box against a DeviceManager fed by a fake MIDI system. The fixture
 * plugs three outputs, refreshes the manager's list, then builds the combo and records each
 * onDeviceChange call in reports. The tests cover which devices are listed and under which ids,
 * quiet selection by identifier, reporting a user choice or an unplug and replug, and deleting the
 * combo before a later list update.
 */
#include "core/devices/DeviceManager.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

namespace
{
// One onDeviceChange call as the test saw it; output is null when the device has gone.
struct Report
{
    juce::String identifier;
    MidiOutputPort* output;
};

// Outputs "A" (a), a nameless one (b) and "C" (c).
class OutputCombo : public ::testing::Test
{
protected:
    // The list is updated before the combo is made, and the callback is set only after
    // construction.
    void SetUp() override
    {
        system->plugOutput ("A", "a");
        system->plugOutput ("", "b");
        system->plugOutput ("C", "c");
        manager.updateDeviceList (false);
        combo = std::make_unique<MidiOutDeviceComboBox> (manager);
        combo->onDeviceChange = [this] (const juce::String& id, MidiOutputPort* output) { reports.push_back ({ id, output }); };
    }

    // Declared before manager because its initializer calls system->makeBackend(), and members are
    // built in declaration order.
    std::shared_ptr<FakeMidiSystem> system = FakeMidiSystem::create();
    NoInput receiver;
    DeviceManager manager { &receiver, system->makeBackend() };
    std::unique_ptr<MidiOutDeviceComboBox> combo;
    std::vector<Report> reports;
};

// The nameless output at position 2 is left out, so the ids go from 1 to 3; id 0 means nothing is
// selected.
TEST_F (OutputCombo, ListsNamedDevicesUnderTheirListPositions)
{
    ASSERT_EQ (combo->getNumItems(), 2);
    EXPECT_EQ (combo->getItemText (0), "A");
    EXPECT_EQ (combo->getItemId (0), 1);
    EXPECT_EQ (combo->getItemText (1), "C");
    EXPECT_EQ (combo->getItemId (1), 3);
    EXPECT_EQ (combo->getSelectedId(), 0);
}

TEST_F (OutputCombo, SelectsADeviceQuietlyAndOpensIt)
{
    EXPECT_TRUE (combo->selectDevice ("c"));
    EXPECT_EQ (combo->getSelectedId(), 3);
    EXPECT_NE (system->openOutput ("c"), nullptr);
    EXPECT_TRUE (reports.empty());

    // An identifier that no device has gives false and no selection, yet the combo keeps it as its
    // current identifier.
    EXPECT_FALSE (combo->selectDevice ("gone"));
    EXPECT_EQ (combo->getSelectedId(), 0);
    EXPECT_EQ (combo->getCurrentIdentifier(), "gone");

    EXPECT_TRUE (combo->selectDevice (""));
    EXPECT_EQ (combo->getSelectedId(), 0);
}

TEST_F (OutputCombo, AChoiceReportsTheOpenedOutput)
{
    combo->setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].identifier, "a");
    EXPECT_EQ (reports[0].output, system->openOutput ("a"));
    EXPECT_NE (reports[0].output, nullptr);
}

TEST_F (OutputCombo, ReportsAnUnpluggedDeviceAndReconnectsItWhenItReturns)
{
    combo->selectDevice ("c");

    // Losing the chosen device reports a null output while the combo keeps the identifier, so the
    // return of c can be matched and reported with the reopened output.
    system->unplugOutput ("c");
    manager.updateDeviceList (false);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].identifier, "c");
    EXPECT_EQ (reports[0].output, nullptr);
    EXPECT_EQ (combo->getSelectedId(), 0);
    EXPECT_EQ (combo->getCurrentIdentifier(), "c");

    // Another device comes and goes: nothing to report while ours is away.
    system->plugOutput ("D", "d");
    manager.updateDeviceList (false);
    EXPECT_EQ (reports.size(), 1u);

    system->plugOutput ("C", "c");
    manager.updateDeviceList (false);
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[1].identifier, "c");
    EXPECT_EQ (reports[1].output, system->openOutput ("c"));
    EXPECT_NE (reports[1].output, nullptr);
    EXPECT_EQ (combo->getText(), "C");
}

TEST_F (OutputCombo, LeavesTheDeviceManagerWhenDeleted)
{
    combo.reset();
    system->plugOutput ("D", "d");
    manager.updateDeviceList (false);   // would call a deleted listener
    SUCCEED();
}
}
