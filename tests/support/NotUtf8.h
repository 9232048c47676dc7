#pragma once

#include <string>
#include <vector>

// Byte sequences that are no UTF-8, one of each family that names and texts from strangers
// hold: JUCE 7.0.5's strings counted some of them shorter than they copied them.
namespace NotUtf8
{
struct Sequence
{
    const char* family;
    std::string bytes;
};

inline const std::vector<Sequence>& sequences()
{
    static const std::vector<Sequence> all {
        { "overlong zero", "\xc0\x80" },
        { "overlong letter", "\xc1\x81" },
        { "overlong in three bytes", "\xe0\x80\xaf" },
        { "lead byte F8", "\xf8\x80\x80\x80" },
        { "lead byte FC", "\xfc\x80\x80\x80\x80\x80" },
        { "lead byte FF", "\xff" },
        { "lone high surrogate", "\xed\xa0\x80" },
        { "lone low surrogate", "\xed\xbf\xbf" },
        { "two-byte sequence cut short", "\xc3" },
        { "three-byte sequence cut short", "\xe2\x82" },
        { "four-byte sequence cut short", "\xf0\x9f\x98" },
    };
    return all;
}

inline std::string repeated (const std::string& bytes, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += bytes;
    return text;
}

// The bytes in a name, several times and with more after them than the spare room JUCE rounds a
// string's storage up to, so that a string counted short is written past its storage's end.
inline std::string inName (const std::string& bytes, const std::string& tail = "0123456789abcdef0123456789abcdef")
{
    return repeated (bytes, 8) + tail;
}

// Names that an old archive leaves, written in an 8-bit code page: one byte that is no UTF-8
// among plain letters, a lead byte with no continuation after it or a continuation byte alone,
// with more after it than the spare room JUCE rounds a string's storage up to; a name whose last
// byte is a lead byte; then the other families in names (inName). Each a bare name, to which a
// caller may add an extension.
inline std::vector<Sequence> names()
{
    std::vector<Sequence> all {
        { "E0 (Latin-1 a with grave)", "\xe0 la recherche du temps perdu" },
        { "C0 (Latin-1 A with grave)", "\xc0 bout de souffle" },
        { "F0 (Latin-1 eth)", "\xf0rum lifandi manna" },
        { "80 (Windows-1252 euro sign)", "Price 100\x80 special edition" },
        { "ends in a lead byte", "Chansons \xe0" },
    };

    for (const auto& sequence : sequences())
        all.push_back ({ sequence.family, inName (sequence.bytes) });

    return all;
}
}
