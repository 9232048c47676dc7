/*
 * Edits the song's memo in the Information dialog; every change of the text is written straight
 * into the document, which is also marked changed, so closing the dialog needs no further step.
 */
#include "editors/bars/InfoView.h"

#include "core/TrevantDocument.h"

InfoView::InfoView (TrevantDocument& doc)
    : document (doc)
{
    editor.setMultiLine (false);
    editor.setTextToShowWhenEmpty ("<Free description>", juce::Colour (0xff808080));
    // Without a change message this fill does not mark the song changed when the dialog opens.
    editor.setText (document.memo, false);
    editor.onTextChange = [this] { memoChanged(); };
    // Escape goes on to the dialog, which closes; the memo is already kept as it is typed.
    editor.setEscapeAndReturnKeysConsumed (false);

    addAndMakeVisible (label);
    addAndMakeVisible (editor);
    setSize (defaultSize, defaultSize);
}

void InfoView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The label is 20 px tall, shrinking only when the view is under 40 px; the clamps keep both
    // sizes from going negative.
    const int labelHeight = juce::jmin (h - 20, 20);

    label.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, labelHeight));
    editor.setBounds (10, 10 + labelHeight, juce::jmax (0, w - 20), juce::jmax (0, h - 20 - labelHeight));
}

void InfoView::memoChanged()
{
    document.memo = editor.getText();
    document.markChanged();
}
