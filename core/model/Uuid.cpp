/*
 * Builds random uuid text and seeds from one generator per thread. Each generator is seeded once,
 * on its first use in that thread, so calls need no lock and threads share no generator state.
 */
#include "core/model/Uuid.h"

namespace
{
// One generator per thread, seeded from the system once.
juce::Random& threadGenerator()
{
    thread_local juce::Random generator = []
    {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();
    return generator;
}
}

juce::String makeUuid()
{
    auto& random = threadGenerator();
    juce::uint8 bytes[16];

    for (auto& byte : bytes)
        byte = (juce::uint8) random.nextInt (256);

    // Version 4, variant 1 (RFC 4122), as JUCE's Uuid sets them.
    bytes[6] = (juce::uint8) ((bytes[6] & 0x0f) | 0x40);
    bytes[8] = (juce::uint8) ((bytes[8] & 0x3f) | 0x80);

    static constexpr char digits[] = "0123456789abcdef";
    char text[33];

    for (int i = 0; i < 16; ++i)
    {
        // Each byte gives two digits, high half first: byte 0x4f gives '4' then 'f', so the 16
        // bytes fill 32 characters before the terminator.
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }

    text[32] = 0;
    return juce::String (text);
}

juce::int64 makeRandomSeed()
{
    return threadGenerator().nextInt64();
}
