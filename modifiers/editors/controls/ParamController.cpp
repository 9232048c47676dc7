/*
 * Draws the program's sliders and their text boxes. A rotary knob gets a tick for each selectable
 * value, or a solid arc when there are too many, and a pointer from the centre. A linear slider
 * gets a line track with a small rectangular thumb. The layout puts the text box on the requested
 * side and insets the track by the thumb radius. Value boxes use a 15 pt font, and labels fit
 * their text onto as many lines as their height allows.
 */
#include "modifiers/editors/controls/ParamController.h"

#include <cmath>

namespace
{
const juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    using S = juce::Slider;
    return style == S::LinearHorizontal || style == S::LinearBar || style == S::TwoValueHorizontal
        || style == S::ThreeValueHorizontal;
}

// A point at the given distance from the centre along an angle measured clockwise from 12 o'clock.
juce::Point<float> alongAngle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
}

juce::Colour ParamController::scaleColourFor (juce::Colour outline)
{
    // Each channel moves 2/7 of the way toward white and alpha is kept: a channel of 51 becomes
    // 255 - 204 × 0.714, which is truncated to 109.
    auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) * 0.71428573f); };
    return juce::Colour (lighten (outline.getRed()), lighten (outline.getGreen()), lighten (outline.getBlue()),
                         outline.getAlpha());
}

int ParamController::valueCountOf (const juce::Slider& slider)
{
    const auto range = slider.getRange();
    const double interval = slider.getInterval();

    // A zero, negative or NaN interval, or an infinite range, counts as no discrete values.
    if (! (interval > 0.0) || ! std::isfinite (range.getLength()))
        return 0;

    // A range of 0 to 100 in steps of 10 gives 10 steps and 11 values. A negative count, or one
    // above a million steps, gives 0.
    const double steps = std::round (range.getLength() / interval);   // halves away from zero
    return steps < 0.0 || steps > 1.0e6 ? 0 : (int) steps + 1;
}

void ParamController::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    using namespace juce;

    const auto bounds = Rectangle<int> (x, y, jmax (0, width), jmax (0, height)).toFloat();
    const auto centre = bounds.getCentre();
    const float radius = jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    // A range of one value has no proportion (0 / 0): the pointer rests at the start.
    const float position = std::isfinite (sliderPos) ? jlimit (0.0f, 1.0f, sliderPos) : 0.0f;
    // The proportion is clamped, so a value outside the range still points at one end of the
    // sweep.
    const float valueAngle = startAngle + position * (endAngle - startAngle);

    g.setColour (scaleColourFor (slider.findColour (Slider::rotarySliderOutlineColourId)));

    const int count = valueCountOf (slider);

    // When there are more values than maxTickCount, a solid arc at 80% of the radius replaces the
    // ticks; a count of 0 draws neither.
    if (count > maxTickCount)
    {
        Path arc;
        arc.addCentredArc (centre.x, centre.y, radius * 0.8f, radius * 0.8f, 0.0f, startAngle, endAngle, true);
        g.strokePath (arc, roundStroke (3.0f));
    }
    else if (count >= 1)
    {
        // A knob of a single value has no spacing to divide; its one tick sits at the start.
        const int intervals = count - 1;
        Path ticks;

        for (int i = 0; i < count; ++i)
        {
            // The ticks are spaced evenly across the sweep: for example, 11 values over 270
            // degrees sit 27 degrees apart.
            const float angle = intervals > 0 ? startAngle + (float) i * (endAngle - startAngle) / (float) intervals
                                              : startAngle;
            ticks.startNewSubPath (alongAngle (centre, radius * 0.8f, angle));
            // Each tick runs from 80% of the radius out to the edge.
            ticks.lineTo (alongAngle (centre, radius, angle));
        }

        g.strokePath (ticks, roundStroke (2.0f));
    }

    Path pointer;
    pointer.startNewSubPath (centre);
    // The pointer reaches only as far as the inner end of the ticks.
    pointer.lineTo (alongAngle (centre, radius * 0.8f, valueAngle));
    g.setColour (slider.findColour (Slider::thumbColourId));
    g.strokePath (pointer, roundStroke (3.0f));
}

void ParamController::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    using namespace juce;

    const bool horizontal = isHorizontalStyle (style);
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    Path track;
    if (horizontal)
    {
        track.startNewSubPath (fx, fy + fh / 2.0f);
        track.lineTo (fx + fw, fy + fh / 2.0f);
    }
    else
    {
        track.startNewSubPath (fx + fw / 2.0f, fy + fh);
        track.lineTo (fx + fw / 2.0f, fy);
    }

    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (track, roundStroke (3.0f));

    // sliderPos is already a pixel position along the track: an x for horizontal styles and a y
    // for the others.
    const auto thumbCentre = horizontal ? Point<float> (sliderPos, fy + fh / 2.0f)
                                        : Point<float> (fx + fw / 2.0f, sliderPos);
    g.setColour (slider.findColour (Slider::thumbColourId));
    // The thumb is always 3 px wide and 10 px tall, whichever way the slider runs.
    g.fillRect (Rectangle<float> (3.0f, 10.0f).withCentre (thumbCentre));
}

juce::Slider::SliderLayout ParamController::getSliderLayout (juce::Slider& slider)
{
    using namespace juce;

    const auto local = slider.getLocalBounds();
    const int W = local.getWidth(), H = local.getHeight();
    const int tw = jmax (0, slider.getTextBoxWidth());
    const int th = jmax (0, slider.getTextBoxHeight());
    const auto position = slider.getTextBoxPosition();

    Slider::SliderLayout layout;
    layout.sliderBounds = local;

    // A bar slider draws its value over the fill, so the text box takes the whole area and the
    // fill is inset by one pixel.
    if (slider.isBar())
    {
        if (position != Slider::NoTextBox)
            layout.textBoxBounds = local;

        layout.sliderBounds = local.reduced (1);
        return layout;
    }

    switch (position)
    {
        case Slider::TextBoxLeft:
            layout.textBoxBounds = { 0, (H - th) / 2, tw, th };
            layout.sliderBounds.removeFromLeft (jmin (W, tw));
            break;
        case Slider::TextBoxRight:
            // For a 200 × 20 slider with the 50 × 20 box of a percent slider, the box sits at x
            // 150, y 0, and the track keeps 150 px before the thumb inset.
            layout.textBoxBounds = { W - tw, (H - th) / 2, tw, th };
            layout.sliderBounds.removeFromRight (jmin (W, tw));
            break;
        case Slider::TextBoxAbove:
            layout.textBoxBounds = { (W - tw) / 2, 0, tw, th };
            layout.sliderBounds.removeFromTop (jmin (H, th));
            break;
        case Slider::TextBoxBelow:
            layout.textBoxBounds = { (W - tw) / 2, H - th, tw, th };
            layout.sliderBounds.removeFromBottom (jmin (H, th));
            break;
        case Slider::NoTextBox:
        default:
            break;
    }

    if (! slider.isRotary())
    {
        // A linear track is inset by the thumb radius at both ends, so the thumb stays inside at
        // the extremes.
        const int indent = getSliderThumbRadius (slider);

        if (slider.isHorizontal())
            layout.sliderBounds.reduce (indent, 0);
        else if (slider.isVertical())
            layout.sliderBounds.reduce (0, indent);
    }

    return layout;
}

juce::Label* ParamController::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // Value boxes use a 15 pt font, whatever font the base look gives them.
    label->setFont (juce::Font (15.0f));
    return label;
}

void ParamController::drawLabel (juce::Graphics& g, juce::Label& label)
{
    using namespace juce;

    g.fillAll (label.findColour (Label::backgroundColourId));

    // While the label is being edited its text editor shows instead, so only the background is
    // drawn.
    if (label.isBeingEdited())
        return;

    const Font font (getLabelFont (label));
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    // The label gets as many lines as its font fits into the height, at least one: a 40 px area
    // with a 15 px font allows 2.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}
