/*
 * Checks where a TrackPanel places its controls for a range of panel sizes and document settings,
 * and how its lanes, starting control values and modifier buttons come out. The parameterised test
 * builds a document from each LayoutCase and gives it a DeviceManager over a fake MIDI system with
 * one output only when the case is not hosted. It then sizes a panel for the document's first
 * track and compares every control's bounds with the case's Expected rectangles. The remaining
 * tests build a panel the same way and check lane stacking, values read from the track, and the
 * column layout of the modifier buttons as the panel is resized.
 */
#include "core/devices/DeviceManager.h"
#include "core/model/Pattern.h"
#include "editors/LevelView.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "editors/trackpanel/MidiOutDeviceComboBox.h"
#include "modifiers/PluginButton.h"
#include "editors/EditorTestSupport.h"
#include "support/FakeMidiDevices.h"
#include "ui/SkeltonResizerComponent.h"

using namespace EditorTest;
using juce::Rectangle;

namespace
{
// Holds one expected rectangle for each control the parameterised test checks. A control laid out
// with no room must report the default rectangle. The output rectangle is only compared when the
// panel has an output combo.
struct Expected
{
    Rectangle<int> name, cells, output, channel, steps, velocityToggle, velocityCaption, genericToggle, roll, grip, edge;
};

struct LayoutCase
{
    const char* name;
    int width, height;
    // hosted means the document gets no device manager and the panel is expected to have no output
    // combo. compact sets the document's shrinkModCtrl. lanes turns the track's detail view on
    // after the panel is sized.
    bool hosted, compact, lanes;
    Expected expected;
};

// Found by gtest to print a case by its name in test names and failure messages, instead of
// dumping the struct's bytes.
void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }

class TrackPanelLayout : public ::testing::TestWithParam<LayoutCase> {};

// A default-constructed rectangle, used in the tables for controls that the layout gives no room.
const Rectangle<int> none;

TEST_P (TrackPanelLayout, PlacesEveryControlInItsRow)
{
    const auto& c = GetParam();
    auto system = FakeMidiSystem::create();
    system->plugOutput ("Synth", "synth");
    NoInput receiver;
    // This DeviceManager is only handed to the document in the standalone cases. It sees a single
    // fake output plugged in before it is made.
    DeviceManager devices (&receiver, system->makeBackend());

    TrevantDocument document (c.hosted);
    if (! c.hosted)
        document.deviceManager = &devices;
    document.shrinkModCtrl = c.compact;
    auto pattern = document.getCurrentPattern();
    auto track = pattern->getTracks().front();

    TrackPanel panel (document, pattern, track);
    // With lanes, the panel starts detailViewHeight short of the case height, and showing the
    // detail view must add that back. The lanes case matches the standalone 108 case except that
    // its bottom edge sits at 264 instead of 104 and its minimum height is 188 instead of 28, both
    // 160 more.
    panel.setBounds (0, 0, c.width, c.height - (c.lanes ? TrackPanel::detailViewHeight : 0));
    if (c.lanes)
    {
        track->showDetailView = true;
        panel.updateDetailView();
    }

    const auto& e = c.expected;
    EXPECT_EQ (panel.getHeight(), c.height);
    EXPECT_EQ (panel.getNameLabel().getBounds(), e.name);
    EXPECT_EQ (panel.getMuteSoloRecButtons().getBounds(), e.cells);
    // The output combo exists exactly when the document is not hosted, so its bounds are only
    // checked then.
    EXPECT_EQ (panel.getOutputCombo() != nullptr, ! c.hosted);
    if (auto* output = panel.getOutputCombo())
        EXPECT_EQ (output->getBounds(), e.output);
    EXPECT_EQ (panel.getChannelCombo().getBounds(), e.channel);
    EXPECT_EQ (panel.getStepsCombo().getBounds(), e.steps);
    EXPECT_EQ (panel.getBypassToggle (TrackPanel::velocityGroup).getBounds(), e.velocityToggle);
    EXPECT_EQ (panel.getColumnCaption (0).getBounds(), e.velocityCaption);
    EXPECT_EQ (panel.getBypassToggle (TrackPanel::genericGroup).getBounds(), e.genericToggle);
    EXPECT_EQ (panel.getPianoRoll().getBounds(), e.roll);
    EXPECT_EQ (panel.getHeaderGrip().getBounds(), e.grip);
    EXPECT_EQ (panel.getBottomEdge().getBounds(), e.edge);
    EXPECT_EQ (panel.getMinimumHeight(), c.lanes ? 188 : 28);

    // There are three lanes, each with a caption, and all six are visible only while the track
    // shows its detail view.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel.getLane (i).isVisible(), c.lanes);
        EXPECT_EQ (panel.getLaneCaption (i).isVisible(), c.lanes);
    }
}

// Worked patterns in the tables: the left column stacks rows every 20 px from y 5 at x 11. Hosted
// drops the output row, so channel and steps move up one. The roll is the full height less 10 (98
// at 108, 18 at 28, 19 at 29). The grip is 4 px left of the roll and 1 px taller at each end, and
// the edge is the last 4 px. At 28 the cells move beside the name and the modifier columns vanish,
// while 29 keeps the columns but loses the cells. Compact shrinks the columns to zero width,
// moving the roll to x 135. At width 300 the roll is left with zero width.
INSTANTIATE_TEST_SUITE_P (
    Heights, TrackPanelLayout,
    ::testing::Values (
        LayoutCase { "standalone 108", 1000, 108, false, false, false,
                     { { 11, 5, 118, 18 }, { 11, 25, 118, 18 }, { 11, 45, 118, 18 }, { 11, 65, 118, 18 },
                       { 11, 85, 118, 18 }, { 131, 5, 18, 18 }, { 149, 4, 63, 18 }, { 297, 5, 18, 18 },
                       { 385, 5, 614, 98 }, { 380, 4, 4, 100 }, { 0, 104, 1000, 4 } } },
        LayoutCase { "hosted 108", 1000, 108, true, false, false,
                     { { 11, 5, 118, 18 }, { 11, 25, 118, 18 }, none, { 11, 45, 118, 18 }, { 11, 65, 118, 18 },
                       { 131, 5, 18, 18 }, { 149, 4, 63, 18 }, { 297, 5, 18, 18 },
                       { 385, 5, 614, 98 }, { 380, 4, 4, 100 }, { 0, 104, 1000, 4 } } },
        LayoutCase { "collapsed 28", 1000, 28, false, false, false,
                     { { 11, 5, 118, 18 }, { 131, 5, 118, 18 }, none, none, none, none, none, none,
                       { 385, 5, 614, 18 }, { 380, 4, 4, 20 }, { 0, 24, 1000, 4 } } },
        LayoutCase { "29: not collapsed, the cells' row does not fit", 1000, 29, false, false, false,
                     { { 11, 5, 118, 18 }, none, none, none, none, { 131, 5, 18, 18 }, { 149, 4, 63, 18 },
                       { 297, 5, 18, 18 }, { 385, 5, 614, 19 }, { 380, 4, 4, 21 }, { 0, 25, 1000, 4 } } },
        LayoutCase { "with lanes 268", 1000, 268, false, false, true,
                     { { 11, 5, 118, 18 }, { 11, 25, 118, 18 }, { 11, 45, 118, 18 }, { 11, 65, 118, 18 },
                       { 11, 85, 118, 18 }, { 131, 5, 18, 18 }, { 149, 4, 63, 18 }, { 297, 5, 18, 18 },
                       { 385, 5, 614, 98 }, { 380, 4, 4, 100 }, { 0, 264, 1000, 4 } } },
        LayoutCase { "compact header", 1000, 108, false, true, false,
                     { { 11, 5, 118, 18 }, { 11, 25, 118, 18 }, { 11, 45, 118, 18 }, { 11, 65, 118, 18 },
                       { 11, 85, 118, 18 }, { 131, 5, 0, 18 }, { 131, 4, 0, 18 }, { 131, 5, 0, 18 },
                       { 135, 5, 864, 98 }, { 130, 4, 4, 100 }, { 0, 104, 1000, 4 } } },
        LayoutCase { "compact and collapsed", 1000, 28, false, true, false,
                     { { 11, 5, 118, 18 }, { 131, 5, 0, 18 }, none, none, none, none, none, none,
                       { 135, 5, 864, 18 }, { 130, 4, 4, 20 }, { 0, 24, 1000, 4 } } },
        LayoutCase { "narrower than the header", 300, 108, false, false, false,
                     { { 11, 5, 118, 18 }, { 11, 25, 118, 18 }, { 11, 45, 118, 18 }, { 11, 65, 118, 18 },
                       { 11, 85, 118, 18 }, { 131, 5, 18, 18 }, { 149, 4, 35, 18 }, { 241, 5, 18, 18 },
                       { 301, 5, 0, 98 }, { 296, 4, 4, 100 }, { 0, 104, 300, 4 } } }));

TEST (TrackPanelLanes, LanesAndCaptionsStackUnderTheRollInModeOrder)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    auto track = pattern->getTracks().front();
    TrackPanel panel (document, pattern, track);
    // Lanes are 51 px tall with 2 px between them, from y 105 under the 108 px header. Each
    // caption is 53 px tall, starts one pixel higher, and spans from x 10 up to the grip.
    panel.setBounds (0, 0, 1000, 108);
    track->showDetailView = true;
    panel.updateDetailView();

    // Made in the order of modes 1, 0, 2; shown from the top as modes 0, 1, 2.
    EXPECT_EQ (panel.getLane (1).getBounds(), Rectangle<int> (385, 105, 614, 51));
    EXPECT_EQ (panel.getLane (0).getBounds(), Rectangle<int> (385, 158, 614, 51));
    EXPECT_EQ (panel.getLane (2).getBounds(), Rectangle<int> (385, 211, 614, 51));
    EXPECT_EQ (panel.getLaneCaption (1).getBounds(), Rectangle<int> (10, 104, 374, 53));
    EXPECT_EQ (panel.getLaneCaption (1).getText(), "Original Velocity before modifiers");
    EXPECT_EQ (panel.getLaneCaption (0).getBounds(), Rectangle<int> (10, 157, 374, 53));
    EXPECT_EQ (panel.getLaneCaption (0).getText(), "Delta Velocity after modifiers");
    EXPECT_EQ (panel.getLaneCaption (2).getBounds(), Rectangle<int> (10, 210, 374, 53));
    EXPECT_EQ (panel.getLaneCaption (2).getText(), "Probability");
    EXPECT_EQ (panel.getLaneCaption (2).getName(), "levelviewlabel");

    // Hiding the detail view takes the panel back to the 108 px it had before the lanes, and its
    // minimum back to 28.
    track->showDetailView = false;
    panel.updateDetailView();
    EXPECT_EQ (panel.getHeight(), 108);
    EXPECT_EQ (panel.getMinimumHeight(), 28);
    EXPECT_FALSE (panel.getLane (0).isVisible());
}

TEST (TrackPanelControls, StartFromTheTrack)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    auto track = pattern->getTracks().front();
    track->setMidiOutChannel (5);
    track->setSubdivision (3);
    // Bypasses group 1, which the checks below expect on the timing toggle and not on the velocity
    // toggle.
    track->setBypassGroup (1, true, false);

    TrackPanel panel (document, pattern, track);
    EXPECT_EQ (panel.getNameLabel().getText(), "Track1");
    EXPECT_EQ (panel.getNameLabel().getName(), "namelabel");
    // Channel 5 is shown as "Ch#5" among 16 items. Subdivision 3 is shown as "3 steps/beat" among
    // 10 items.
    EXPECT_EQ (panel.getChannelCombo().getText(), "Ch#5");
    EXPECT_EQ (panel.getChannelCombo().getNumItems(), 16);
    EXPECT_EQ (panel.getChannelCombo().getTooltip(), "MIDI output channel");
    EXPECT_EQ (panel.getStepsCombo().getText(), "3 steps/beat");
    EXPECT_EQ (panel.getStepsCombo().getNumItems(), 10);
    EXPECT_EQ (panel.getStepsCombo().getTooltip(), "Division of beat");
    EXPECT_FALSE (panel.getBypassToggle (TrackPanel::velocityGroup).getToggleState());
    EXPECT_TRUE (panel.getBypassToggle (TrackPanel::timingGroup).getToggleState());
    EXPECT_EQ (panel.getBypassToggle (TrackPanel::genericGroup).getName(), "Bypass modifiers");
    EXPECT_TRUE (panel.getBypassToggle (TrackPanel::velocityGroup).getTooltip().startsWith ("Bypass velocity modifiers."));
    EXPECT_EQ (panel.getColumnCaption (1).getText(), "Timing");
    EXPECT_EQ (panel.getMuteSoloRecButtons().getCellState (2, 0), 1);   // the new song's track is armed
}

TEST (TrackPanelModifiers, OneButtonAndWindowPerModifierInThreeColumns)
{
    TrevantDocument document;
    auto pattern = document.getCurrentPattern();
    TrackPanel panel (document, pattern, pattern->getTracks().front());
    panel.setBounds (0, 0, 1000, 108);

    const auto& buttons = panel.getModifierButtons();
    // There are eleven modifier buttons per panel, in a fixed order checked by name below.
    ASSERT_EQ (buttons.size(), 11u);
    // Their windows come when the buttons first open them (in a main window).
    EXPECT_EQ (panel.ownedWindows.size(), 0);
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (panel.getModifierWindow (i), nullptr) << i;

    juce::StringArray names;
    for (auto& button : buttons)
        names.add (button->getButtonText());
    EXPECT_EQ (names, juce::StringArray ({ "Gain", "Accent", "Transform", "Humanize", "Shift", "Swing", "Transform",
                                           "Humanize", "Strum", "Cycle", "Gate" }));

    // Four rows under each bypass toggle; the generic column holds the last three.
    EXPECT_EQ (buttons[0]->getBounds(), Rectangle<int> (131, 25, 81, 18));
    // The columns start at x 131, 214 and 297, and the generic column is 82 px wide against 81 for
    // the others. The rows fall at y 25, 45, 65 and 85 under the toggle row at 5, so button 3 is
    // the fourth row of the first column.
    EXPECT_EQ (buttons[3]->getBounds(), Rectangle<int> (131, 85, 81, 18));
    EXPECT_EQ (buttons[4]->getBounds(), Rectangle<int> (214, 25, 81, 18));
    EXPECT_EQ (buttons[8]->getBounds(), Rectangle<int> (297, 25, 82, 18));
    EXPECT_EQ (buttons[10]->getBounds(), Rectangle<int> (297, 65, 82, 18));
    // Buttons start with this fixed button colour, whatever their modifier.
    EXPECT_EQ (buttons[0]->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff333333));

    // A row too low for them: none shows.
    panel.setSize (1000, 80);   // 72 px of column: the toggle's row and two more
    // At height 80 the rows at 25 and 45 still fit but the row at 65 does not. A button that would
    // not fit whole gets empty bounds rather than being clipped.
    EXPECT_EQ (buttons[1]->getBounds(), Rectangle<int> (131, 45, 81, 18));
    EXPECT_TRUE (buttons[2]->getBounds().isEmpty());
    // At the collapsed height of 28 no modifier row fits, so every button is emptied.
    panel.setSize (1000, 28);
    for (auto& button : buttons)
        EXPECT_TRUE (button->getBounds().isEmpty());
}
}
