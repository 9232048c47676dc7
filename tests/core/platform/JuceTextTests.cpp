#include "support/NotUtf8.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <random>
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
    names.push_back ({ "a sequence with a continuation byte more", "B\xc3\xa4\x80ss" });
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

namespace
{
// Pairs of names that differ only in bytes that are no UTF-8, or where one holds such a byte and
// the other the character it once read as (U+001A) or the same letter in UTF-8.
struct NamePair
{
    const char* what;
    std::string a, b;
};

const NamePair namePairs[] = {
    { "Latin-1 u and a with diaeresis", "M\xfcsik", "M\xe4sik" },
    { "Latin-1 a with grave and A with grave", "\xe0 la recherche", "\xc0 la recherche" },
    { "a continuation byte alone", "x.\xaf", "x.\xbf" },
    { "the last bytes", "\xfe", "\xff" },
    { "a sequence cut short", "ab\xc3", "ab\xc4" },
    { "a surrogate's code point", "\xed\xa0\x80", "\xed\xa0\x81" },
    { "an overlong form", "\xc0\xaf", "\xc1\xaf" },
    { "two bytes and one", "\x80\x80", "\x80" },
    { "a sequence with another continuation byte more", "B\xc3\xa4\x80ss", "B\xc3\xa4\x81ss" },
    { "Latin-1 and UTF-8", "M\xfcsik", "M\xc3\xbcsik" },
    { "a byte and ASCII's substitute character", "M\xfcsik", "M\x1asik" },
    { "a byte and U+FFFD", "M\xfcsik", "M\xef\xbf\xbdsik" },
};

// The bytes with ASCII's letters in upper case: what an upper-case form of a name of ASCII and
// bytes that are no UTF-8 holds.
std::string asciiUpperCase (std::string bytes)
{
    for (auto& c : bytes)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return bytes;
}

// The string made again a character at a time, as XML, a text field or a substring makes it.
juce::String characterByCharacter (const juce::String& text)
{
    juce::String made;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        made += juce::String::charToString (p.getAndAdvance());
    return made;
}

// Names of every family, and every byte that is no UTF-8 alone among letters.
std::vector<NotUtf8::Sequence> bytesToKeep()
{
    auto names = namesToTry();

    for (int byte = 0x80; byte <= 0xff; ++byte)
        names.push_back ({ "a byte alone", std::string ("a") + (char) byte + "b" });

    return names;
}
}

// Names that differ only in bytes that are no UTF-8 are different names: as strings (compared,
// ignoring case too, hashed, looked up), as files, and in the folder that holds both.
TEST (JuceText, NamesThatDifferOnlyInBytesThatAreNoUtf8StayDifferent)
{
    const auto root = juce::File (stringOfBytes (juceTextTempRoot()));
    ASSERT_TRUE (root.createDirectory());

    for (const auto& pair : namePairs)
    {
        SCOPED_TRACE (pair.what);
        const auto a = stringOfBytes (pair.a), b = stringOfBytes (pair.b);

        EXPECT_FALSE (a == b);
        EXPECT_TRUE (a != b);
        EXPECT_FALSE (a == juce::StringRef (pair.b.c_str()));
        EXPECT_NE (a.compare (b), 0);
        EXPECT_EQ (a.compare (b), -b.compare (a));
        EXPECT_FALSE (a.equalsIgnoreCase (b));
        EXPECT_NE (a.compareNatural (b), 0);
        EXPECT_NE (a.hashCode64(), b.hashCode64());
        EXPECT_NE (a.hash(), b.hash());
        EXPECT_FALSE (juce::var (a) == juce::var (b));

        juce::StringArray names { a };
        EXPECT_FALSE (names.contains (b));
        EXPECT_FALSE (names.contains (b, true));
        names.add (b);
        names.removeDuplicates (false);
        EXPECT_EQ (names.size(), 2);
        names.removeDuplicates (true);
        EXPECT_EQ (names.size(), 2);

        juce::HashMap<juce::String, int> byName;
        byName.set (a, 1);
        byName.set (b, 2);
        EXPECT_EQ (byName.size(), 2);
        EXPECT_EQ (byName[a], 1);

        // Two files, each found by its own name and holding its own text.
        const auto fileA = root.getChildFile (a), fileB = root.getChildFile (b);
        EXPECT_NE (fileA, fileB);
        EXPECT_NE (fileA.hashCode64(), fileB.hashCode64());
        ASSERT_TRUE (fileA.replaceWithText ("a"));
        ASSERT_TRUE (fileB.replaceWithText ("b"));
        EXPECT_EQ (fileA.loadFileAsString(), "a");
        EXPECT_EQ (fileB.loadFileAsString(), "b");

        auto listed = root.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (listed.size(), 2);
        EXPECT_TRUE (listed.contains (fileA));
        EXPECT_TRUE (listed.contains (fileB));
        EXPECT_NE (listed[0], listed[1]);

        ASSERT_TRUE (fileA.deleteFile());
        EXPECT_TRUE (fileB.existsAsFile());
        ASSERT_TRUE (fileB.deleteFile());
    }

    EXPECT_TRUE (root.deleteRecursively());
}

// A name that is no UTF-8 keeps its bytes through every other form of its text and back: UTF-32,
// UTF-16, a wide string, upper and lower case, a character at a time, an XML attribute or text
// written and read by JUCE's reader and writer, and a text field that shows it and is typed into.
TEST (JuceText, ANameThatIsNoUtf8KeepsItsBytesThroughEveryFormOfItsText)
{
    for (const auto& name : bytesToKeep())
    {
        SCOPED_TRACE (name.family + (" " + juce::String::toHexString (name.bytes.data(), (int) name.bytes.size()).toStdString()));
        const auto text = stringOfBytes (name.bytes);
        const auto length = text.length();

        EXPECT_EQ (bytesOfString (juce::String (text.toUTF32())), name.bytes);
        EXPECT_EQ (bytesOfString (juce::String (text.toUTF16())), name.bytes);
        EXPECT_EQ (bytesOfString (juce::String (text.toWideCharPointer())), name.bytes);
        EXPECT_EQ ((int) text.toUTF16().length(), length);
        EXPECT_EQ (bytesOfString (text.toUpperCase()), asciiUpperCase (name.bytes));
        EXPECT_EQ (bytesOfString (text.toUpperCase().toLowerCase()), bytesOfString (text.toLowerCase()));
        EXPECT_EQ (bytesOfString (characterByCharacter (text)), name.bytes);
        EXPECT_EQ (bytesOfString (juce::String (text.getCharPointer(), (size_t) length)), name.bytes);
        EXPECT_EQ (bytesOfString (text.substring (1) + text.substring (0, 1)).size(), name.bytes.size());
        EXPECT_EQ (bytesOfString (text.substring (0, 1) + text.substring (1)), name.bytes);

        // As the framework writes and reads XML, in an attribute and as text.
        juce::XmlElement element ("Song");
        element.setAttribute ("name", text);
        element.addTextElement (text);
        const auto xml = element.toString();
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (xml.toRawUTF8(), (int) xml.getNumBytesAsUTF8()));
        const auto parsed = juce::parseXML (xml);
        ASSERT_NE (parsed, nullptr);
        EXPECT_EQ (bytesOfString (parsed->getStringAttribute ("name")), name.bytes);
        EXPECT_EQ (bytesOfString (parsed->getAllSubText()), name.bytes);

        // A text field that shows it, with a letter typed after it and one before, and the last
        // character deleted.
        juce::TextEditor field;
        field.setText (text, false);
        EXPECT_EQ (bytesOfString (field.getText()), name.bytes);
        field.moveCaretToEnd();
        field.insertTextAtCaret ("x");
        field.moveCaretToTop (false);
        field.insertTextAtCaret ("y");
        EXPECT_EQ (bytesOfString (field.getText()), "y" + name.bytes + "x");
        field.moveCaretToEnd();
        field.deleteBackwards (false);
        field.deleteBackwards (false);
        EXPECT_EQ (bytesOfString (field.getText()), "y" + bytesOfString (text.dropLastCharacters (1)));
        EXPECT_EQ (field.getTotalNumChars(), length);
    }
}

namespace
{
// Where each character of the text starts, and its end, found by steps forwards.
std::vector<const char*> stepsForwards (juce::CharPointer_UTF8 text)
{
    std::vector<const char*> starts { text.getAddress() };

    while (! text.isEmpty())
    {
        ++text;
        starts.push_back (text.getAddress());
    }

    return starts;
}

// The same by steps back from the end, as JUCE's searches from the end and trims take them.
std::vector<const char*> stepsBack (juce::CharPointer_UTF8 start)
{
    auto p = start.findTerminatingNull();
    std::vector<const char*> starts { p.getAddress() };

    while (p > start)
    {
        --p;
        starts.insert (starts.begin(), p.getAddress());
    }

    return starts;
}

// Every reading of the text takes the same characters: steps forwards and back land on the same
// bytes, and each character, read either way and written again, is its own bytes.
void expectOneReading (juce::CharPointer_UTF8 text, const std::string& bytes)
{
    const auto forwards = stepsForwards (text);
    EXPECT_EQ (stepsBack (text), forwards);
    EXPECT_EQ (text.length() + 1, forwards.size());
    ASSERT_EQ (forwards.back(), text.getAddress() + bytes.size());

    std::string written;
    for (size_t i = 0; i + 1 < forwards.size(); ++i)
    {
        auto p = juce::CharPointer_UTF8 (forwards[i]);
        const auto c = *p;
        EXPECT_EQ (p.getAndAdvance(), c);
        EXPECT_EQ (p.getAddress(), forwards[i + 1]);
        EXPECT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (c), (size_t) (forwards[i + 1] - forwards[i]));

        char encoded[8] = {};
        juce::CharPointer_UTF8 out (encoded);
        out.write (c);
        written.append (encoded, (size_t) (out.getAddress() - encoded));
    }
    EXPECT_EQ (written, bytes);
}

// Every string of up to four bytes of those that tell UTF-8 apart (ASCII, the edges of the
// continuation bytes' ranges, every kind of lead byte and those no UTF-8 has), and random ones
// of every byte up to twelve long.
std::vector<std::string> shortByteStrings()
{
    const unsigned char alphabet[] = { 'a', 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xdf,
                                       0xe0, 0xe1, 0xed, 0xf0, 0xf1, 0xf4, 0xf5, 0xff };
    std::vector<std::string> all { "" };
    size_t from = 0;

    for (int length = 1; length <= 4; ++length)
    {
        const auto to = all.size();
        for (auto i = from; i < to; ++i)
            for (auto byte : alphabet)
                all.push_back (all[i] + (char) byte);
        from = to;
    }

    std::mt19937 random (58);
    std::uniform_int_distribution<int> lengths (5, 12), bytes (1, 255);
    std::uniform_int_distribution<size_t> letters (0, std::size (alphabet) - 1);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text ((size_t) lengths (random), 'a');
        for (auto& c : text)
            c = (char) bytes (random);
        all.push_back (text);

        // The same of the bytes that tell UTF-8 apart: well-formed sequences with continuation
        // bytes after them, and runs of continuation bytes, are common among them.
        for (auto& c : text)
            c = (char) alphabet[letters (random)];
        all.push_back (text);
    }

    return all;
}

bool isContinuationByte (char byte)
{
    return (((unsigned char) byte) & 0xc0) == 0x80;
}

// Whether a text begins with one to three continuation bytes and then a byte that is none (or
// its end): a step back over those first bytes cannot tell where their character begins without
// the byte before the text, in any reading ("\x80\x80\x80" after F1 ends a character).
bool beginsWithAFewContinuationBytes (const std::string& bytes)
{
    size_t leading = 0;
    while (leading < bytes.size() && isContinuationByte (bytes[leading]))
        ++leading;
    return leading >= 1 && leading <= 3;
}

// A block of the text alone, exactly as long as it with its terminating null, but for one byte
// that is no continuation byte before a text that begins with a few continuation bytes (as a
// string's block has a zero before its text): the address checker sees every read outside it.
struct ExactBlock
{
    explicit ExactBlock (const std::string& bytes)
        : before (beginsWithAFewContinuationBytes (bytes) ? 1u : 0u),
          block (std::make_unique<char[]> (before + bytes.size() + 1))
    {
        if (before > 0)
            block[0] = 'a';
        std::memcpy (block.get() + before, bytes.c_str(), bytes.size() + 1);
    }

    juce::CharPointer_UTF8 text() const { return juce::CharPointer_UTF8 (block.get() + before); }

    size_t before;
    std::unique_ptr<char[]> block;
};
}

// A step back from any character lands where the step forwards to it came from, and reads only
// its text's block: in a string's block, and in a block of the text alone, whatever the bytes,
// but for the byte before a text that begins with one to three continuation bytes (where every
// reading must look at it). A step back from a continuation byte reads nothing before the byte
// before it: in a block of the text from the character before on, it lands on the block's start.
// The address checker watches every read. Every character read is its own bytes.
TEST (JuceText, StepsBackLandWhereStepsForwardsCameFromAndReadOnlyTheTextsBlock)
{
    for (const auto& bytes : shortByteStrings())
    {
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));

        // In a string's block.
        const auto text = stringOfBytes (bytes);
        ASSERT_EQ (bytesOfString (text), bytes);
        expectOneReading (text.getCharPointer(), bytes);

        // In a block of its own.
        const ExactBlock own (bytes);
        expectOneReading (own.text(), bytes);

        // From a continuation byte where a character starts, one byte back, in a block that
        // begins with that byte.
        const auto starts = stepsForwards (text.getCharPointer());
        for (size_t i = 1; i + 1 < starts.size(); ++i)
        {
            const auto at = (size_t) (starts[i] - starts[0]);
            if (! isContinuationByte (bytes[at]))
                continue;

            ASSERT_EQ (starts[i] - starts[i - 1], 1);
            const auto rest = std::make_unique<char[]> (bytes.size() - at + 2);
            std::memcpy (rest.get(), bytes.c_str() + at - 1, bytes.size() - at + 2);
            auto p = juce::CharPointer_UTF8 (rest.get() + 1);
            --p;
            EXPECT_EQ (p.getAddress(), rest.get());
        }

        // Its UTF-16 form, read forwards and back, has its characters.
        const auto utf16 = text.toUTF16();
        std::vector<juce::juce_wchar> forwards, back;
        for (auto p = utf16; ! p.isEmpty(); ++p)
            forwards.push_back (*p);
        std::vector<juce::int16> units (1, 0);   // the zero that stands before a string's text
        for (auto p = utf16.getAddress(); *p != 0; ++p)
            units.push_back (*p);
        units.push_back (0);
        const juce::CharPointer_UTF16 start (units.data() + 1);
        for (auto p = juce::CharPointer_UTF16 (units.data() + units.size() - 1); p > start;)
            back.insert (back.begin(), *--p);
        EXPECT_EQ (back, forwards);
        EXPECT_EQ (forwards.size(), (size_t) text.length());
    }
}

// A well-formed sequence is a character only where no continuation byte follows it: with one
// more after it, its bytes and that one read as bytes of their own, as a lead byte with more
// continuation bytes than it announces, so that a step back from a continuation byte needs no
// byte before it. Well-formed UTF-8 never has such a byte and reads as it always did.
TEST (JuceText, ASequenceWithAContinuationByteMoreReadsAsBytesOfTheirOwn)
{
    struct Reading
    {
        const char* bytes;
        std::vector<juce::juce_wchar> characters;
    };

    const Reading readings[] = {
        { "\xc3\xa9", { 0xe9 } },
        { "\xc3\xa9\x80", { 0xdcc3, 0xdca9, 0xdc80 } },
        { "\xc3\xa9\xc3\xa9", { 0xe9, 0xe9 } },
        { "\xc3\xa9\xbf" "a\xc3\xa9", { 0xdcc3, 0xdca9, 0xdcbf, 'a', 0xe9 } },
        { "\xe2\x82\xac\x80", { 0xdce2, 0xdc82, 0xdcac, 0xdc80 } },
        { "\xe2\x82\xac\xe2\x82\xac", { 0x20ac, 0x20ac } },
        { "\xf1\x80\x80\x80", { 0x40000 } },
        { "\xf1\x80\x80\x80\x80", { 0xdcf1, 0xdc80, 0xdc80, 0xdc80, 0xdc80 } },
        { "\xf0\x9f\x98\x80\x80\x80", { 0xdcf0, 0xdc9f, 0xdc98, 0xdc80, 0xdc80, 0xdc80 } },
        { "\x80\x80\x80\x80", { 0xdc80, 0xdc80, 0xdc80, 0xdc80 } },
    };

    for (const auto& reading : readings)
    {
        const std::string bytes (reading.bytes);
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
        const auto text = stringOfBytes (bytes);
        const auto count = reading.characters.size();

        std::vector<juce::juce_wchar> read;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            read.push_back (p.getAndAdvance());
        EXPECT_EQ (read, reading.characters);

        // Every count and form of the text takes the same characters.
        EXPECT_EQ ((size_t) text.length(), count);
        EXPECT_EQ (text.getCharPointer().lengthUpTo ((size_t) 100), count);
        EXPECT_EQ (text.getCharPointer().lengthUpTo (text.getCharPointer().findTerminatingNull()), count);
        EXPECT_EQ (walkBackwards (text).steps, count);
        EXPECT_EQ (text.toUTF32().length(), count);
        EXPECT_EQ (text.toUTF16().length(), count);
        EXPECT_EQ (std::wcslen (text.toWideCharPointer()), count);
        EXPECT_EQ (text.getLastCharacter(), reading.characters.back());
        EXPECT_EQ (text[(int) count - 1], reading.characters.back());
        EXPECT_EQ (bytesOfString (juce::String (text.toUTF32())), bytes);
        EXPECT_EQ (bytesOfString (characterByCharacter (text)), bytes);
        EXPECT_EQ (text.compare (juce::String (text.toUTF32())), 0);
        EXPECT_EQ (text.hashCode64(), juce::String (text.toUTF32()).hashCode64());
        expectOneReading (text.getCharPointer(), bytes);

        const ExactBlock own (bytes);
        expectOneReading (own.text(), bytes);
    }
}
