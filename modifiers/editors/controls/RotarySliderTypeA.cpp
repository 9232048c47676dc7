/*
 * Implements the titled knob. The inner slider uses the owner's formatter or parser for text when
 * one is set, and falls back to juce::Slider otherwise. It reports hover through the owner's
 * onHoverChanged after the base class has handled the event. The component lays the title out
 * above the slider inside both margins, sizes the slider's text box on every resize, and keeps its
 * own ParamController attached to the slider for its lifetime.
 */
#include "modifiers/editors/controls/RotarySliderTypeA.h"

RotarySliderTypeA::InnerRotarySlider::InnerRotarySlider (RotarySliderTypeA& o)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow), owner (o)
{
}

juce::String RotarySliderTypeA::InnerRotarySlider::getTextFromValue (double value)
{
    // An empty function falls back to the slider's own text, which adds the suffix; a set
    // formatter supplies the whole text.
    if (valueFormatter)
        return valueFormatter (value);

    return juce::Slider::getTextFromValue (value);
}

double RotarySliderTypeA::InnerRotarySlider::getValueFromText (const juce::String& text)
{
    if (valueParser)
        return valueParser (text);

    return juce::Slider::getValueFromText (text);
}

void RotarySliderTypeA::InnerRotarySlider::mouseEnter (const juce::MouseEvent& e)
{
    // The base handler runs first, so the slider's own hover handling is done before the owner
    // hears of it.
    juce::Slider::mouseEnter (e);

    if (owner.onHoverChanged)
        owner.onHoverChanged (true);
}

void RotarySliderTypeA::InnerRotarySlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);   // removes the pop-up value display

    if (owner.onHoverChanged)
        owner.onHoverChanged (false);
}

//==============================================================================
RotarySliderTypeA::RotarySliderTypeA (const juce::String& title, std::initializer_list<float> proportions,
                                      Margins outer, Margins inner)
    : slider (*this), outerMargin (outer), innerMargin (inner)
{
    // Only a three-value list is read, and its middle value is ignored; a list of one or two
    // values keeps both defaults.
    if (proportions.size() == 3)
    {
        titleProportion = proportions.begin()[0];
        textBoxProportion = proportions.begin()[2];
    }

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (juce::Font (15.0f));

    slider.setLookAndFeel (&knobLookAndFeel);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (slider);
}

RotarySliderTypeA::~RotarySliderTypeA()
{
    // The look-and-feel member is declared after the slider, so it is destroyed first; detaching
    // it here stops the slider from pointing at it.
    slider.setLookAndFeel (nullptr);
}

void RotarySliderTypeA::resized()
{
    // The inner width is the width less both margins on each side; e.g. 100 px with the default 2
    // px margins leaves 92.
    const int w = getWidth() - (outerMargin.getLeft() + outerMargin.getRight() + innerMargin.getLeft()
                                + innerMargin.getRight());
    const int h = getHeight() - (outerMargin.getTop() + outerMargin.getBottom() + innerMargin.getTop()
                                 + innerMargin.getBottom());
    const int x = outerMargin.getLeft() + innerMargin.getLeft();
    const int y = outerMargin.getTop() + innerMargin.getTop();

    const int width = juce::jmax (0, w);
    const int height = juce::jmax (0, h);
    // E.g. an inner height of 80 with share 0.25 gives a 20 px title and a 60 px slider; jmin
    // stops a share above 1 from exceeding the height.
    const int titleHeight = juce::jmin (height, (int) ((float) height * titleProportion));

    titleLabel.setBounds (x, y, width, titleHeight);
    slider.setBounds (x, y + titleHeight, width, height - titleHeight);
    // Set on each resize because the text box height follows the inner height (80 x 0.25 = 20 px);
    // passing the current editable state keeps it unchanged.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, ! slider.isTextBoxEditable(), width,
                            (int) ((float) height * textBoxProportion));
}
