/*
 * Tests reading and writing song files through TrevantDocument. readText feeds a string's UTF-8
 * bytes to readSong, songWith wraps patterns and songs in a Tolvane root with the memo "m", and
 * onePattern gives a one-track pattern whose uuid "p" PatternInstance elements can name. Files go
 * to a scratch folder that each test deletes at its end, and fixtures come from the test data
 * folder. SongBuilder provides a rich song to round-trip and the text a document would write.
 */
#include "TrackTestSupport.h"

#include "core/files/XmlText.h"
#include "support/MemoTexts.h"
#include "support/SongBuilder.h"

using namespace TrackTest;

namespace
{
juce::File fixture (const char* name)
{
    // TOLVANE_TEST_DATA_DIR is a build-time macro; fixtures sit under its core/fixtures folder.
    return juce::File (TOLVANE_TEST_DATA_DIR).getChildFile ("core/fixtures").getChildFile (name);
}

juce::File scratchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tolvane-songfile-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

bool readText (TrevantDocument& document, const juce::String& text)
{
    // The stream points at the string's bytes without copying them; the string outlives the stream
    // because both live only for this call.
    juce::MemoryInputStream in (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
    return document.readSong (in);
}

// A song element around one pattern, with the root attributes given.
juce::String songWith (const juce::String& rootAttributes, const juce::String& patterns,
                       const juce::String& songs = "<Songs><Song/></Songs>")
{
    return "<Tolvane " + rootAttributes + "><Memo>m</Memo><Patterns>" + patterns + "</Patterns>" + songs + "</Tolvane>";
}

const juce::String onePattern { "<Pattern numBeats=\"4\" uuid=\"p\" name=\"P\"><Track uuid=\"t\" size=\"16\" subdiv=\"4\" name=\"T\"/></Pattern>" };
}

TEST (SongFile, ANewSongIsWrittenWithTheRootSettingsFirstAndTheSongLast)
{
    TrevantDocument document;
    const auto text = SongBuilder::textOf (document);

    // A new document writes the root attributes in this order, an empty memo, and a first pattern
    // of 8 beats, all with CRLF line ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<Tolvane on=\"1\" bpm=\"80.0\" bypassAllMod=\"0\" xmlver=\"1\" mainWindowWidth=\"880\"\r\n"
                                  "         mainWindowHeight=\"600\" shiftPpq=\"0.0\" viewMode=\"pattern\" shrinkModCtrl=\"0\">\r\n"
                                  "  <Memo></Memo>\r\n"
                                  "  <Patterns>\r\n"
                                  "    <Pattern numBeats=\"8\" uuid=\"")) << text;
    EXPECT_TRUE (text.endsWith ("  <Songs>\r\n    <Song loop=\"1\"/>\r\n  </Songs>\r\n</Tolvane>\r\n")) << text;
}

TEST (SongFile, ASongSavedLoadedAndSavedAgainGivesTheSameBytes)
{
    const auto folder = scratchFolder();
    const auto first = folder.getChildFile ("first.sng");
    const auto second = folder.getChildFile ("second.sng");

    TrevantDocument original;
    SongBuilder::buildRichSong (original);
    ASSERT_TRUE (original.saveToFile (first, false));

    TrevantDocument loaded;
    // Marking the document changed and recording one action lets the asserts below show that
    // loading clears both the flag and the undo history.
    loaded.markChanged();
    loaded.getActionManager().perform (std::make_unique<ActionGroup>());
    RecordingDocListener listener (loaded);

    ASSERT_TRUE (loaded.loadFromFile (first));
    EXPECT_EQ (loaded.getFilePath(), first.getFullPathName());
    EXPECT_FALSE (loaded.isModified());
    EXPECT_EQ (loaded.getActionManager().getNumActions(), 0);
    // A load notifies listeners twice: first for the current pattern, then for everything.
    EXPECT_EQ (listener.calls, (std::vector<int> { DocInfoFlag::currentPattern, DocInfoFlag::all }));

    // Settings, patterns, tracks, notes, modifiers, instances and loop all come back.
    EXPECT_EQ (loaded.getPatterns().size(), 3u);
    // After loading, the first pattern in the file is current.
    EXPECT_EQ (loaded.getCurrentPattern(), loaded.getPatterns().front());
    EXPECT_EQ (loaded.getSong().getNumInstances(), 5);
    EXPECT_FALSE (loaded.getSong().loop);
    EXPECT_DOUBLE_EQ (loaded.getSong().getTotalLength(), 26.0);
    EXPECT_DOUBLE_EQ (loaded.bpm.load(), 123.5);
    EXPECT_DOUBLE_EQ (loaded.shiftPpq.load(), -0.125);
    EXPECT_FALSE (loaded.patternMode.load());
    EXPECT_EQ (loaded.memo, original.memo);
    EXPECT_EQ (loaded.mainWindowWidth, 1200);
    EXPECT_EQ (presentNotes (*loaded.getPatterns()[1]->getTracks().back()),
               presentNotes (*original.getPatterns()[1]->getTracks().back()));
    // The soloed track silences the others of its pattern again.
    EXPECT_EQ (loaded.getPatterns()[1]->getTracks().front()->getAnySolo(), 1);
    EXPECT_FALSE (loaded.getPatterns()[1]->getTracks().front()->isAudible());

    ASSERT_TRUE (loaded.saveToFile (second, false));
    // Comparing the strings and then the raw data ties the second save to the first byte for byte.
    EXPECT_EQ (first.loadFileAsString(), second.loadFileAsString());

    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_EQ (a, b);
    folder.deleteRecursively();
}

TEST (SongFile, AnOlderSongWithTheOldRootAndModifierNamesReads)
{
    TrevantDocument document;
    // The fixture uses the old root name and old modifier names.
    ASSERT_TRUE (document.loadFromFile (fixture ("trevant-song.sng")));

    EXPECT_FALSE (document.on.load());
    EXPECT_DOUBLE_EQ (document.bpm.load(), 132.5);
    EXPECT_TRUE (document.bypassAllMod.load());
    EXPECT_EQ (document.mainWindowWidth, 1024);
    EXPECT_EQ (document.mainWindowHeight, 700);
    EXPECT_DOUBLE_EQ (document.shiftPpq.load(), 0.25);
    EXPECT_FALSE (document.patternMode.load());
    EXPECT_TRUE (document.shrinkModCtrl);
    EXPECT_EQ (document.memo, "Old song & its notes\nsecond line");

    ASSERT_EQ (document.getPatterns().size(), 2u);
    auto intro = document.getPatterns()[0];
    EXPECT_EQ (intro->getName(), "Intro");
    EXPECT_EQ (intro->getNumBeats(), 4);
    EXPECT_EQ (document.getCurrentPattern(), intro);
    ASSERT_EQ (intro->getTracks().size(), 2u);

    auto& kick = *intro->getTracks()[0];
    EXPECT_EQ (kick.getName(), "Kick");
    EXPECT_EQ (kick.getMidiOutChannel(), 10);
    EXPECT_EQ (presentNotes (kick), (std::vector<std::pair<int, int>> { { 0, 36 }, { 8, 36 } }));
    EXPECT_EQ (kick.getNoteEvent (8, 36).substepDiv, 2);
    EXPECT_FLOAT_EQ (kick.getNoteEvent (8, 36).deltaVelRelAdditive[1], -0.1f);

    // The old names give today's modifiers, in chain order, with the stored values; the
    // types the file lacks are there with their defaults.
    const auto& chain = kick.getModulators();
    // Every track holds 11 modifiers; the chain is indexed by the positions named in
    // TrackTestSupport.
    ASSERT_EQ (chain.size(), 11);
    EXPECT_EQ (chain[gain]->getTypeName(), "GainVelocity");
    EXPECT_DOUBLE_EQ (chain[gain]->getIntensity(), 0.5);
    EXPECT_EQ (chain[timingWave]->getTypeName(), "TransformationTiming");
    EXPECT_TRUE (chain[timingWave]->isBypassed());
    EXPECT_EQ (chain[strum]->getTypeName(), "Strum");
    EXPECT_DOUBLE_EQ (chain[strum]->getIntensity(), 0.1);   // a strum's intensity is its timing slope
    EXPECT_EQ (chain[cycle]->getTypeName(), "Cycle");
    EXPECT_EQ (chain[accent]->getTypeName(), "AccentModulator");
    // A modifier type missing from the file keeps its default intensity.
    EXPECT_DOUBLE_EQ (chain[accent]->getIntensity(), chain[accent]->getIntensityDefault());

    // Solo states follow the file.
    EXPECT_EQ (intro->getTracks()[1]->getAnySolo(), 1);
    EXPECT_FALSE (intro->getTracks()[1]->isAudible());

    auto& song = document.getSong();
    ASSERT_EQ (song.getNumInstances(), 3);
    EXPECT_FALSE (song.loop);
    EXPECT_DOUBLE_EQ (song.getTotalLength(), 16.0);
    EXPECT_EQ (song.getInstances().front().pattern, intro);
    // The selected flag of the second instance is read from the file.
    EXPECT_TRUE (std::next (song.getInstances().begin())->selected);

    // Written back under today's root.
    const auto text = SongBuilder::textOf (document);
    EXPECT_TRUE (text.contains ("<Tolvane on=\"0\" bpm=\"132.5\""));
    // No trace of the old root name is written back.
    EXPECT_FALSE (text.contains ("Trevant"));
    EXPECT_TRUE (text.contains ("name=\"GainVelocity\""));
}

TEST (SongFile, RootSettingsAndTheirDefaults)
{
    struct Case
    {
        juce::String attributes;
        double bpm;
        bool patternMode;
        int width, height;
        double shift;
    };

    // A tempo the transport cannot run at plays at 60 bpm, and is read as that; a window size
    // no window can have, or a shift that is not a number or beyond -255..255 beats, keep
    // their defaults.
    const Case cases[] = {
        { "xmlver=\"1\" bpm=\"97.25\" viewMode=\"pattern\" mainWindowWidth=\"900\" mainWindowHeight=\"650\" shiftPpq=\"-1.5\"", 97.25, true, 900, 650, -1.5 },
        { "xmlver=\"1\"", 60.0, true, 880, 600, 0.0 },
        { "xmlver=\"1\" bpm=\"0\" viewMode=\"song\"", 60.0, false, 880, 600, 0.0 },
        { "xmlver=\"1\" bpm=\"-20\" viewMode=\"Pattern\"", 60.0, false, 880, 600, 0.0 },
        { "xmlver=\"1\" bpm=\"nan\" viewMode=\"SONG\"", 60.0, false, 880, 600, 0.0 },
        { "xmlver=\"1\" bpm=\"1e999\" viewMode=\"\"", 60.0, false, 880, 600, 0.0 },
        { "xmlver=\"1\" mainWindowWidth=\"0\" mainWindowHeight=\"-3\" shiftPpq=\"inf\"", 60.0, true, 880, 600, 0.0 },
        { "xmlver=\"1\" mainWindowWidth=\"99999999999\" mainWindowHeight=\"10001\" shiftPpq=\"nan\"", 60.0, true, 880, 600, 0.0 },
        { "xmlver=\"1\" shiftPpq=\"255\"", 60.0, true, 880, 600, 255.0 },
        { "xmlver=\"1\" shiftPpq=\"-255\"", 60.0, true, 880, 600, -255.0 },
        { "xmlver=\"1\" shiftPpq=\"255.05\"", 60.0, true, 880, 600, 0.0 },
        { "xmlver=\"1\" shiftPpq=\"1e17\"", 60.0, true, 880, 600, 0.0 },
        { "xmlver=\"1\" shiftPpq=\"-1e300\"", 60.0, true, 880, 600, 0.0 },
    };

    for (auto& c : cases)
    {
        // A fresh document for each case, so no value carries over from an earlier case.
        TrevantDocument document;
        ASSERT_TRUE (readText (document, songWith (c.attributes, onePattern))) << c.attributes;
        EXPECT_DOUBLE_EQ (document.bpm.load(), c.bpm) << c.attributes;
        EXPECT_EQ (document.patternMode.load(), c.patternMode) << c.attributes;
        EXPECT_EQ (document.mainWindowWidth, c.width) << c.attributes;
        EXPECT_EQ (document.mainWindowHeight, c.height) << c.attributes;
        EXPECT_DOUBLE_EQ (document.shiftPpq.load(), c.shift) << c.attributes;
        // Missing booleans: on, no bypass, full-size modifier controls.
        EXPECT_TRUE (document.on.load());
        EXPECT_FALSE (document.bypassAllMod.load());
        EXPECT_FALSE (document.shrinkModCtrl);
    }
}

TEST (SongFile, AnotherFormatVersionAppliesTheSettingsButKeepsTheSong)
{
    // An xmlver of 2, or none at all, still applies the root settings and the memo, but leaves the
    // patterns as they were.
    for (auto version : { juce::String ("xmlver=\"2\""), juce::String() })
    {
        TrevantDocument document;
        auto pattern = document.getCurrentPattern();
        // The document now holds two patterns, with the new one current.
        document.addNewPattern();
        ASSERT_NE (document.getCurrentPattern(), pattern);

        ASSERT_TRUE (readText (document, songWith (version + " bpm=\"100\" viewMode=\"song\"", onePattern)));
        EXPECT_DOUBLE_EQ (document.bpm.load(), 100.0);
        EXPECT_FALSE (document.patternMode.load());
        EXPECT_EQ (document.memo, "m");
        ASSERT_EQ (document.getPatterns().size(), 2u);
        // The patterns stay the same, yet the first one becomes current again.
        EXPECT_EQ (document.getCurrentPattern(), pattern);   // the first pattern becomes current
    }
}

TEST (SongFile, MemoSongsAndTheEndOfTheText)
{
    TrevantDocument document;
    document.memo = "something";

    // No Memo, no Songs: an empty memo and an empty song.
    ASSERT_TRUE (readText (document, "<Tolvane xmlver=\"1\"><Patterns>" + onePattern + "</Patterns></Tolvane>"));
    EXPECT_EQ (document.memo, "");
    EXPECT_EQ (document.getSong().getNumInstances(), 0);
    EXPECT_TRUE (document.getSong().loop);
    EXPECT_TRUE (SongBuilder::textOf (document).contains ("<Memo></Memo>"));

    // Text nodes among the patterns are not patterns; the Songs element's first element is read.
    ASSERT_TRUE (readText (document, songWith ("xmlver=\"1\"", "stray text" + onePattern,
                                                "<Songs>text<Song loop=\"0\"><PatternInstance patternUuid=\"p\"/></Song><Song/></Songs>")));
    EXPECT_EQ (document.getPatterns().size(), 1u);
    EXPECT_EQ (document.getSong().getNumInstances(), 1);
    EXPECT_FALSE (document.getSong().loop);

    // Whatever follows a zero byte is not part of the song.
    juce::MemoryOutputStream out;
    out << songWith ("xmlver=\"1\" bpm=\"90\"", onePattern);
    out.writeByte (0);
    out << "garbage that is not XML";
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    ASSERT_TRUE (document.readSong (in));
    EXPECT_DOUBLE_EQ (document.bpm.load(), 90.0);
    // The tail "garbage that is not XML" is 23 bytes, so reading stops just after the zero byte
    // and leaves the tail unread.
    EXPECT_EQ (in.getPosition(), (juce::int64) out.getDataSize() - 23);
}

// A memo reads back as it was written, whatever it holds: blanks, tabs and line ends alone or
// around text, nothing, text a file gives as CDATA. A song file holding it as the program wrote
// it reads that memo, a memo typed is written so, and the file's text is the same at every save
// from the first on.
TEST (SongFile, AMemoReadsBackAsItWasWrittenWhateverItHolds)
{
    const auto folder = scratchFolder();
    const auto given = folder.getChildFile ("given.sng"), first = folder.getChildFile ("first.sng"),
               second = folder.getChildFile ("second.sng"), typed = folder.getChildFile ("typed.sng");

    for (const auto& c : MemoTexts::cases())
    {
        SCOPED_TRACE (c.what);
        // songHolding gives a song file whose memo element is written as the case's element.
        const auto song = MemoTexts::songHolding (c.element);
        ASSERT_TRUE (given.replaceWithData (song.data(), song.size()));

        TrevantDocument document, reopened, typing, typedBack;
        ASSERT_TRUE (document.loadFromFile (given));
        EXPECT_EQ (document.memo, c.memo);
        ASSERT_TRUE (document.saveToFile (first, false));
        EXPECT_TRUE (first.loadFileAsString().contains (c.writtenElement()));
        ASSERT_TRUE (reopened.loadFromFile (first));
        EXPECT_EQ (reopened.memo, c.memo);
        ASSERT_TRUE (reopened.saveToFile (second, false));
        // The second save of the reopened song equals the first save, so the text is stable from
        // the first save on.
        EXPECT_EQ (second.loadFileAsString(), first.loadFileAsString());

        // A memo set directly, rather than read from a file, must be written in the same form and
        // read back unchanged.
        typing.memo = c.memo;
        ASSERT_TRUE (typing.saveToFile (typed, false));
        EXPECT_TRUE (typed.loadFileAsString().contains (c.writtenElement()));
        ASSERT_TRUE (typedBack.loadFromFile (typed));
        EXPECT_EQ (typedBack.memo, c.memo);
    }

    folder.deleteRecursively();
}

TEST (SongFile, AFileThatDoesNotReadLeavesTheDocumentExactlyAsItWas)
{
    // A modifier name the reader does not know, used to show that one unknown element fails the
    // whole read.
    const juce::String unknownModifier = "<Pattern numBeats=\"4\" uuid=\"p\"><Track uuid=\"t\"><Modulators>"
                                         "<Modulator name=\"NoSuchModifier\"/></Modulators></Track></Pattern>";

    // Every case must be refused as a whole. Even the cases whose root carries bpm="99" must not
    // apply it, and a song naming one known and one unknown pattern fails as a whole.
    const std::pair<const char*, juce::String> cases[] = {
        { "empty", "" },
        { "not XML", "this is not a song" },
        { "cut short", songWith ("xmlver=\"1\"", onePattern).dropLastCharacters (20) },
        { "another root", "<Other xmlver=\"1\"><Patterns>" + onePattern + "</Patterns></Other>" },
        { "root in other letter case", "<tolvane xmlver=\"1\"><Patterns>" + onePattern + "</Patterns></tolvane>" },
        { "document type", "<!DOCTYPE Tolvane [<!ENTITY e SYSTEM \"/etc/passwd\">]><Tolvane><Memo>&e;</Memo></Tolvane>" },
        { "unknown modifier", songWith ("xmlver=\"1\"", onePattern + unknownModifier) },
        { "instance of an unknown pattern", songWith ("xmlver=\"1\"", onePattern,
                                                      "<Songs><Song><PatternInstance patternUuid=\"p\"/>"
                                                      "<PatternInstance patternUuid=\"gone\"/></Song></Songs>") },
        { "no patterns", "<Tolvane xmlver=\"1\" bpm=\"99\"><Memo>x</Memo><Songs><Song/></Songs></Tolvane>" },
        { "empty pattern list", songWith ("xmlver=\"1\" bpm=\"99\"", "") },
        { "only text in the pattern list", songWith ("xmlver=\"1\" bpm=\"99\"", "text") },
        { "nested too deep", "<Tolvane xmlver=\"1\">" + juce::String::repeatedString ("<a>", 300) + "</Tolvane>" },
    };

    TrevantDocument document;
    SongBuilder::buildRichSong (document);
    const auto folder = scratchFolder();
    const auto saved = folder.getChildFile ("saved.sng");
    // Gives the document a file path that failed loads must not change.
    ASSERT_TRUE (document.saveToFile (saved, false));
    // The modified flag and one recorded action set up the state that the failed loads below must
    // leave alone.
    document.markChanged();
    document.getActionManager().perform (std::make_unique<ActionGroup>());
    // Handled before the listener is attached, so anything queued by the steps above is not
    // recorded as a load's call.
    pumpMessages();

    const auto before = SongBuilder::textOf (document);
    const auto current = document.getCurrentPattern();
    RecordingDocListener listener (document);

    for (auto& [name, text] : cases)
    {
        EXPECT_FALSE (readText (document, text)) << name;
        EXPECT_EQ (SongBuilder::textOf (document), before) << name;
        EXPECT_EQ (document.getCurrentPattern(), current) << name;

        // Opened as a file: path, modified flag and undo history stay, and the user is told.
        const auto file = folder.getChildFile (juce::String (name).replaceCharacter (' ', '-') + ".sng");
        file.replaceWithText (text);
        // Each failure is tried both through readSong and as a file load, since loadFromFile also
        // deals with the path, the flag, the history and the alert.
        EXPECT_FALSE (document.loadFromFile (file)) << name;
        EXPECT_EQ (SongBuilder::textOf (document), before) << name;
        EXPECT_EQ (document.getFilePath(), saved.getFullPathName()) << name;
        EXPECT_TRUE (document.isModified()) << name;
        EXPECT_EQ (document.getActionManager().getNumActions(), 1) << name;
        EXPECT_TRUE (listener.calls.empty()) << name;

        auto* alert = findAlert();
        ASSERT_NE (alert, nullptr) << name;
        EXPECT_EQ (alert->getName(), "Error");
        EXPECT_TRUE (alert->getDescription().contains (file.getFullPathName()));
        // Closes the alert so the next case finds only its own.
        dismissAlerts (50);
    }

    // A file that does not exist fails the same way and leaves the song untouched.
    EXPECT_FALSE (document.loadFromFile (folder.getChildFile ("missing.sng")));
    EXPECT_EQ (SongBuilder::textOf (document), before);
    dismissAlerts (50);
    folder.deleteRecursively();
}

// A song saved with all modifiers bypassed plays without them once read again: every track is
// built with the song's own switch, from a file and from the plug-in's state alike.
TEST (SongFile, ASongSavedWithAllModifiersBypassedReadsBypassed)
{
    TrevantDocument original;
    SongBuilder::buildRichSong (original);
    ASSERT_TRUE (original.bypassAllMod.load());

    juce::MemoryOutputStream chunk;
    original.writePluginState (chunk);
    const auto text = SongBuilder::textOf (original);

    using Entry = std::tuple<double, int, float, double>;
    // Reduces a schedule to time, note, velocity and length, so two schedules can be compared as
    // plain values.
    const auto scheduleOf = [] (const Track& track)
    {
        std::vector<Entry> entries;
        for (auto& e : track.getScheduleCopy())
            entries.emplace_back (e.time, e.note, e.velocity, e.length);
        return entries;
    };

    for (const bool viaPluginState : { false, true })
    {
        SCOPED_TRACE (viaPluginState ? "plug-in state" : "song file");
        // The same constructor argument is used as the way the state is read.
        TrevantDocument loaded (viaPluginState);
        ASSERT_FALSE (loaded.bypassAllMod.load());

        if (viaPluginState)
        {
            juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
            ASSERT_TRUE (loaded.readPluginState (in));
        }
        else
        {
            ASSERT_TRUE (readText (loaded, text));
        }

        ASSERT_TRUE (loaded.bypassAllMod.load());

        for (auto& pattern : loaded.getPatterns())
        {
            for (auto& track : pattern->getTracks())
            {
                const auto asRead = scheduleOf (*track);
                ASSERT_FALSE (asRead.empty());
                // Rebuilding the schedule must give the same entries as the state read from the
                // file, which shows that the track was first built with the song's bypass switch
                // already in place.
                track->updateSchedule (true);
                EXPECT_EQ (asRead, scheduleOf (*track));
            }
        }
    }
}
