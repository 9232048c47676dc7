#include "TrackTestSupport.h"

#include "benchmarks/LargeSong.h"

#include "core/files/XmlText.h"
#include "core/platform/Platform.h"
#include "support/FreeHeapMemory.h"

#include <string>

#include <malloc.h>

// What a read leaves in the heap and gives back to the system: a song's tree is held apart and
// goes back whole, so a read leaves little in the heap; the program (which allows it) gives the
// memory of a read that held much there back once, decided from what that read held; free
// memory the heap already had, or kept counting after it was given back, makes no small read
// give anything back.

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

// Read from a stream that is not in memory already: the reader holds a copy of the text.
bool readSongTextCopied (TrevantDocument& document, const std::string& text)
{
    juce::MemoryInputStream memory (text.data(), text.size(), false);
    juce::BufferedInputStream in (memory, 1 << 16);
    return document.readSong (in);
}

// The song with a memo of 66 MB: more than the 64 MB a read may leave in the heap.
std::string withLongMemo (std::string text)
{
    return text.insert (text.find ("</Memo>"), std::string ((size_t) 66 << 20, 'm'));
}

std::string longMemoSong()
{
    return withLongMemo (smallSong);
}

// A song of 16 patterns of 16 tracks, a note or two on every step: some 6 MB of text.
std::string busySongText()
{
    TrevantDocument document;
    LargeSong::build (document, 16, 16, 16);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (document.writeSong (out));
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

size_t freeHeapBytes()
{
    return ::mallinfo2().fordblks;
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
    ASSERT_TRUE (readSongTextCopied (document, longMemoSong()));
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

// A song's tree, several times its text, never lies in the heap: in a plug-in, which gives no
// memory back, a large read once left it there for as long as the host ran, and the program
// had to give it back after every large read, only to take it again at the next one.
TEST (ReadMemory, ASongsTreeIsHeldApartFromTheHeap)
{
    if (Platform::mayReleaseFreeMemory())
        GTEST_SKIP() << "this process gives memory back: the test runs in a process of its own";

    const auto text = busySongText();
    ASSERT_GT (text.size(), (size_t) 4 << 20);

    TrevantDocument document;
    const auto freeBefore = freeHeapBytes();
    ASSERT_TRUE (readSongText (document, text));
    const auto freeAfter = freeHeapBytes();

    // What a track's elements took while it was read is free again, and no more.
    EXPECT_LT (freeAfter, freeBefore + text.size() / 8)
        << "free in the heap before " << freeBefore << ", after " << freeAfter << ", text " << text.size();
    EXPECT_EQ (document.getPatterns().size(), 16u);
}

// What a read leaves stays as far as the song it took holds as much: the next song read as
// large takes it again, and memory given back is taken again a page at a time.
TEST (ReadMemory, AReadKeepsAsMuchAsTheSongItTookHolds)
{
    Platform::allowReleasingFreeMemory();
    const auto busy = busySongText();

    {
        TrevantDocument document;
        const auto before = Platform::countFreeMemoryReleases();
        ASSERT_TRUE (readSongTextCopied (document, withLongMemo (busy)));
        const auto songBytes = document.bytesToKeep (false);
        EXPECT_GT (songBytes, (size_t) 12 << 20);
        EXPECT_EQ (Platform::countFreeMemoryReleases(), before);
    }

    TrevantDocument document;
    const auto before = Platform::countFreeMemoryReleases();
    ASSERT_TRUE (readSongTextCopied (document, longMemoSong()));
    EXPECT_EQ (Platform::countFreeMemoryReleases(), before + 1);
}
