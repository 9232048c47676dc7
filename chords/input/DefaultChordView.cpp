/*
 * Editor for a chord built from parts: root, chord-type, fifth and tension buttons plus inversion,
 * centre-note and closed-form controls all write into one BasicChord. A button press then calls
 * auditionChord, and an editor or toggle change calls chordChanged. The constructor lights the
 * buttons to match the chord's starting state without sending notifications. resized stacks label
 * rows and button rows down the content area in seven columns and places the alteration and
 * inversion rows by fractions of the width.
 */
#include "chords/input/DefaultChordView.h"

#include "core/Globals.h"
#include "ui/widgets/NumberFields.h"
#include "ui/widgets/TextButtons.h"

namespace
{
    // Tension buttons use group 0, which puts them in no radio group, so each one toggles on its
    // own.
    enum ChordRadioGroups { rootGroup = 1, chordTypeGroup = 2, fifthGroup = 3 };

    // Index 0 is the lowered fifth (-1) and index 1 the raised fifth (+1), as fifthPressed and the
    // constructor map them.
    const char* const fifthNames[] { "-5", "+5" };
    const char* const tensionNames[] { "-9", "+9", "#11", "-13" };
}

const std::vector<ChordType>& DefaultChordView::getChordTypes()
{
    // Built on the first call and shared afterwards; intervals are semitones above the root. A
    // button's index is its index here, which chordTypePressed relies on.
    static const std::vector<ChordType> types {
        { "M", { 0, 4, 7 } },           { "5", { 0, 7 } },
        { "6", { 0, 4, 7, 9 } },        { "6/9", { 0, 4, 7, 9, 14 } },
        { "add2", { 0, 2, 4, 7 } },     { "add9", { 0, 4, 7, 14 } },
        { "sus4", { 0, 5, 7 } },        { "sus2", { 0, 2, 7 } },
        { "M7", { 0, 4, 7, 11 } },      { "M9", { 0, 4, 7, 11, 14 } },
        { "M13", { 0, 4, 7, 11, 14, 21 } },
        { "7", { 0, 4, 7, 10 } },       { "9", { 0, 4, 7, 10, 14 } },
        { "11", { 0, 4, 7, 10, 14, 17 } },
        { "13", { 0, 4, 7, 10, 14, 17, 21 } },
        { "m", { 0, 3, 7 } },           { "m6", { 0, 3, 7, 9 } },
        { "m6/9", { 0, 3, 7, 9, 14 } }, { "m7", { 0, 3, 7, 10 } },
        { "m7-5", { 0, 3, 6, 10 } },    { "mM7", { 0, 3, 7, 11 } },
        { "m9", { 0, 3, 7, 10, 14 } },  { "m11", { 0, 3, 7, 10, 14, 17 } },
        { "m13", { 0, 3, 7, 10, 14, 17, 21 } },
        { "dim", { 0, 3, 6 } },         { "dim7", { 0, 3, 6, 9 } },
        { "aug", { 0, 4, 8 } },         { "aug7", { 0, 4, 8, 10 } },
    };
    return types;
}

DefaultChordView::DefaultChordView (TrevantDocument& d)
    : ChordView (d),
      inversionEditor (std::make_unique<TextEditorWithMinMaxIntWithUpDownButton> (-10, 10, 0, juce::String(), juce::String())),
      centreNoteEditor (std::make_unique<TextEditorForNoteNoWithUpDownButton> (60))
{
    addLabel (*this, rootLabel, "Root");
    addLabel (*this, chordTypeLabel, "Chord Type");
    addLabel (*this, fifthLabel, "Altered(5th)");
    addLabel (*this, tensionLabel, "Tension");
    addLabel (*this, inversionLabel, "Inversion");

    for (int i = 0; i < chordRootNames.size(); ++i)
        addChordButton (rootButtons, chordRootNames[i], rootGroup, true, [this, i] { rootPressed (i); });

    const auto& types = getChordTypes();
    for (int i = 0; i < (int) types.size(); ++i)
        addChordButton (chordTypeButtons, types[(size_t) i].name, chordTypeGroup, true, [this, i] { chordTypePressed (i); });

    // The fifth buttons light only by hand: a press of the lit one turns it off.
    for (int i = 0; i < 2; ++i)
        addChordButton (fifthButtons, fifthNames[i], fifthGroup, false, [this, i] { fifthPressed (i); });

    for (int i = 0; i < BasicChord::numTensions; ++i)
        addChordButton (tensionButtons, tensionNames[i], 0, true, [this, i] { tensionPressed (i); });

    inversionEditor->editor.onValueChange = [this] (int value) { inversionChanged (value); };
    centreNoteEditor->editor.onValueChange = [this] (int note) { centreNoteChanged (note); };
    centredToggle.onClick = [this] { centredToggled(); };
    closedFormToggle.onClick = [this] { closedFormToggled(); };
    addAndMakeVisible (*inversionEditor);
    addAndMakeVisible (*centreNoteEditor);
    addAndMakeVisible (centredToggle);
    addAndMakeVisible (closedFormToggle);

    // Buttons are lit from the chord with dontSendNotification, so nothing sounds or notifies
    // while the view is built.
    for (auto* button : rootButtons)
        button->setToggleState (button->getButtonText() == chord.rootName, juce::dontSendNotification);
    for (int i = 0; i < chordTypeButtons.size(); ++i)
        chordTypeButtons[i]->setToggleState (types[(size_t) i].name == chord.typeName, juce::dontSendNotification);
    // A negative alteration lights button 0 and a positive one lights button 1; 0 lights neither.
    if (chord.fifthAlteration != 0)
        fifthButtons[chord.fifthAlteration < 0 ? 0 : 1]->setToggleState (true, juce::dontSendNotification);
    for (int i = 0; i < tensionButtons.size(); ++i)
        tensionButtons[i]->setToggleState (chord.tensions[(size_t) i], juce::dontSendNotification);

    setSize (300, getPreferredHeight());
}

DefaultChordView::~DefaultChordView() = default;

void DefaultChordView::rootPressed (int index)
{
    chord.setRoot (chordRootNames[index]);
    auditionChord();
}

void DefaultChordView::chordTypePressed (int index)
{
    const auto& type = getChordTypes()[(size_t) index];
    chord.typeName = type.name;
    chord.intervals = type.intervals;
    auditionChord();
}

void DefaultChordView::fifthPressed (int index)
{
    auto& button = *fifthButtons[index];

    // These buttons do not toggle on click, so this branch toggles them: a press of the lit button
    // clears the alteration to 0.
    if (button.getToggleState())
    {
        button.setToggleState (false, juce::dontSendNotification);
        chord.fifthAlteration = 0;
    }
    else
    {
        // The radio group unlights the other one.
        button.setToggleState (true, juce::dontSendNotification);
        chord.fifthAlteration = index == 0 ? -1 : 1;
    }

    auditionChord();
}

void DefaultChordView::tensionPressed (int index)
{
    // The tension flag copies the button's lit state as it stands when the press callback runs.
    chord.tensions[(size_t) index] = tensionButtons[index]->getToggleState();
    auditionChord();
}

void DefaultChordView::takeTypedValues()
{
    // Commits text typed but not yet entered in either editor.
    inversionEditor->editor.commitEdit();
    centreNoteEditor->editor.commitEdit();
}

void DefaultChordView::inversionChanged (int value)
{
    chord.inversion = value;
    chordChanged();
}

void DefaultChordView::centreNoteChanged (int note)
{
    // Kept in the editor while centring is off, for when it goes on.
    if (centredToggle.getToggleState())
        chord.centreNote = note;

    chordChanged();
}

void DefaultChordView::centredToggled()
{
    // Off stores -1; the editor keeps its value so turning centring on again restores it.
    chord.centreNote = centredToggle.getToggleState() ? centreNoteEditor->getValue() : -1;
    chordChanged();
}

void DefaultChordView::closedFormToggled()
{
    chord.closedForm = closedFormToggle.getToggleState();
    chordChanged();
}

void DefaultChordView::resized()
{
    auto area = getContentArea();
    const int w = area.getWidth();
    const int c = columnWidth (w);
    // c is the truncated column width and exactColumn the unrounded one; for w = 296, exactColumn
    // is about 42.29 and c is 42.
    const float exactColumn = (float) w / (float) buttonsPerRow;

    rootLabel.setBounds (area.removeFromTop (labelRowHeight));
    layoutButtonRows (area, c, rootButtons);
    chordTypeLabel.setBounds (area.removeFromTop (labelRowHeight));
    layoutButtonRows (area, c, chordTypeButtons);

    auto labels = area.removeFromTop (labelRowHeight);
    // The fifth label spans three columns (two fifth buttons and one gap), capped at the full
    // width; for w = 296 that is 126 pixels.
    fifthLabel.setBounds (labels.removeFromLeft (juce::jmin (w, (int) (3.0f * exactColumn))));
    tensionLabel.setBounds (labels);

    auto alterations = area.removeFromTop (buttonRowHeight);
    fifthButtons[0]->setBounds (alterations.removeFromLeft (c));
    fifthButtons[1]->setBounds (alterations.removeFromLeft (c));
    // One empty cell separates the fifth buttons from the tension buttons, so the tensions start
    // under the tension label.
    alterations.removeFromLeft (c);
    for (auto* button : tensionButtons)
        button->setBounds (alterations.removeFromLeft (c));

    inversionLabel.setBounds (area.removeFromTop (labelRowHeight));

    auto inversionRow = area.removeFromTop (buttonRowHeight);
    // The inversion editor takes 2/7 of the width, the toggle sits right-aligned in the next 3/7
    // at 80% of that width, and the centre-note editor takes up to 2/7 of what is left. For w =
    // 296 this gives r = 84, u = 126, v = 101 and a centre-note width of min(86, 84) = 84.
    const int r = juce::jmin (w, (int) (2.0f * (float) w / 7.0f));
    const int u = juce::jmin (w - r, (int) (3.0f * (float) w / 7.0f));
    const int v = juce::jmin (u, (int) (0.8f * 3.0f * (float) w / 7.0f));
    inversionEditor->setBounds (inversionRow.removeFromLeft (r));
    centredToggle.setBounds (inversionRow.removeFromLeft (u).removeFromRight (v));
    centreNoteEditor->setBounds (inversionRow.removeFromLeft (juce::jmin (w - r - u, (int) (2.0f * (float) w / 7.0f))));

    // A 5-pixel gap above the closed-form toggle.
    area.removeFromTop (5);
    closedFormToggle.setBounds (area.removeFromTop (buttonRowHeight));
}
