#include "TrackTestSupport.h"

#include "core/files/XmlText.h"
#include "core/platform/Platform.h"
#include "support/FreeHeapMemory.h"

#include <string>

// What a read gives back to the system: the program (which allows it) gives the memory of a
// read that held much back once, decided from what that read held; free memory the heap already
// had, or kept counting after it was given back, makes no small read give anything back.

namespace
{
bool readSongText (TrevantDocument& document, const std::string& text)
{
    juce::MemoryInputStream in (text.data(), text.size(), false);
    return document.readSong (in);
}

const std::string smallSong = "<Tolvane xmlver=\"1\"><Memo>m</Memo><Patterns><Pattern numBeats=\"4\" uuid=\"p\" name=\"P\">"
                              "<Track uuid=\"t\" size=\"16\" subdiv=\"4\" name=\"T\"/></Pattern></Patterns>"
                              "<Songs><Song/></Songs></Tolvane>";

// A small song with a memo of 16 MB: a read that holds its text and the text's tree.
std::string longMemoSong()
{
    auto text = smallSong;
    return text.insert (text.find ("</Memo>"), std::string ((size_t) 16 << 20, 'm'));
}
}

TEST (ReadMemory, OnlyAReadThatHeldMuchGivesItBackAndOnlyOnce)
{
    Platform::allowReleasingFreeMemory();
    TrevantDocument document;

    // Much free memory in the heap, as a large read before leaves it: small reads give none back.
    {
        const FreeHeapMemory leftBefore (96 << 20);
        const auto before = Platform::countFreeMemoryReleases();

        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (readSongText (document, smallSong));

        EXPECT_EQ (Platform::countFreeMemoryReleases(), before);
    }

    // A read that held much gives it back, once; the small reads after it do not again.
    const auto before = Platform::countFreeMemoryReleases();
    ASSERT_TRUE (readSongText (document, longMemoSong()));
    EXPECT_EQ (Platform::countFreeMemoryReleases(), before + 1);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (readSongText (document, smallSong));

    EXPECT_EQ (Platform::countFreeMemoryReleases(), before + 1);
}

// What the model keeps of a read is text of its own: JUCE's strings share their text, so a model
// that kept the tree's strings would keep pieces of the tree alive among the freed rest, and
// giving that memory back would take one call to the system for each hole between them.
TEST (ReadMemory, TheModelKeepsNoTextOfTheTreeItWasReadFrom)
{
    TrevantDocument document;
    auto xml = document.getCurrentPattern()->createXml();
    xml->setAttribute ("name", "Verse");
    auto* trackXml = xml->getChildElement (0);
    ASSERT_NE (trackXml, nullptr);
    trackXml->setAttribute ("name", "Kick");
    trackXml->setAttribute ("midiOutID", "some-device");

    // Read from a copy written and parsed again, as a song file's tree is.
    const auto tree = juce::parseXML (xml->toString());
    ASSERT_NE (tree, nullptr);
    const Pattern pattern (&document, *tree);
    const auto& readTrackXml = *tree->getChildElement (0);
    ASSERT_EQ (pattern.getTracks().size(), 1u);
    const auto& track = *pattern.getTracks().front();

    const auto sharesText = [] (const juce::String& kept, const juce::String& fromTree)
    {
        return kept.isNotEmpty() && kept.getCharPointer().getAddress() == fromTree.getCharPointer().getAddress();
    };

    struct Kept { const char* what; juce::String kept, fromTree; };
    std::vector<Kept> kept {
        { "pattern name", pattern.getName(), tree->getStringAttribute ("name") },
        { "pattern uuid", pattern.getUuid(), tree->getStringAttribute ("uuid") },
        { "track name", track.getName(), readTrackXml.getStringAttribute ("name") },
        { "track uuid", track.getUuid(), readTrackXml.getStringAttribute ("uuid") },
        { "track output", track.getMidiOutID(), readTrackXml.getStringAttribute ("midiOutID") },
    };

    const auto* modifiersXml = XmlText::findChildIgnoringCase (readTrackXml, "Modulators");
    ASSERT_NE (modifiersXml, nullptr);
    int modifiersSeen = 0;
    for (auto* modifier : track.getModulators())
        for (auto* state : modifiersXml->getChildIterator())
            if (state->getStringAttribute ("uuid") == modifier->getUuid())
            {
                kept.push_back ({ "modifier uuid", modifier->getUuid(), state->getStringAttribute ("uuid") });
                ++modifiersSeen;
            }

    EXPECT_EQ (modifiersSeen, track.getModulators().size());

    for (const auto& k : kept)
    {
        SCOPED_TRACE (k.what);
        EXPECT_EQ (k.kept, k.fromTree);
        EXPECT_FALSE (sharesText (k.kept, k.fromTree));
    }
}
