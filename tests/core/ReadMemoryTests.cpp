#include "TrackTestSupport.h"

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
