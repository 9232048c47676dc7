/*
 * Drives DefaultChordView through a TestWindow with real clicks, presses and typed text, then
 * reads back the chord it builds, its toggle states and its child bounds. The fixture counts
 * onChordChanged calls and reads what was heard through balance(), so each test checks both the
 * notes and whether every note-on was matched by a release. Helpers turn a chord-type name into
 * its button index and click the up or down half of a number field's step cells.
 */
#include "chords/input/DefaultChordView.h"
#include "ChordTestSupport.h"
#include "core/Globals.h"
#include "support/TestWindow.h"
#include "ui/widgets/NumberFields.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct DefaultView : ::testing::Test, SelectedTrack
{
    DefaultView()
    {
        // Each chord rebuild bumps this counter; tests compare it with the number of clicks that
        // should have changed the chord.
        view.onChordChanged = [this] { ++chordChanges; };
    }

    void click (TestWindow& window, juce::Component& child, juce::Point<int> at = { -1, -1 })
    {
        // The default point {-1, -1} is passed on to pointIn unchanged, and pointIn decides where
        // in the child to click.
        window.click (pointIn (view, child, at));
    }

    void clickType (TestWindow& window, const juce::String& name)
    {
        // Looks the name up in the static type table and clicks the button at the same index; a
        // name with no match fails the test with the name as its message.
        const auto& types = DefaultChordView::getChordTypes();
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i].name == name)
                return click (window, view.getChordTypeButton ((int) i));
        FAIL() << name;
    }

    // The up (row 0) or down (row 1) cell of a number field.
    void step (TestWindow& window, TextEditorWithMinMaxIntWithUpDownButton& field, bool up)
    {
        auto& cells = field.upDownButtons;
        // Clicks halfway across the cells, a quarter of the height down for up and three quarters
        // down for down; with integer division a height of 20 gives y 5 or 15.
        click (window, cells, { cells.getWidth() / 2, up ? cells.getHeight() / 4 : cells.getHeight() * 3 / 4 });
    }

    std::vector<int> notes() { return view.getChord().getNotes(); }
    NoteBalance balance() { return heard(); }

    DefaultChordView view { document };
    int chordChanges = 0;
};

TEST_F (DefaultView, StartsAtCMajorWithTheDefaultsLit)
{
    EXPECT_EQ (view.getWidth(), 300);
    EXPECT_EQ (view.getHeight(), 349);
    // C major from middle C: 60 plus 0, 4, 7. Root button 2 is C here, while button 3 is D in
    // later tests.
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 67 }));
    EXPECT_TRUE (view.getRootButton (2).getToggleState());
    EXPECT_TRUE (view.getChordTypeButton (0).getToggleState());
    EXPECT_FALSE (view.getFifthButton (0).getToggleState());
    EXPECT_FALSE (view.getFifthButton (1).getToggleState());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (view.getTensionButton (i).getToggleState());
    EXPECT_EQ (view.getInversionEditor().getValue(), 0);
    EXPECT_EQ (view.getCentreNoteEditor().getValue(), 60);
    EXPECT_EQ (DefaultChordView::getChordTypes().size(), 28u);
    // Index 10 lists 14 and 21 above the 11 but leaves out 17.
    EXPECT_EQ (DefaultChordView::getChordTypes()[10].intervals, (std::vector<int> { 0, 4, 7, 11, 14, 21 })) << "M13 has no 17";
}

TEST_F (DefaultView, Layout)
{
    // Columns are 42 pixels from x 2, seven to a row (2 + 7 × 42 = 296, leaving 2 of 300). Root 20
    // sits in column 6 of row 2 (x 254, y 32 + 2 × 22 = 76), so the 21 roots fill three rows and
    // the 28 types four rows from y 128 (last at 128 + 3 × 22 = 194).
    view.resized();
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
        { &view.getRootButton (0), { 2, 32, 42, 22 } },
        { &view.getRootButton (20), { 254, 76, 42, 22 } },
        { &view.getChordTypeButton (0), { 2, 128, 42, 22 } },
        { &view.getChordTypeButton (27), { 254, 194, 42, 22 } },
        { &view.getFifthButton (0), { 2, 246, 42, 22 } },
        { &view.getFifthButton (1), { 44, 246, 42, 22 } },
        { &view.getTensionButton (0), { 128, 246, 42, 22 } },
        { &view.getTensionButton (3), { 254, 246, 42, 22 } },
        { &view.getInversionEditor(), { 2, 298, 84, 22 } },
        { &view.getCentredToggle(), { 111, 298, 101, 22 } },
        { &view.getCentreNoteEditor(), { 212, 298, 84, 22 } },
        { &view.getClosedFormToggle(), { 2, 325, 296, 22 } },
    };
    for (auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // Narrower than seven pixels of content: every button is 0 wide.
    view.setSize (10, 349);
    // At width 10 the 2-pixel margins leave 6 pixels, and 6 / 7 in integer division is 0.
    EXPECT_EQ (view.getRootButton (3).getWidth(), 0);
    EXPECT_EQ (view.getTensionButton (0).getWidth(), 0);
}

TEST_F (DefaultView, PressesSoundTheChordUntilReleased)
{
    TestWindow window (view);

    click (window, view.getRootButton (3));   // "D"
    // D is 62, so the major triad becomes 62, 66, 69.
    EXPECT_EQ (notes(), (std::vector<int> { 62, 66, 69 }));
    EXPECT_TRUE (view.getRootButton (3).getToggleState());
    EXPECT_FALSE (view.getRootButton (2).getToggleState());

    clickType (window, "m7");
    // m7 over D: 62 plus 0, 3, 7, 10.
    EXPECT_EQ (notes(), (std::vector<int> { 62, 65, 69, 72 }));

    // The lit button again keeps it lit and sounds the chord again.
    clickType (window, "m7");
    EXPECT_TRUE (view.getChordTypeButton (18).getToggleState());

    // Three changes and three soundings: D (3 notes), m7 (4), m7 again (4).
    EXPECT_EQ (chordChanges, 3);
    EXPECT_EQ (balance().noteOns, 3 + 4 + 4);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();

    // Held: sounding until the release.
    window.press (pointIn (view, view.getRootButton (0)));
    EXPECT_FALSE (balance().isSilent());
    window.release (pointIn (view, view.getRootButton (0)));
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (DefaultView, FifthButtonsLightByHand)
{
    TestWindow window (view);
    auto& flat = view.getFifthButton (0);
    auto& sharp = view.getFifthButton (1);

    click (window, flat);
    EXPECT_TRUE (flat.getToggleState());
    // The flat fifth lowers 67 to 66; a second click unlights it and restores 67.
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 66 }));

    click (window, flat);
    EXPECT_FALSE (flat.getToggleState());
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 67 }));

    click (window, flat);
    // Lighting the sharp unlights the flat, so only one fifth is raised or lowered at a time: 67
    // becomes 68.
    click (window, sharp);
    EXPECT_FALSE (flat.getToggleState());
    EXPECT_TRUE (sharp.getToggleState());
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 68 }));

    click (window, view.getTensionButton (0));
    EXPECT_TRUE (view.getTensionButton (0).getToggleState());
    // Tension 0 adds 73, 13 semitones above the root.
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 68, 73 }));
    click (window, view.getTensionButton (0));
    EXPECT_EQ (notes(), (std::vector<int> { 60, 64, 68 }));
    EXPECT_TRUE (balance().isSilent());
}

TEST_F (DefaultView, InversionCentreAndClosedForm)
{
    TestWindow window (view);

    step (window, view.getInversionEditor(), true);
    // Inversion 1 moves the root up an octave (60 to 72); inversion -1 moves the fifth down (67 to
    // 55).
    EXPECT_EQ (notes(), (std::vector<int> { 64, 67, 72 }));
    step (window, view.getInversionEditor(), false);
    step (window, view.getInversionEditor(), false);
    EXPECT_EQ (notes(), (std::vector<int> { 55, 60, 64 }));
    // Each of the three steps changed the chord once.
    EXPECT_EQ (chordChanges, 3);

    // The centre note waits in its field until centring goes on.
    for (int i = 0; i < 12; ++i)
        step (window, view.getCentreNoteEditor(), true);
    // Twelve steps of 1 from 60 reach 72, yet the chord keeps the inversion while centring is off.
    EXPECT_EQ (view.getCentreNoteEditor().getValue(), 72);
    EXPECT_EQ (notes(), (std::vector<int> { 55, 60, 64 }));

    click (window, view.getCentredToggle());
    // With centring on, the centre 72 gives 67, 72, 76, and moving the centre to 71 leaves those
    // notes.
    EXPECT_EQ (notes(), (std::vector<int> { 67, 72, 76 }));
    step (window, view.getCentreNoteEditor(), false);   // 71: (213 - 191) / 12 = 1.83
    EXPECT_EQ (notes(), (std::vector<int> { 67, 72, 76 }));
    click (window, view.getCentredToggle());
    EXPECT_EQ (notes(), (std::vector<int> { 55, 60, 64 })) << "back to the inversion";

    // The inversion field refuses values outside -10..10.
    EXPECT_FALSE (view.getInversionEditor().editor.setValue (11, true));
    for (int i = 0; i < 12; ++i)
        step (window, view.getInversionEditor(), false);
    // Twelve down-steps from -1 stop at -10 instead of reaching -13.
    EXPECT_EQ (view.getInversionEditor().getValue(), -10);

    clickType (window, "13");
    click (window, view.getClosedFormToggle());
    EXPECT_EQ (notes(), (std::vector<int> { 43, 45, 46, 48, 50, 52, 53 })) << "all down an octave, then the top three";
    EXPECT_TRUE (balance().isSilent());
}

// The chord buttons take no keys: a number typed in the inversion or centre field and not yet
// taken is what the pressed chord sounds with, as the field shows it.
TEST_F (DefaultView, AChordButtonPressedAfterANumberTypedSoundsTheChordTheFieldsShow)
{
    TestWindow window (view);
    const auto typeInto = [&window] (juce::TextEditor& field, const juce::String& text)
    {
        ASSERT_TRUE (window.focus (field));
        field.selectAll();
        window.typeText (text);
        ASSERT_EQ (field.getText(), text);
    };

    typeInto (view.getInversionEditor().editor, "1");
    click (window, view.getRootButton (3));   // "D"
    // The typed 1 is used: D in first inversion is 66, 69, 74. Focus stays in the field because
    // the root button takes none.
    EXPECT_EQ (notes(), (std::vector<int> { 66, 69, 74 }));
    EXPECT_EQ (view.getInversionEditor().getValue(), 1);
    EXPECT_TRUE (view.getInversionEditor().editor.hasKeyboardFocus (false));

    click (window, view.getCentredToggle());
    typeInto (view.getCentreNoteEditor().editor, "C5");
    clickType (window, "m");
    // The text "C5" is taken as 84 in the centre field.
    EXPECT_EQ (view.getCentreNoteEditor().getValue(), 84);
    BasicChord expected;
    expected.setRoot ("D");
    expected.typeName = "m";
    expected.intervals = { 0, 3, 7 };
    expected.inversion = 1;
    expected.centreNote = 84;
    // The expected notes come from a BasicChord with the same root, type, inversion and centre, so
    // the centring arithmetic is not written out here.
    EXPECT_EQ (notes(), expected.getNotes());

    // Only the two chord buttons sounded; the centred toggle and the typing added no note-ons.
    EXPECT_EQ (balance().noteOns, 3 + 3);
    EXPECT_TRUE (balance().isSilent()) << balance().describe();
}

TEST_F (DefaultView, WithoutASelectedTrackTheChordStillChangesSilently)
{
    // Clearing the pattern's selected track leaves no track for the chord to sound on.
    document.getCurrentPattern()->lastSelectedTrack = {};
    TestWindow window (view);
    click (window, view.getRootButton (1));
    clickType (window, "dim");
    // Root button 1 is B (71); dim adds 3 and 6: 71, 74, 77.
    EXPECT_EQ (notes(), (std::vector<int> { 71, 74, 77 }));
    EXPECT_EQ (chordChanges, 2);
    // Both changes were counted, yet nothing reached the output.
    EXPECT_TRUE (output.blocks.empty());
}

TEST_F (DefaultView, ChordButtonsTakeNoKeyboardFocus)
{
    // 21 root and 28 type buttons, matching the three and four rows of seven in the layout.
    for (int i = 0; i < 21; ++i)
        EXPECT_FALSE (view.getRootButton (i).getWantsKeyboardFocus());
    for (int i = 0; i < 28; ++i)
        EXPECT_FALSE (view.getChordTypeButton (i).getWantsKeyboardFocus());
    EXPECT_FALSE (view.getFifthButton (0).getWantsKeyboardFocus());
    EXPECT_FALSE (view.getTensionButton (0).getWantsKeyboardFocus());
}
}
