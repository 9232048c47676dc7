#pragma once

#include "ui/widgets/MouseEnterExitCallback.h"
#include "ui/widgets/UpDownButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Number fields hold one value inside a closed range and keep it as the truth: the text is
// regenerated from the value after every commit and programmatic set, so a field never shows a
// value it does not hold. Return and focus loss commit what was typed (focus loss only when the
// text was changed); Escape shows the value again. Text without a number, out of range or not
// readable is refused and the value is shown again; nothing is reported.

// A text editor reporting the mouse entering and leaving it.
class TextEditorEx : public juce::TextEditor, public MouseEnterExitCallback
{
public:
    explicit TextEditorEx (const juce::String& componentName = {}) : juce::TextEditor (componentName) {}

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
};

// An int shown as prefix + number + suffix, or through the formatter. Typed text is read through
// the parser, or as the leading integer after the prefix's character count (the prefix's
// characters are skipped, not compared).
class TextEditorWithMinMaxInt : public TextEditorEx
{
public:
    TextEditorWithMinMaxInt (int minimum, int maximum, int initialValue, const juce::String& prefix,
                             const juce::String& suffix);

    int value = 0;
    int minimum = 0;
    int maximum = 0;
    juce::String prefix;
    juce::String suffix;
    // A committed value: typed (also the value already held) or set with notify.
    std::function<void (int)> onValueChange;
    // Optional: the text of a value, in place of prefix + number + suffix.
    std::function<juce::String (int)> formatter;
    // Optional: the value of a typed text, in place of the default reading; a result outside the
    // range refuses the text.
    std::function<int (const juce::String&)> parser;

    // False, changing nothing, for a value outside the range; otherwise stores and shows it and
    // reports it when notify.
    bool setValue (int newValue, bool notify);
    int getValue() const noexcept { return value; }

    // Reads the typed text (Return, or focus loss after an edit).
    void commitText();

    // Reads the typed text when it differs from what the field shows for its value: an edit left
    // in the field as it loses the keys, or as the dialog holding it closes.
    void commitEdit();

    // The text the field shows for a value.
    juce::String getTextForValue (int v) const;

    void focusLost (FocusChangeType) override;

protected:
    void returnPressed() override;
    void escapePressed() override;

private:
    void showValue();
};

// The int field with up and down triangle cells in its right 20 pixels, stepping the value by 1
// within the range (once per press), from a number typed in the field and not yet taken too.
// Owners reach the field and its callbacks through editor.
class TextEditorWithMinMaxIntWithUpDownButton : public juce::Component
{
public:
    static constexpr int buttonWidth = 20;

    TextEditorWithMinMaxIntWithUpDownButton (int minimum, int maximum, int initialValue, const juce::String& prefix,
                                             const juce::String& suffix);

    TextEditorWithMinMaxInt editor;
    UpDownButtons upDownButtons;

    int getValue() const noexcept { return editor.value; }

    void resized() override;
};

// The stepping field for a MIDI note 0..127, shown and typed as a note name ("C3" is 60).
class TextEditorForNoteNoWithUpDownButton : public TextEditorWithMinMaxIntWithUpDownButton
{
public:
    explicit TextEditorForNoteNoWithUpDownButton (int initialNote);
};

// A double shown with a fixed number of decimals and a suffix. No text until the first setValue.
class TextEditorWithMinMaxDouble : public juce::TextEditor
{
public:
    TextEditorWithMinMaxDouble (double minimum, double maximum, int decimals, const juce::String& suffix);

    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;
    juce::String suffix;
    std::function<void (double)> onValueChange;

    // False, changing nothing, unless minimum <= value <= maximum (a NaN is refused).
    bool setValue (double newValue, bool notify);
    double getValue() const noexcept { return value; }

    void commitText();
    juce::String getTextForValue (double v) const;

    void focusLost (FocusChangeType) override;

protected:
    void returnPressed() override;
    void escapePressed() override;

private:
    bool hasValue = false;
};

// A label holding a double, edited in place on a single click (the tempo and beat fields). Typed
// text is read in single precision: "120.1" stores 120.09999847412109375. Return and focus loss
// commit a changed text, Escape discards the edit.
class EditableLabelWithMinMaxDouble : public juce::Label
{
public:
    EditableLabelWithMinMaxDouble (double minimum, double maximum, int decimals, const juce::String& suffix);

    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = 0;
    juce::String suffix;
    // A committed edit; setValue does not report.
    std::function<void (double)> onValueChange;

    // Inside the range: stores and shows the value without any report; outside: nothing.
    void setValue (double newValue);
    double getValue() const noexcept { return value; }

    void commitText();
    juce::String getTextForValue (double v) const;

protected:
    void textWasEdited() override;
};
