/*
 * Tests how TrevantDocument reads and writes its settings file. Each test deletes the file in
 * SetUp and TearDown and writes the text it needs. It then builds a document inside a scope, so
 * the file has been written back by the scope's end. Finally it parses the file again with the
 * same byte cap the program reads with. Together the tests pin down the defaults, the range of
 * each value, which parts of a foreign file survive, how the device list is pruned, how a large
 * log is cut and when an oversized file is set aside.
 */
#include "core/devices/DeviceManager.h"
#include "core/files/SharedLog.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

namespace
{
class Settings : public ::testing::Test
{
protected:
    // Deleting before and after each test keeps one test's file from being read by the next. The
    // path comes from TrevantDocument::getSettingsFile, so this is the same file the program
    // itself reads.
    void SetUp() override { file().deleteFile(); }
    void TearDown() override { file().deleteFile(); }

    static juce::File file() { return TrevantDocument::getSettingsFile(); }
    // A failed write records a fatal failure but only returns from this helper, so the calling
    // test keeps running after it.
    static void write (const juce::String& text) { ASSERT_TRUE (file().replaceWithText (text)); }
    // Parses with TrevantDocument::maxSettingsBytes, the same cap the program applies when it
    // reads the file.
    static std::unique_ptr<juce::XmlElement> read() { return XmlText::parseFile (file(), TrevantDocument::maxSettingsBytes); }
};

TEST_F (Settings, NoFileKeepsDefaultsAndTheDocumentWritesOne)
{
    {
        TrevantDocument document;
        EXPECT_FLOAT_EQ (document.defaultVelocity, 90.0f / 127.0f);
        EXPECT_EQ (document.centreNoteNo, 36);
        EXPECT_TRUE (document.ignoreTrackWithoutNoteOnImport);
        EXPECT_FALSE (document.dissolveByChannelOnImport);
        EXPECT_EQ (document.channelAssignmentOnImport, 0);
        EXPECT_EQ (document.fixedChannelOnImport, 1);
        EXPECT_EQ (document.startChannelOnImport, 1);
    }

    // The raw text is checked for layout: an XML declaration ending in CRLF, and the Parameter
    // attributes wrapped onto a new line after channelAssignmentOnImport.
    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<Parameter defaultVelocity=\"0.708661\" centreNoteNo=\"36\" channelAssignmentOnImport=\"0\"\r\n"));
    // With no device manager set, no Device element is written at all.
    EXPECT_FALSE (text.contains ("Device"));

    auto root = read();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Tolvane");
    EXPECT_EQ (root->getStringAttribute ("xmlver"), "2");
    ASSERT_EQ (root->getNumChildElements(), 1);

    auto* parameter = root->getChildByName ("Parameter");
    ASSERT_NE (parameter, nullptr);
    // This is the order the writer uses, not alphabetical order. Booleans are written as "0" and
    // "1".
    const char* expectedOrder[] = { "defaultVelocity", "centreNoteNo", "channelAssignmentOnImport",
                                    "dissolveByChannelOnImport", "ignoreTrackWithoutNoteOnImport",
                                    "fixedChannelOnImport", "startChannelOnImport" };
    ASSERT_EQ (parameter->getNumAttributes(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (parameter->getAttributeName (i), expectedOrder[i]);
    EXPECT_EQ (parameter->getStringAttribute ("dissolveByChannelOnImport"), "0");
    EXPECT_EQ (parameter->getStringAttribute ("ignoreTrackWithoutNoteOnImport"), "1");
}

TEST_F (Settings, ValuesAreReadAndVersionOneKeepsTheVelocity)
{
    // Every value here lies within its range, so each one is taken as written.
    write (R"(<Tolvane xmlver="2"><Parameter defaultVelocity="0.5" centreNoteNo="48" channelAssignmentOnImport="2"
              dissolveByChannelOnImport="1" ignoreTrackWithoutNoteOnImport="0" fixedChannelOnImport="10"
              startChannelOnImport="16"/></Tolvane>)");
    {
        TrevantDocument document;
        EXPECT_FLOAT_EQ (document.defaultVelocity, 0.5f);
        EXPECT_EQ (document.centreNoteNo, 48);
        EXPECT_EQ (document.channelAssignmentOnImport, 2);
        EXPECT_TRUE (document.dissolveByChannelOnImport);
        EXPECT_FALSE (document.ignoreTrackWithoutNoteOnImport);
        EXPECT_EQ (document.fixedChannelOnImport, 10);
        EXPECT_EQ (document.startChannelOnImport, 16);
    }

    // For an xmlver 1 file the stored velocity is ignored and the default kept, while centreNoteNo
    // is still read.
    write (R"(<Tolvane xmlver="1"><Parameter defaultVelocity="0.5" centreNoteNo="48"/></Tolvane>)");
    TrevantDocument document;
    EXPECT_FLOAT_EQ (document.defaultVelocity, 90.0f / 127.0f);
    EXPECT_EQ (document.centreNoteNo, 48);
}

TEST_F (Settings, ValuesOutOfRangeKeepTheDefaults)
{
    // Each attribute is tried alone. The limits these cases pin are: velocity 0..1, note 0..127,
    // assignment 0..2, and channels 1..16 (16 is accepted in the test above). 99999999999 does not
    // fit in an int.
    const char* bad[] = {
        R"(defaultVelocity="nan")", R"(defaultVelocity="inf")", R"(defaultVelocity="1.5")", R"(defaultVelocity="-0.1")",
        R"(centreNoteNo="-1")", R"(centreNoteNo="128")", R"(channelAssignmentOnImport="3")",
        R"(channelAssignmentOnImport="-1")", R"(fixedChannelOnImport="0")", R"(fixedChannelOnImport="17")",
        R"(startChannelOnImport="0")", R"(startChannelOnImport="99999999999")",
    };

    for (auto* attribute : bad)
    {
        write (juce::String ("<Tolvane xmlver=\"2\"><Parameter ") + attribute + "/></Tolvane>");
        TrevantDocument document;
        // Streaming the attribute into each expectation names the failing case in the output.
        EXPECT_FLOAT_EQ (document.defaultVelocity, 90.0f / 127.0f) << attribute;
        EXPECT_EQ (document.centreNoteNo, 36) << attribute;
        EXPECT_EQ (document.channelAssignmentOnImport, 0) << attribute;
        EXPECT_EQ (document.fixedChannelOnImport, 1) << attribute;
        EXPECT_EQ (document.startChannelOnImport, 1) << attribute;
    }
}

TEST_F (Settings, OnlyTheFirstParameterIsReadAndOtherContentSurvives)
{
    write (R"(<Bar xmlver="1"><Foo a="1"/><Parameter centreNoteNo="40"/><Parameter centreNoteNo="50"/>
              <Device><InputMidiDevices><InputMidiDevice id="x"/></InputMidiDevices></Device></Bar>)");
    {
        TrevantDocument document (true);
        EXPECT_EQ (document.centreNoteNo, 40);
    }

    auto root = read();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Bar");
    // The foreign root tag Bar is kept, but its xmlver is raised from 1 to 2.
    EXPECT_EQ (root->getStringAttribute ("xmlver"), "2");
    EXPECT_NE (root->getChildByName ("Foo"), nullptr);
    // Of the two Parameter elements only the first (40) is read. The rewrite keeps just that one
    // and drops the second (50).
    int parameters = 0;
    for (auto* child : root->getChildWithTagNameIterator ("Parameter"))
    {
        ++parameters;
        EXPECT_EQ (child->getIntAttribute ("centreNoteNo"), 40);
    }
    EXPECT_EQ (parameters, 1);

    // Without a device manager (the plug-in) the program's input list stays as it was.
    auto* device = root->getChildByName ("Device");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getChildByName ("InputMidiDevices")->getChildByName ("InputMidiDevice")->getStringAttribute ("id"), "x");
}

TEST_F (Settings, TextThatIsNotXmlIsReplacedByAFreshFile)
{
    // Unparsable text gives the defaults, and the file is rewritten from scratch under a Tolvane
    // root.
    write ("this is not xml <<<");
    {
        TrevantDocument document;
        EXPECT_EQ (document.centreNoteNo, 36);
    }
    auto root = read();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Tolvane");
}

TEST_F (Settings, RemembersTheInputsThatArePresent)
{
    // The list holds: a present input "a", an absent "gone", an element of another tag with id
    // "b", and an InputMidiDevice without an id.
    write (R"(<Tolvane xmlver="2"><Device><InputMidiDevices><InputMidiDevice id="a"/><InputMidiDevice id="gone"/>
              <Other id="b"/><InputMidiDevice/></InputMidiDevices></Device></Tolvane>)");

    auto system = FakeMidiSystem::create();
    system->plugInput ("A", "a");
    system->plugInput ("B", "b");
    NoInput receiver;
    // The fake system has inputs "a" and "b" plugged in; NoInput receives whatever those inputs
    // send.
    DeviceManager devices (&receiver, system->makeBackend());
    {
        TrevantDocument document;
        document.deviceManager = &devices;
        // The constructor read the settings before deviceManager was set, so they are read again
        // to apply the input list.
        document.readSettings();
        // "b" is enabled even though its element is tagged Other, so the id is taken whatever the
        // tag. "gone" is not present, and the id-less element gives nothing.
        EXPECT_EQ (devices.getEnabledInputs().size(), 2);
        EXPECT_TRUE (devices.getEnabledInputs().contains ("a"));
        EXPECT_TRUE (devices.getEnabledInputs().contains ("b"));
    }

    auto root = read();
    auto* inputs = root->getChildByName ("Device")->getChildByName ("InputMidiDevices");
    // The rewritten list holds only the inputs that were enabled, in file order, each under the
    // InputMidiDevice tag.
    ASSERT_EQ (inputs->getNumChildElements(), 2);
    EXPECT_EQ (inputs->getChildElement (0)->getStringAttribute ("id"), "a");
    EXPECT_EQ (inputs->getChildElement (1)->getStringAttribute ("id"), "b");
    EXPECT_EQ (inputs->getChildElement (1)->getTagName(), "InputMidiDevice");
}

TEST (Log, ALargeLogIsCutWhenTheNextDocumentOpensIt)
{
    const auto log = SharedLog::getLogFile();
    log.deleteFile();
    {
        juce::FileOutputStream out (log);
        // 30000 lines of 99 "x" plus a newline make 3,000,000 bytes, well past the 2,900,000 the
        // next assert requires.
        const juce::String line = juce::String::repeatedString ("x", 99) + "\n";
        for (int i = 0; i < 30000; ++i)
            out << line;
    }
    ASSERT_GT (log.getSize(), 2900000);

    {
        // Building a document is enough to open the log and cut it.
        TrevantDocument document;
    }

    // After the cut the log lies between 1,000,000 and 1,052,672 bytes (1,048,576 + 4,096), and
    // the welcome line has been written.
    EXPECT_LT (log.getSize(), 1048576 + 4096);
    EXPECT_GT (log.getSize(), 1000000);
    EXPECT_TRUE (log.loadFileAsString().contains ("Welcome to Tolvane log"));
}

// What the program takes from its settings file it writes back within what it reads: a valid
// file of 15 MB whose text JUCE's layout would write larger than a settings file may be (every
// character outside plain ASCII becomes a reference of six bytes) is kept aside when it is read,
// so the value the program uses is the one the next start reads. One that fits is read, kept
// and read again.
TEST_F (Settings, AFileThatWouldBeWrittenBeyondTheCapIsKeptAsideWhenRead)
{
    // On disk the Latin case is 2,500,000 two-byte é (5,000,000 bytes) plus 10,000,000 x. Written
    // as six-byte references, the é become 15,000,000 bytes, so the output is about 25,000,000
    // bytes. The plain case stays at 15,000,000 bytes plus markup.
    const struct
    {
        const char* name;
        juce::String text;
        bool fits;
    } cases[] = {
        { "Latin text", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 2500000)
                            + juce::String::repeatedString ("x", 10000000), false },
        { "plain text", juce::String::repeatedString ("x", 15000000), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared first, so the exists and contents checks below see only what this case produced.
        TrevantDocument::getBadSettingsFile().deleteFile();
        const auto original = "<Tolvane xmlver=\"2\"><Parameter centreNoteNo=\"48\"/><Notes>" + c.text + "</Notes></Tolvane>";
        write (original);
        // Both texts fit the cap on disk; only their written form differs.
        ASSERT_LE (file().getSize(), TrevantDocument::maxSettingsBytes);

        // Two documents read in turn; the second reads whatever the first left, so their values
        // must agree.
        int first = 0, second = 0;
        {
            TrevantDocument document;
            first = document.centreNoteNo;
        }

        EXPECT_LE (file().getSize(), TrevantDocument::maxSettingsBytes);
        {
            TrevantDocument document;
            second = document.centreNoteNo;
        }

        EXPECT_EQ (second, first);
        // The oversized file is set aside, so both documents fall back to the default note 36.
        EXPECT_EQ (first, c.fits ? 48 : 36);

        if (c.fits)
        {
            auto root = read();
            ASSERT_NE (root, nullptr);
            ASSERT_NE (root->getChildByName ("Notes"), nullptr);
            EXPECT_EQ (root->getChildByName ("Notes")->getAllSubText(), c.text);
            EXPECT_FALSE (TrevantDocument::getBadSettingsFile().exists());
        }
        else
        {
            // The set-aside file holds the original text byte for byte.
            EXPECT_EQ (TrevantDocument::getBadSettingsFile().loadFileAsString(), original);
            EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().contains (
                "ApplicationSetting.xml would be written as 24 MB, more than the 16 MB a settings file may have; "
                "it is kept as ApplicationSetting.bad.xml"));
        }
    }

    TrevantDocument::getBadSettingsFile().deleteFile();
}

// A file the program would write back at exactly the cap is read: it is counted with its own
// values (here a velocity of "1", where the default is written "0.708661"), as it would be
// written, not with the values the program had before it.
TEST_F (Settings, AFileThatWouldBeWrittenAtExactlyTheCapIsRead)
{
    // Builds the text the program's writer would give for these values: Notes before Parameter,
    // and the attributes in the same order the first test expects, so a rewrite reproduces these
    // exact bytes.
    const auto writtenAs = [] (int padding)
    {
        juce::XmlElement root ("Tolvane");
        root.setAttribute ("xmlver", "2");
        root.createNewChildElement ("Notes")->addTextElement (juce::String::repeatedString ("x", padding));
        auto* parameter = root.createNewChildElement ("Parameter");
        parameter->setAttribute ("defaultVelocity", "1");
        parameter->setAttribute ("centreNoteNo", 48);
        parameter->setAttribute ("channelAssignmentOnImport", 0);
        parameter->setAttribute ("dissolveByChannelOnImport", "0");
        parameter->setAttribute ("ignoreTrackWithoutNoteOnImport", "1");
        parameter->setAttribute ("fixedChannelOnImport", 1);
        parameter->setAttribute ("startChannelOnImport", 1);
        return XmlText::toText (root);
    };

    // Each "x" is one UTF-8 byte, so padding by the gap between the cap and the unpadded size
    // brings the text to exactly the cap, as the next assert checks.
    const int padding = (int) (TrevantDocument::maxSettingsBytes - writtenAs (0).getNumBytesAsUTF8());
    const auto text = writtenAs (padding);
    ASSERT_EQ ((juce::int64) text.getNumBytesAsUTF8(), TrevantDocument::maxSettingsBytes);
    write (text);
    TrevantDocument::getBadSettingsFile().deleteFile();

    {
        TrevantDocument document;
        EXPECT_EQ (document.centreNoteNo, 48);
        EXPECT_FLOAT_EQ (document.defaultVelocity, 1.0f);
    }

    EXPECT_FALSE (TrevantDocument::getBadSettingsFile().exists());
    // The rewrite equals the text, so the velocity 1.0 the program read is written back as "1".
    EXPECT_EQ (file().loadFileAsString(), text);
}
}
