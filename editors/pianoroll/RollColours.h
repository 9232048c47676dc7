#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours of the piano roll, its value lanes and the ruler.
namespace RollColours
{
inline const juce::Colour background { 0xff1f1f1f };
inline const juce::Colour lightBeat { background.brighter (0.05f) };    // 0xff292929
inline const juce::Colour gridLine { 0xff3d3d3d };
inline const juce::Colour outOfScale { 0xff050505 };
inline const juce::Colour rubberBand { 0x80008000 };
inline const juce::Colour whiteKey { juce::Colour (0xffd3d3d3).brighter (0.4f) };   // 0xffdfdfdf
inline const juce::Colour blackKey { juce::Colour (0xff808080).brighter (0.4f) };   // 0xffa4a4a4
inline const juce::Colour mutedNote { 0xff808080 };
inline const juce::Colour selectionOutline { 0xffffffff };
inline const juce::Colour cornerIcon { 0xffd3d3d3 };
inline const juce::Colour litCell { 0xff808080 };

inline const juce::Colour laneBar { 0xff29a3cc };
inline const juce::Colour laneCap { 0xff1d7491 };
inline const juce::Colour mutedLaneCap { mutedNote.darker (0.4f) };   // 0xff5b5b5b

// Alpha of a note the modifier chain silenced.
constexpr juce::uint8 gatedAlpha = 0x40;

// The velocity gradient: blue-violet at 0 through blue, green and orange to red at 1. Each
// channel is mixed linearly between the two nearest of the five stops and rounded to 8 bits.
juce::Colour velocityColour (float velocity) noexcept;

// Light grey or grey for the keys of the keyboard strip (pitch classes C D E F G A B are white).
inline juce::Colour keyColour (bool white) noexcept { return white ? whiteKey : blackKey; }

// The beat stripes alternate every beat: steps of even beats dark, of odd beats lighter.
inline juce::Colour beatColour (int step, int stepsPerBeat) noexcept
{
    return step % (2 * stepsPerBeat) < stepsPerBeat ? background : lightBeat;
}
}
