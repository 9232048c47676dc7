/*
 * Paints the mute, solo and record cells: state 1 takes its column's colour, any other state the
 * text button colour, brightened by 0.1 under the mouse, with a white letter.
 */
#include "ui/widgets/MuteSoloRecButtons.h"

MuteSoloRecButtons::MuteSoloRecButtons() : ConitguousButton (true, 3, 1, 5.0f)
{
}

juce::String MuteSoloRecButtons::getCellText (int column, int)
{
    switch (column)
    {
        case 0: return "Mute";
        case 1: return "Solo";
        case 2: return "Rec";
        // Other columns get empty text; the row is ignored.
        default: return {};
    }
}

void MuteSoloRecButtons::paintCell (int state, bool, bool isHovered, bool, int column, int, juce::Graphics& g,
                                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    static const juce::uint32 litColours[] = { muteColour, soloColour, recordColour };
    static const char* const letters[] = { "M", "S", "R" };

    // Keeps column a valid index into both tables.
    if (column < 0 || column > 2)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Limits fillAll to this cell; the saved state restores the clip.
    g.reduceClipRegion (cellOutline);

    auto fill = state == 1 ? juce::Colour (litColours[column]) : findColour (juce::TextButton::buttonColourId);

    if (isHovered)
        fill = fill.brighter (0.1f);

    g.fillAll (fill);
    g.setColour (juce::Colours::white);
    g.drawText (letters[column], cellBounds, juce::Justification::centred, true);
}
