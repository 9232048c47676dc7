#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"
#include "core/files/XmlTextWriter.h"
#include "core/files/XmlReader.h"
#include "support/NotUtf8.h"
#include "support/SongBuilder.h"

#include <gtest/gtest.h>

// The text written as it goes is the text JUCE writes for the same tree, byte for byte: the
// files keep their format.

namespace
{
juce::String writtenAsItGoes (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    XmlTextWriter writer (out);
    writer.element (element);
    EXPECT_TRUE (writer.finish());
    return out.toUTF8();
}

// Text that needs every kind of escape: markup, quotes, line ends, a tab, Latin, Japanese and
// a character beyond the basic plane.
const juce::String awkward = juce::String::fromUTF8 ("a<b>&\"c' d\te\r\nf \xc3\xa9 \xe3\x81\x82 \xf0\x9f\x98\x80 [ok]");
}

TEST (XmlTextWriter, WritesElementsAsJuceWritesTheirTrees)
{
    std::vector<std::unique_ptr<juce::XmlElement>> trees;

    // Attributes of every length, so the lines wrap at every place.
    for (int length = 0; length < 40; length += 3)
    {
        auto root = std::make_unique<juce::XmlElement> ("Root");
        for (int i = 0; i < 12; ++i)
            root->setAttribute ("attribute" + juce::String (i), juce::String::repeatedString ("x", length + i));
        trees.push_back (std::move (root));
    }

    // Mixed text and elements, empty text, deep nesting, awkward text in both places.
    auto mixed = juce::parseXML ("<a x=\"1\">text<b y=\"2\"/>more<c><d z=\"3\"><e/></d></c><f></f>tail</a>");
    ASSERT_NE (mixed, nullptr);
    mixed->setAttribute ("awkward", awkward);
    mixed->createNewChildElement ("g")->addTextElement (awkward);
    mixed->createNewChildElement ("h")->addTextElement ({});
    trees.push_back (std::move (mixed));

    auto deep = std::make_unique<juce::XmlElement> ("Level0");
    auto* level = deep.get();
    for (int i = 1; i < 40; ++i)
    {
        level = level->createNewChildElement ("Level" + juce::String (i));
        level->setAttribute ("depth", i);
        level->setAttribute ("name", juce::String::repeatedString ("n", i));
    }
    trees.push_back (std::move (deep));

    for (auto& tree : trees)
    {
        const auto expected = XmlText::toText (*tree);
        EXPECT_EQ (writtenAsItGoes (*tree), expected);
        EXPECT_EQ (XmlText::textBytes (*tree), (juce::int64) expected.getNumBytesAsUTF8());
    }
}

TEST (XmlTextWriter, WritesNumbersAsJuceWritesThem)
{
    const double reals[] = { 0.0, 1.0, -1.0, (double) 0.7f, (double) (90.0f / 127.0f), 1.0e-7, -2.5e-5, 0.1, 100.5,
                             123456789.0, 1.0e300, -1.0e-300, 4096.0, 0.999999 };
    const int integers[] = { 0, 1, -1, 2147483647, -2147483647 - 1, 10240 };

    juce::XmlElement tree ("Numbers");
    juce::MemoryOutputStream out;

    {
        XmlTextWriter writer (out);
        writer.startElement ("Numbers");

        int i = 0;
        for (auto value : reals)
        {
            const auto name = "r" + juce::String (i++);
            tree.setAttribute (name, value);
            writer.attribute (name.toRawUTF8(), value);
        }

        for (auto value : integers)
        {
            const auto name = "i" + juce::String (i++);
            tree.setAttribute (name, value);
            writer.attribute (name.toRawUTF8(), value);
        }

        writer.endElement();
        EXPECT_TRUE (writer.finish());
    }

    EXPECT_EQ (out.toUTF8(), XmlText::toText (tree));
}

// A song as it was written before: the tree of its settings, memo, patterns and song, written
// by JUCE. The song written as it goes is the same text.
TEST (XmlTextWriter, WritesSongsAsTheirTreesWereWritten)
{
    TrevantDocument document;
    SongBuilder::buildRichSong (document);
    document.memo = awkward + "\n" + awkward;
    document.getPatterns().front()->setName (awkward);
    document.getPatterns().front()->getTracks().front()->setName (awkward);

    juce::XmlElement root ("Tolvane");
    root.setAttribute ("on", document.on.load() ? "1" : "0");
    root.setAttribute ("bpm", document.bpm.load());
    root.setAttribute ("bypassAllMod", document.bypassAllMod.load() ? "1" : "0");
    root.setAttribute ("xmlver", 1);
    root.setAttribute ("mainWindowWidth", document.mainWindowWidth);
    root.setAttribute ("mainWindowHeight", document.mainWindowHeight);
    root.setAttribute ("shiftPpq", document.shiftPpq.load());
    root.setAttribute ("viewMode", document.patternMode.load() ? "pattern" : "song");
    root.setAttribute ("shrinkModCtrl", document.shrinkModCtrl ? "1" : "0");
    root.createNewChildElement ("Memo")->addTextElement (document.memo);

    auto* patterns = root.createNewChildElement ("Patterns");
    for (auto& pattern : document.getPatterns())
        patterns->addChildElement (pattern->createXml().release());

    root.createNewChildElement ("Songs")->addChildElement (document.getSong().createXml().release());

    const auto text = SongBuilder::textOf (document);
    EXPECT_EQ (text, XmlText::toText (root));

    juce::String problem = "none yet";
    juce::MemoryOutputStream within;
    EXPECT_TRUE (document.writeSongWithin (within, problem));
    EXPECT_TRUE (problem.isEmpty());
    EXPECT_EQ (within.toUTF8(), text);
}

// A name whose bytes are no UTF-8 (pasted into a field, a folder's name) is written as JUCE
// writes it, each such byte a reference to the character it reads as, in text that is UTF-8;
// read back, by the tree's reader and the song's, it has its bytes again. The song's reckoning
// of its size takes it in.
TEST (XmlTextWriter, NamesThatAreNoUtf8AreWrittenAsJuceWritesThemAndReadBackByteForByte)
{
    std::vector<NotUtf8::Sequence> names { { "every byte that is no UTF-8", "" } };
    for (int byte = 0x80; byte <= 0xff; ++byte)
        names.front().bytes += (char) byte;
    for (const auto& name : NotUtf8::names())
        names.push_back (name);

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.family);
        const auto text = juce::String (juce::CharPointer_UTF8 (name.bytes.c_str()));

        juce::XmlElement element ("Root");
        element.setAttribute ("name", text);
        element.createNewChildElement ("Memo")->addTextElement (text);
        const auto written = writtenAsItGoes (element);
        EXPECT_EQ (written, XmlText::toText (element));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (written.toRawUTF8(), (int) written.getNumBytesAsUTF8()));

        const auto read = XmlReader::parse (written);
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->getStringAttribute ("name").toStdString(), name.bytes);
        EXPECT_EQ (read->getChildByName ("Memo")->getAllSubText().toStdString(), name.bytes);

        TrevantDocument document;
        SongBuilder::buildRichSong (document);
        document.memo = text;
        document.getPatterns().front()->setName (text);
        document.getPatterns().front()->getTracks().front()->setName (text);
        const auto song = SongBuilder::textOf (document);
        EXPECT_GE (document.textBytesBound(), (juce::int64) song.getNumBytesAsUTF8());

        TrevantDocument reader;
        juce::MemoryInputStream in (song.toRawUTF8(), song.getNumBytesAsUTF8(), false);
        ASSERT_TRUE (reader.readSong (in));
        EXPECT_EQ (reader.memo.toStdString(), name.bytes);
        EXPECT_EQ (reader.getPatterns().front()->getName().toStdString(), name.bytes);
        EXPECT_EQ (reader.getPatterns().front()->getTracks().front()->getName().toStdString(), name.bytes);
        EXPECT_EQ (SongBuilder::textOf (reader), song);
    }
}

namespace
{
// Takes the first `room` bytes and refuses every write that would go past them, as a full disk
// or a closed pipe does.
class RefusingStream final : public juce::OutputStream
{
public:
    explicit RefusingStream (size_t roomInBytes) : room (roomInBytes) {}

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) taken; }
    bool write (const void*, size_t numBytes) override
    {
        if (taken + numBytes > room)
            return false;

        taken += numBytes;
        return true;
    }

private:
    const size_t room;
    size_t taken = 0;
};
}

// A write the stream refuses is never taken for a whole text: not by the writer, not through the
// cap, not as a song or a plug-in state. Refused at the first write, within the first block the
// writer hands over, and at a later one.
TEST (XmlTextWriter, AWriteTheStreamRefusesIsNeverTakenForAWholeText)
{
    TrevantDocument document;
    document.memo = juce::String::repeatedString ("memo ", 60000);   // 300 kB: several blocks

    juce::MemoryOutputStream whole;
    ASSERT_TRUE (document.writeSong (whole));

    for (const size_t room : { (size_t) 0, (size_t) 100, (size_t) 70000, whole.getDataSize() - 1, whole.getDataSize() })
    {
        SCOPED_TRACE (juce::String ((juce::int64) room) + " of " + juce::String ((juce::int64) whole.getDataSize()) + " bytes taken");
        const bool fits = room >= whole.getDataSize();

        {
            RefusingStream out (room);
            XmlTextWriter writer (out);
            writer.startElement ("Tolvane");
            writer.text (document.memo);
            writer.endElement();
            EXPECT_EQ (writer.finish(), room > 100000) << "the text is about 300 kB";
        }
        {
            RefusingStream out (room);
            EXPECT_EQ (document.writeSong (out), fits);
        }
        {
            RefusingStream out (room);
            CappedOutputStream capped (out, TrevantDocument::maxSongBytes);
            EXPECT_EQ (document.writeSong (capped), fits);
            EXPECT_EQ (capped.hasFailed(), ! fits);
            EXPECT_FALSE (capped.isOverCap());
        }
        {
            RefusingStream out (room);
            juce::String problem;
            EXPECT_EQ (document.writeSongWithin (out, problem), fits);
            EXPECT_EQ (problem, fits ? juce::String() : juce::String ("it could not be written"));
        }
        {
            RefusingStream out (room);
            EXPECT_FALSE (document.writePluginState (out)) << "the state holds more than the song";
        }
    }
}
