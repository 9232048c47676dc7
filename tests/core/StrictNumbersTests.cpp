/*
 * Checks the StrictNumbers parsers and the XmlText getters that use them. The int parser reads
 * like atoi, but returns nullopt on overflow. The real parser reads to the nearest double, going
 * to infinity or zero when out of range. The getters must read back exactly what JUCE's writer
 * wrote, so a file saved again keeps its text. intOf and doubleOf hand each string to the parser
 * as a pointer and length.
 */
#include "core/files/StrictNumbers.h"
#include "core/files/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace
{
std::optional<int> intOf (const std::string& text) { return StrictNumbers::parseInt (text.data(), text.size()); }
double doubleOf (const std::string& text) { return StrictNumbers::parseDouble (text.data(), text.size()); }
}

TEST (StrictNumbers, IntegersReadAsAtoiWithoutOverflow)
{
    // Leading whitespace and a sign are accepted, and reading stops at the first non-digit, so
    // "1.9" gives 1 and "0e8446191032" gives 0. Text with no digits gives 0, and a value outside
    // int's range, on either side, gives nullopt.
    const std::vector<std::pair<std::string, std::optional<int>>> cases {
        { "12", 12 }, { "  -7x", -7 }, { "+5", 5 }, { "\t\n3", 3 }, { "abc", 0 }, { "", 0 }, { "-", 0 },
        { "007", 7 }, { "2147483647", 2147483647 }, { "-2147483648", std::numeric_limits<int>::min() },
        { "2147483648", std::nullopt }, { "-2147483649", std::nullopt },
        { "99999999999999999999999999999999", std::nullopt }, { "0e8446191032", 0 }, { "1.9", 1 },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (intOf (text), expected) << "'" << text << "'";
}

TEST (StrictNumbers, RealNumbersReadToTheNearestDoubleWithoutOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An exponent marker with no digits after it is ignored, so "1e" reads as 1. Overflowing
    // values go to signed infinity and underflowing ones to 0. inf and Infinity are accepted, and
    // 30 digits round to the nearest double rather than being cut off.
    const std::vector<std::pair<std::string, double>> cases {
        { "1.0", 1.0 }, { "0.7086614370346069", 0.7086614370346069 }, { "-0.125", -0.125 }, { ".5", 0.5 },
        { "5.", 5.0 }, { "1e3", 1000.0 }, { "1E-2", 0.01 }, { "  +2.5e+1", 25.0 }, { "12abc", 12.0 },
        { "1e", 1.0 }, { "1e+", 1.0 }, { "abc", 0.0 }, { "", 0.0 }, { ".", 0.0 }, { "-", 0.0 },
        { "0e8446191032", 0.0 }, { "1e8446191032", inf }, { "-1e99999", -inf }, { "1e-99999", 0.0 },
        { "-inf", -inf }, { "Infinity", inf }, { "1" + std::string (400, '0'), inf },
        { "0." + std::string (400, '0') + "1", 0.0 }, { "123456789012345678901234567890", 1.2345678901234568e29 },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (doubleOf (text), expected) << "'" << text.substr (0, 40) << "'";

    // NaN is checked with isnan, because NaN never compares equal to itself under EXPECT_EQ.
    EXPECT_TRUE (std::isnan (doubleOf ("nan")));
    EXPECT_TRUE (std::isnan (doubleOf (" -NaN")));
}

// What the writer writes reads back to a value the writer writes as the same text, so a song
// saved again is the same file. (JUCE's own reader drops digits after the 18th, zeros after the
// point included; ours reads them all.)
TEST (StrictNumbers, WhatTheWriterWritesReadsBackToTheSameText)
{
    // A fixed seed makes the 20000 values the same on every run.
    juce::Random random (42);

    for (int i = 0; i < 20000; ++i)
    {
        // The value is uniform in (-0.5, 0.5) scaled by a random power of ten, which spans tiny
        // and huge magnitudes. "f" holds the same value rounded through float, as float-derived
        // fields are written.
        const double value = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -30, 30 }));
        juce::XmlElement element ("e");
        element.setAttribute ("v", value);
        element.setAttribute ("f", (double) (float) value);
        element.setAttribute ("i", random.nextInt());

        for (auto* name : { "v", "f" })
        {
            juce::XmlElement again ("e");
            // The value read back with XmlText::getDouble is written again, and its text must
            // equal the first write.
            again.setAttribute (name, XmlText::getDouble (element, name, 0.0));
            EXPECT_EQ (again.getStringAttribute (name), element.getStringAttribute (name));
        }

        EXPECT_EQ (XmlText::getInt (element, "i", 0), element.getIntAttribute ("i"));
    }

    // Values our files hold, exactly.
    for (const double value : { 0.7086614370346069, 0.699999988079071, 1.0, 120.0, -0.125, 90.0 / 127.0 })
    {
        juce::XmlElement element ("e");
        element.setAttribute ("v", value);
        EXPECT_EQ (XmlText::getDouble (element, "v", 0.0), value);
    }

    juce::XmlElement missing ("e");
    EXPECT_EQ (XmlText::getInt (missing, "x", -3), -3);
    EXPECT_EQ (XmlText::getDouble (missing, "x", 2.5), 2.5);
    missing.setAttribute ("x", "99999999999");
    // "99999999999" overflows int, so getInt falls back to the default just as for a missing
    // attribute.
    EXPECT_EQ (XmlText::getInt (missing, "x", -3), -3);
}

// A number that does not fit its field reads as a missing one, so it is written back as the
// default, never as "inf".
TEST (StrictNumbers, RealNumbersThatDoNotFitTheirFieldReadAsMissing)
{
    const double floatMax = (double) std::numeric_limits<float>::max();
    struct Case { const char* text; double asDouble; float asFloat; };
    // getDouble turns NaN, infinity and overflow into its default of 2.5. getFloat also uses its
    // default, 0.25, for anything past float's largest value, but not for text that rounds to that
    // value. The halfway case rounds to even, which is 2^128, past float's range, so it reads as
    // missing. 1e-50 underflows to 0 as a float rather than counting as missing.
    const Case cases[] = {
        { "nan", 2.5, 0.25f }, { "-NaN", 2.5, 0.25f }, { "inf", 2.5, 0.25f }, { "-Infinity", 2.5, 0.25f },
        { "1e400", 2.5, 0.25f }, { "-1e400", 2.5, 0.25f },
        { "1e39", 1e39, 0.25f }, { "-1e39", -1e39, 0.25f }, { "3.5e38", 3.5e38, 0.25f },
        { "3.4028234663852886e38", floatMax, std::numeric_limits<float>::max() },
        { "-3.4028234663852886e38", -floatMax, -std::numeric_limits<float>::max() },
        { "3.402823466385289e38", 3.402823466385289e38, std::numeric_limits<float>::max() },   // as written
        { "3.4028235677973366e38", 3.4028235677973366e38, 0.25f },   // halfway to the next power of two
        { "1e-50", 1e-50, 0.0f }, { "0.5", 0.5, 0.5f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement element ("e");
        element.setAttribute ("v", c.text);
        EXPECT_EQ (XmlText::getDouble (element, "v", 2.5), c.asDouble);
        EXPECT_EQ (XmlText::getFloat (element, "v", 0.25f), c.asFloat);
    }

    juce::XmlElement missing ("e");
    EXPECT_EQ (XmlText::getFloat (missing, "v", 0.25f), 0.25f);
}
