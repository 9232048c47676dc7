/*
 * Maps a velocity to an opaque colour by mixing, channel by channel, the two neighbouring entries
 * of a five-stop table.
 */
#include "editors/pianoroll/RollColours.h"

#include <array>
#include <cmath>

namespace RollColours
{
juce::Colour velocityColour (float velocity) noexcept
{
    static constexpr std::array<juce::uint32, 5> stops { 0xff7274dc, 0xff58a2d5, 0xff50d24c, 0xffd19a48, 0xffd86664 };

    // NaN and infinities become 0, and other values are clamped to [0, 1].
    const float v = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;
    const float f = 4.0f * v;
    const int a = juce::jlimit (0, 4, (int) f);
    const float t = f - (float) a;
    const juce::Colour from (stops[(size_t) a]);
    // Example: 0.3 gives f 1.2, so the colour is 20% of the way from stop 1 to stop 2. At 1.0, a
    // is 4 and t is 0, so the wrap to stop 0 adds nothing.
    const juce::Colour to (stops[(size_t) ((a + 1) % 5)]);

    const auto mix = [t] (juce::uint8 x, juce::uint8 y)
    {
        const float channel = ((float) x / 255.0f) * (1.0f - t) + ((float) y / 255.0f) * t;
        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (channel * 255.0f));
    };

    return juce::Colour (mix (from.getRed(), to.getRed()), mix (from.getGreen(), to.getGreen()),
                         mix (from.getBlue(), to.getBlue()));
}
}
