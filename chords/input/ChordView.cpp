/*
 * Base of the chord editors: builds one-line chord buttons, sounds the chord through the audition
 * while a button is held, and lays buttons out in rows of fixed cells. A subclass adds its buttons
 * in its constructor, changes its chord in the onPress callback and then calls auditionChord.
 * auditionChord starts the notes and then tells the owner through onChordChanged. Typed field
 * values are taken on mouse-down before onPress runs, and mouse-up stops the sound.
 */
#include "chords/input/ChordView.h"

#include "core/Globals.h"
#include "ui/widgets/TextButtons.h"

namespace
{
// A chord button whose text is squeezed into its cell on one line: suffixes such as "sus2sus4"
// or "mM7b5" are wider than a seventh of the view and would otherwise end in "...".
class ChordButton : public TextButtonWithMouseState
{
public:
    using TextButtonWithMouseState::TextButtonWithMouseState;

    // Draws the look-and-feel background in the on or off colour, then the text fitted on one line
    // with a minimum horizontal scale of 0.5, so a long suffix shrinks instead of being cut. The
    // text is drawn at half alpha when the button is disabled.
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override
    {
        auto& lf = getLookAndFeel();
        lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId),
                                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

        g.setFont (lf.getTextButtonFont (*this, getHeight()));
        g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        // The vertical inset is 30% of the height, capped at 4 pixels; for a 22-pixel row 30% is
        // more than 4, so the cap applies.
        g.drawFittedText (getButtonText(), getLocalBounds().reduced (2, juce::jmin (4, proportionOfHeight (0.3f))),
                          juce::Justification::centred, 1, 0.5f);
    }
};
}

ChordView::ChordView (TrevantDocument& d) : document (d), audition (d)
{
    setOpaque (true);
}

ChordView::~ChordView() = default;

void ChordView::paint (juce::Graphics& g)
{
    g.fillAll (defaultBackgroundColour);
}

void ChordView::auditionChord()
{
    // The notes start before the owner is told, so the panel is notified about the chord that is
    // already sounding.
    audition.start (getChord().getNotes());
    chordChanged();
}

void ChordView::chordChanged()
{
    if (onChordChanged)
        onChordChanged();
}

TextButtonWithMouseState& ChordView::addChordButton (juce::OwnedArray<TextButtonWithMouseState>& buttons, const juce::String& text,
                                                     int radioGroup, bool clickTogglesState, std::function<void()> onPress)
{
    auto* button = buttons.add (new ChordButton (text, {}));
    button->setClickingTogglesState (clickTogglesState);
    button->setRadioGroupId (radioGroup);
    button->setWantsKeyboardFocus (false);
    button->setMouseClickGrabsKeyboardFocus (false);
    // Typed values are taken before press runs, so a number left in an editor reaches the chord
    // before the button changes it and sounds it.
    button->onMouseDown = [this, press = std::move (onPress)]
    {
        takeTypedValues();

        if (press != nullptr)
            press();
    };
    // Any chord button's release stops the audition, whichever button started it.
    button->onMouseUp = [this] { releaseAudition(); };
    addAndMakeVisible (button);
    return *button;
}

void ChordView::addLabel (juce::Component& owner, juce::Label& label, const juce::String& text)
{
    label.setName (text);
    label.setText (text, juce::dontSendNotification);
    owner.addAndMakeVisible (label);
}

void ChordView::layoutButtonRows (juce::Rectangle<int>& area, int cellWidth, juce::OwnedArray<TextButtonWithMouseState>& buttons,
                                  const std::function<bool (int)>& isShown)
{
    juce::Rectangle<int> row;
    int shown = 0;

    for (int i = 0; i < buttons.size(); ++i)
    {
        // A filtered-out button takes no cell and does not count toward the row break, so the
        // shown buttons pack together; with seven per row, the eighth shown button opens a second
        // row.
        if (isShown && ! isShown (i))
        {
            buttons[i]->setBounds ({});
            continue;
        }

        if (shown % buttonsPerRow == 0)
            row = area.removeFromTop (buttonRowHeight);

        buttons[i]->setBounds (row.removeFromLeft (cellWidth));
        ++shown;
    }
}

juce::Rectangle<int> ChordView::getContentArea() const
{
    // The jmax calls keep the size at zero when the view is narrower or shorter than twice the
    // margin.
    return { margin, margin, juce::jmax (0, getWidth() - 2 * margin), juce::jmax (0, getHeight() - 2 * margin) };
}
