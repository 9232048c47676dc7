#include "support/NotUtf8.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// JUCE's strings over names whose bytes are no UTF-8, as the system hands them over (a folder
// named in Latin-1, a name cut short): the calls the program makes on them (the UTF-32 and wide
// forms, tokens, a path taken apart and put together, a parent folder, the working folder) stay
// inside the string's block and end, as the address checker sees; a path keeps its bytes and
// comes apart only at its real separators. Well-formed UTF-8 reads as it always did, byte for byte.

namespace
{
// Every family of NotUtf8 in a name, and the names a person met: a folder named in Latin-1, one
// whose last byte is a continuation byte that JUCE read as a separator, an overlong separator.
std::vector<NotUtf8::Sequence> namesToTry()
{
    auto names = NotUtf8::names();
    names.push_back ({ "Latin-1 u with diaeresis", "M\xfcsik" });
    names.push_back ({ "continuation byte AF after a dot", "x.\xaf" });
    names.push_back ({ "continuation byte AF alone", "\xaf" });
    names.push_back ({ "overlong separator", "a\xc0\xaf" "b" });
    names.push_back ({ "dots and a lead byte", "..\xe0" });
    return names;
}

juce::String stringOfBytes (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.c_str()));
}

std::string bytesOfString (const juce::String& text)
{
    return text.toStdString();
}

// How many characters a walk from the start takes to reach the terminating null, and whether it
// lands on it (not past it).
struct Walk
{
    size_t steps = 0;
    bool landsOnTheEnd = false;
};

Walk walkForwards (const juce::String& text)
{
    Walk walk;
    const auto* end = text.toRawUTF8() + std::strlen (text.toRawUTF8());
    auto p = text.getCharPointer();
    while (p.getAddress() < end && ! p.isEmpty())
    {
        ++p;
        ++walk.steps;
    }
    walk.landsOnTheEnd = p.getAddress() == end;
    return walk;
}

// The same walk back from the end, character by character: it lands on the start.
Walk walkBackwards (const juce::String& text)
{
    Walk walk;
    const auto start = text.getCharPointer();
    auto p = start.findTerminatingNull();
    while (p > start)
    {
        --p;
        ++walk.steps;
    }
    walk.landsOnTheEnd = p == start;
    return walk;
}

std::string juceTextTempRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("text", "").getFullPathName().toStdString();
}
}

TEST (JuceText, NamesThatAreNoUtf8StayInTheirBlockAndKeepTheirBytesAndUtf8ReadsAsBefore)
{
    const auto root = juceTextTempRoot();
    ASSERT_EQ (::mkdir (root.c_str(), 0700), 0);
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();

    for (const auto& name : namesToTry())
    {
        SCOPED_TRACE (name.family);
        const auto text = stringOfBytes (name.bytes);
        ASSERT_EQ (bytesOfString (text), name.bytes);
        EXPECT_EQ (text.getNumBytesAsUTF8(), name.bytes.size());

        // Read a character at a time, forwards and back, it ends where its bytes end.
        const auto length = (size_t) text.length();
        const auto forwards = walkForwards (text);
        EXPECT_EQ (forwards.steps, length);
        EXPECT_TRUE (forwards.landsOnTheEnd);
        const auto backwards = walkBackwards (text);
        EXPECT_EQ (backwards.steps, length);
        EXPECT_TRUE (backwards.landsOnTheEnd);

        // Its other forms have a character for each of its own, none of them the end or a
        // separator that is not in its bytes.
        // (Each form is made in the string's own block, where the next one is made again.)
        EXPECT_EQ (text.toUTF32().length(), length);
        EXPECT_LE (juce::String (text.toUTF32()).getNumBytesAsUTF8(), name.bytes.size());
        EXPECT_EQ (std::wcslen (text.toWideCharPointer()), length);
        EXPECT_EQ (text.toUTF16().length(), length);
        EXPECT_EQ (text.containsChar ('/'), name.bytes.find ('/') != std::string::npos);
        EXPECT_EQ (text.containsChar ('.'), name.bytes.find ('.') != std::string::npos);
        EXPECT_LE (text.toUpperCase().getNumBytesAsUTF8(), name.bytes.size());
        EXPECT_EQ (bytesOfString (text + text), name.bytes + name.bytes);
        EXPECT_EQ (bytesOfString (text.substring (0, text.length())), name.bytes);
        EXPECT_EQ (bytesOfString (("  " + text + "  ").trim()), name.bytes);

        // A path through it comes apart at its separators only, each part the bytes between them.
        const auto folder = root + "/" + name.bytes;
        const auto path = folder + "/Kick.mid";
        juce::StringArray parts;
        parts.addTokens (stringOfBytes (path), "/", {});
        ASSERT_GE (parts.size(), 3);
        EXPECT_EQ (bytesOfString (parts[parts.size() - 2]), name.bytes);
        EXPECT_EQ (bytesOfString (parts[parts.size() - 1]), "Kick.mid");
        EXPECT_EQ (bytesOfString (parts.joinIntoString ("/")), path);

        // As a file: its path as given, its folder, its name; the folder's name, and "." and ".."
        // taken out of a path around it.
        const juce::File file (stringOfBytes (path));
        EXPECT_EQ (bytesOfString (file.getFullPathName()), path);
        EXPECT_EQ (bytesOfString (file.getFileName()), "Kick.mid");
        EXPECT_EQ (bytesOfString (file.getParentDirectory().getFullPathName()), folder);
        EXPECT_EQ (bytesOfString (file.getParentDirectory().getFileName()), name.bytes);
        EXPECT_TRUE (file.isAChildOf (juce::File (stringOfBytes (root))));
        EXPECT_FALSE (juce::File (stringOfBytes (root)).isAChildOf (file));
        EXPECT_FALSE (file.getParentDirectory().isAChildOf (file));
        EXPECT_EQ (bytesOfString (juce::File (stringOfBytes (folder + "/../" + name.bytes + "/./Kick.mid")).getFullPathName()), path);
        EXPECT_EQ (bytesOfString (juce::File (stringOfBytes (root)).getChildFile (stringOfBytes (name.bytes + "/Kick.mid")).getFullPathName()), path);

        // The working folder so named, as a program started there finds it.
        if (::mkdir (folder.c_str(), 0700) == 0 && ::chdir (folder.c_str()) == 0)
        {
            const auto working = juce::File::getCurrentWorkingDirectory();
            EXPECT_EQ (bytesOfString (working.getFullPathName()), folder);
            EXPECT_EQ (bytesOfString (working.getChildFile ("Kick.mid").getFullPathName()), path);
            EXPECT_TRUE (working.isDirectory());
        }
        else
        {
            ADD_FAILURE() << "no folder so named";
        }
        ASSERT_TRUE (previousFolder.setAsCurrentWorkingDirectory());
    }

    EXPECT_TRUE (juce::File (stringOfBytes (root)).deleteRecursively());

    // Well-formed text, of characters of every length, as it always read.
    struct Sample
    {
        const char* bytes;
        int characters;
    };

    const Sample samples[] = {
        { "Kick.mid", 8 },
        { "B\xc3\xa4ss", 4 },                                 // two-byte character
        { "\xe2\x82\xac" "100", 4 },                          // three bytes
        { "\xf0\x9f\x98\x80 smile", 7 },                      // four bytes
        { "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.x", 5 },
        { "\xef\xbf\xbd replacement", 13 },
        { "\xf4\x8f\xbf\xbf last", 6 },                       // the highest code point
    };

    for (const auto& sample : samples)
    {
        const std::string bytes (sample.bytes);
        SCOPED_TRACE (bytes);
        const auto text = stringOfBytes (bytes);
        EXPECT_EQ (text.length(), sample.characters);
        EXPECT_EQ (walkForwards (text).steps, (size_t) sample.characters);
        EXPECT_EQ (walkBackwards (text).steps, (size_t) sample.characters);
        EXPECT_EQ (text.getNumBytesAsUTF8(), bytes.size());

        // Through its other forms and back, byte for byte.
        EXPECT_EQ (bytesOfString (juce::String (text.toUTF32())), bytes);
        EXPECT_EQ (bytesOfString (juce::String (text.toWideCharPointer())), bytes);
        EXPECT_EQ (bytesOfString (juce::String (text.toUTF16())), bytes);
        EXPECT_EQ (bytesOfString (juce::String (bytes)), bytes);
        EXPECT_EQ (bytesOfString (juce::String (juce::CharPointer_UTF8 (bytes.c_str()), (size_t) sample.characters)), bytes);
        EXPECT_EQ (text.substring (1).length(), sample.characters - 1);
        EXPECT_EQ (bytesOfString (text.substring (0, 1) + text.substring (1)), bytes);
        EXPECT_EQ (text.getLastCharacter(), text.toUTF32()[sample.characters - 1]);

        const auto path = "/tmp/" + bytes + "/" + bytes;
        const juce::File file (stringOfBytes (path));
        EXPECT_EQ (bytesOfString (file.getFullPathName()), path);
        EXPECT_EQ (bytesOfString (file.getFileName()), bytes);
        EXPECT_TRUE (file.isAChildOf (juce::File ("/tmp")));
    }
}
