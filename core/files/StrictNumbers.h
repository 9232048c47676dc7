#pragma once

#include <cstddef>
#include <optional>

// Numbers read from files and host chunks by our own reader: no overflow and no undefined
// behaviour whatever the text (JUCE's number readers overflow signed integers on long digit
// runs and exponents). They accept what JUCE's readers accept; real numbers read to the
// nearest double of all their digits, so what JUCE writes reads back to what it was written
// from.
namespace StrictNumbers
{
    // As C's atoi reads text: leading blanks, an optional sign, the decimal digits up to the
    // first other character; 0 when there are none. A value outside the int range is none.
    std::optional<int> parseInt (const char* text, size_t length) noexcept;

    // Leading blanks, an optional sign, then "nan", "inf", or digits with an optional point and
    // an optional exponent, up to the first other character; 0 when there is no number. The
    // value is the nearest double; beyond the range of a double it is an infinity, below it 0.
    double parseDouble (const char* text, size_t length) noexcept;
}
