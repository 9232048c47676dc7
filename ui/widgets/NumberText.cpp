/*
 * Reads the leading integer or decimal number of a text after optional white space and one sign,
 * giving nothing when no digit follows or the value does not fit the type. Both readers share
 * skipSpaceAndSign, which reports the sign separately, so the digits are read as a magnitude and
 * negated at the end.
 */
#include "ui/widgets/NumberText.h"

#include <cmath>
#include <limits>

namespace
{
juce::String::CharPointerType skipSpaceAndSign (const juce::String& text, bool& negative)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();
    negative = false;

    // Only one sign is taken, so in "--5" or "+-5" a sign is left at p and both readers refuse it.
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    return p;
}
}

std::optional<int> readLeadingInt (const juce::String& text)
{
    bool negative = false;
    auto p = skipSpaceAndSign (text, negative);

    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;

    juce::int64 magnitude = 0;
    // The negative limit is one larger, so "-2147483648" reaches magnitude 2147483648, equals the
    // limit and negates into int's minimum.
    const juce::int64 limit = negative ? -(juce::int64) std::numeric_limits<int>::min()
                                       : (juce::int64) std::numeric_limits<int>::max();

    while (juce::CharacterFunctions::isDigit (*p))
    {
        magnitude = magnitude * 10 + (*p - '0');
        // The check runs after each digit, so magnitude stays at most limit * 10 + 9, inside
        // int64; "2147483648" passes the positive limit by one and reads as nothing.
        if (magnitude > limit)
            return std::nullopt;
        ++p;
    }

    return (int) (negative ? -magnitude : magnitude);
}

std::optional<double> readLeadingDouble (const juce::String& text)
{
    bool negative = false;
    auto p = skipSpaceAndSign (text, negative);

    const bool startsWithDigit = juce::CharacterFunctions::isDigit (*p);
    // ".5" is accepted, while a lone "." or an exponent without digits is refused.
    const bool startsWithPointDigit = *p == '.' && juce::CharacterFunctions::isDigit (p[1]);

    if (! startsWithDigit && ! startsWithPointDigit)
        return std::nullopt;

    const double magnitude = juce::CharacterFunctions::readDoubleValue (p);

    if (! std::isfinite (magnitude))
        return std::nullopt;

    return negative ? -magnitude : magnitude;
}
