/*
 * Implements number fields that keep a value inside [minimum, maximum] and redraw their text from
 * it. Typed text reaches commitText through Return, focus loss or a step cell; commitText reads a
 * candidate and either stores it through setValue or shows the held value again. setValue, the
 * double label's commit and the Return and focus handlers hold a SafePointer, because a reported
 * value may lead the owner to delete the field. The stepping field wires its cells to the int
 * editor, and the note field swaps in note-name formatting and parsing.
 */
#include "ui/widgets/NumberFields.h"

#include "ui/NoteNames.h"
#include "ui/widgets/NumberText.h"

#include <cfloat>
#include <cmath>

namespace
{
juce::String formatDecimals (double v, int decimals)
{
    if (decimals <= 0)
        return juce::String ((juce::int64) std::llround (v));
    // Fixed decimals: 120.1 with 2 decimals shows "120.10".
    return juce::String (v, decimals);
}

bool inRange (double v, double minimum, double maximum)
{
    return v >= minimum && v <= maximum;   // false for a NaN
}
}

//==============================================================================
void TextEditorEx::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseEnter (e);
    reportMouseEnterExit (true);
}

void TextEditorEx::mouseExit (const juce::MouseEvent& e)
{
    juce::TextEditor::mouseExit (e);
    reportMouseEnterExit (false);
}

//==============================================================================
TextEditorWithMinMaxInt::TextEditorWithMinMaxInt (int min, int max, int initialValue, const juce::String& textBefore,
                                                  const juce::String& textAfter)
    : value (min), minimum (min), maximum (max), prefix (textBefore), suffix (textAfter)
{
    setJustification (juce::Justification::centred);
    // value starts at min, so an initialValue outside the range leaves the field at the minimum;
    // setValue without notify also writes the first text.
    setValue (initialValue, false);
}

juce::String TextEditorWithMinMaxInt::getTextForValue (int v) const
{
    // With prefix "Bar " and an empty suffix, 12 shows "Bar 12".
    return formatter ? formatter (v) : prefix + juce::String (v) + suffix;
}

void TextEditorWithMinMaxInt::showValue()
{
    setText (getTextForValue (value), false);
}

bool TextEditorWithMinMaxInt::setValue (int newValue, bool notify)
{
    if (newValue < minimum || newValue > maximum)
        return false;

    value = newValue;
    // onValueChange may delete the field; the text is rewritten only if it survived.
    const juce::Component::SafePointer<TextEditorWithMinMaxInt> alive (this);

    if (notify && onValueChange)
        onValueChange (newValue);

    if (alive != nullptr)
        showValue();

    return true;
}

void TextEditorWithMinMaxInt::commitText()
{
    const auto text = getText();
    std::optional<int> candidate;

    // With prefix "Bar ", the default reading skips four characters, so "Bar 12" gives 12.
    if (parser)
        candidate = parser (text);
    else
        candidate = readLeadingInt (text.substring (prefix.length()));

    // The range is checked here so a refused value redraws the held text; setValue alone would
    // return false and leave the typed text showing.
    if (candidate && *candidate >= minimum && *candidate <= maximum)
        setValue (*candidate, true);
    else
        showValue();
}

void TextEditorWithMinMaxInt::returnPressed()
{
    // The owner's callback may rebuild the view that holds this field.
    const juce::Component::SafePointer<TextEditorWithMinMaxInt> alive (this);
    commitText();

    // The base handling runs only if the field survived the commit.
    if (alive != nullptr)
        juce::TextEditor::returnPressed();
}

void TextEditorWithMinMaxInt::escapePressed()
{
    // Discards the typed text before the base handling.
    showValue();
    juce::TextEditor::escapePressed();
}

void TextEditorWithMinMaxInt::commitEdit()
{
    // Only an edit is committed: leaving the field untouched reports nothing.
    if (getText() != getTextForValue (value))
        commitText();
}

void TextEditorWithMinMaxInt::focusLost (FocusChangeType cause)
{
    const juce::Component::SafePointer<TextEditorWithMinMaxInt> alive (this);
    // Commits before the base focus handling; the commit's report may delete the field.
    commitEdit();

    if (alive != nullptr)
        juce::TextEditor::focusLost (cause);
}

//==============================================================================
TextEditorWithMinMaxIntWithUpDownButton::TextEditorWithMinMaxIntWithUpDownButton (int min, int max, int initialValue,
                                                                                  const juce::String& prefix,
                                                                                  const juce::String& suffix)
    : editor (min, max, initialValue, prefix, suffix)
{
    // The cells take no keys: a number typed and not yet taken is what a step starts from.
    upDownButtons.onUp = [this]
    {
        // Takes a typed number first: typing 7 over 5 and pressing up reports 7, then 8.
        editor.commitEdit();

        // At the maximum the press does nothing, so a step stays inside the range.
        if (editor.value < editor.maximum)
            editor.setValue (editor.value + 1, true);
    };

    upDownButtons.onDown = [this]
    {
        editor.commitEdit();

        if (editor.value > editor.minimum)
            editor.setValue (editor.value - 1, true);
    };

    addAndMakeVisible (editor);
    addAndMakeVisible (upDownButtons);
}

void TextEditorWithMinMaxIntWithUpDownButton::resized()
{
    // The cells take the rightmost buttonWidth pixels: 100 wide leaves the editor 80.
    editor.setBounds (0, 0, getWidth() - buttonWidth, getHeight());
    upDownButtons.setBounds (getWidth() - buttonWidth, 0, buttonWidth, getHeight());
}

//==============================================================================
TextEditorForNoteNoWithUpDownButton::TextEditorForNoteNoWithUpDownButton (int initialNote)
    : TextEditorWithMinMaxIntWithUpDownButton (0, 127, initialNote, {}, {})
{
    editor.formatter = [] (int note) { return getNoteName (note, nullptr); };
    editor.parser = [] (const juce::String& text) { return parseNoteName (text); };
    // The base constructor drew a plain number; setting the held value again redraws it through
    // the new formatter.
    editor.setValue (editor.value, false);
}

//==============================================================================
TextEditorWithMinMaxDouble::TextEditorWithMinMaxDouble (double min, double max, int numDecimals,
                                                        const juce::String& textAfter)
    : value (min), minimum (min), maximum (max), decimals (numDecimals), suffix (textAfter)
{
    // hasValue stays false, so a refused edit, Escape and focus loss compare with and restore an
    // empty text.
    setJustification (juce::Justification::centred);
}

juce::String TextEditorWithMinMaxDouble::getTextForValue (double v) const
{
    return formatDecimals (v, decimals) + suffix;
}

bool TextEditorWithMinMaxDouble::setValue (double newValue, bool notify)
{
    if (! inRange (newValue, minimum, maximum))
        return false;

    value = newValue;
    // From here a refused edit restores this value's text instead of empty text.
    hasValue = true;
    const juce::Component::SafePointer<TextEditorWithMinMaxDouble> alive (this);

    if (notify && onValueChange)
        onValueChange (newValue);

    if (alive != nullptr)
        setText (getTextForValue (value), false);

    return true;
}

void TextEditorWithMinMaxDouble::commitText()
{
    const auto candidate = readLeadingDouble (getText());

    // A NaN candidate fails inRange and is refused.
    if (candidate && inRange (*candidate, minimum, maximum))
        setValue (*candidate, true);
    else
        setText (hasValue ? getTextForValue (value) : juce::String(), false);
}

void TextEditorWithMinMaxDouble::returnPressed()
{
    // The owner's callback may rebuild the view that holds this field.
    const juce::Component::SafePointer<TextEditorWithMinMaxDouble> alive (this);
    commitText();

    if (alive != nullptr)
        juce::TextEditor::returnPressed();
}

void TextEditorWithMinMaxDouble::escapePressed()
{
    setText (hasValue ? getTextForValue (value) : juce::String(), false);
    juce::TextEditor::escapePressed();
}

void TextEditorWithMinMaxDouble::focusLost (FocusChangeType cause)
{
    const juce::Component::SafePointer<TextEditorWithMinMaxDouble> alive (this);

    // Compares with the text the field would show, empty before any value, so focus loss without
    // an edit reports nothing.
    if (getText() != (hasValue ? getTextForValue (value) : juce::String()))
        commitText();

    if (alive != nullptr)
        juce::TextEditor::focusLost (cause);
}

//==============================================================================
EditableLabelWithMinMaxDouble::EditableLabelWithMinMaxDouble (double min, double max, int numDecimals,
                                                              const juce::String& textAfter)
    : juce::Label ({}, {}), value (min), minimum (min), maximum (max), decimals (numDecimals), suffix (textAfter)
{
    // Edits on a single click; losing focus keeps the typed changes.
    setEditable (true, false, false);
}

juce::String EditableLabelWithMinMaxDouble::getTextForValue (double v) const
{
    return formatDecimals (v, decimals) + suffix;
}

void EditableLabelWithMinMaxDouble::setValue (double newValue)
{
    if (! inRange (newValue, minimum, maximum))
        return;

    value = newValue;
    setText (getTextForValue (value), juce::dontSendNotification);
}

void EditableLabelWithMinMaxDouble::commitText()
{
    // Read in single precision, as the stored tempo is.
    const auto candidate = readLeadingDouble (getText());
    const juce::Component::SafePointer<EditableLabelWithMinMaxDouble> alive (this);

    // The FLT_MAX bound keeps the float cast defined and also refuses a NaN.
    if (candidate && std::abs (*candidate) <= (double) FLT_MAX)
    {
        // The range check, the stored value and the report all use this rounded value, not the
        // typed one.
        const double x = (double) (float) *candidate;

        if (inRange (x, minimum, maximum))
        {
            value = x;
            if (onValueChange)
                onValueChange (x);
        }
    }

    // Redraws from the held value whether or not the text was taken, so a refused edit shows the
    // old value.
    if (alive != nullptr)
        setText (getTextForValue (value), juce::dontSendNotification);
}

void EditableLabelWithMinMaxDouble::textWasEdited()
{
    // Runs after the label's edit ends, and commits the typed text.
    commitText();
}
