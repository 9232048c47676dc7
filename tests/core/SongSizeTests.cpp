#include "TrackTestSupport.h"

#include "core/files/XmlText.h"
#include "core/files/XmlTextWriter.h"
#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/ModulatorFactory.h"
#include "support/AllocationCounter.h"
#include "support/SongBuilder.h"

// What the program takes it can save and open again: the cap on a song's text, the reader's
// memory budget and the writer agree. A song file whose song would be written past the cap is
// refused when it is opened; a song that has grown past it is not saved, and the old file stays.

namespace
{
juce::File songSizeFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tolvane-song-size-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

// The description of the alert on screen, which is then closed.
juce::String takeAlertText()
{
    for (int i = 0; i < 100 && TrackTest::findAlert() == nullptr; ++i)
        TrackTest::pumpMessages (20);

    auto* alert = TrackTest::findAlert();
    const auto text = alert != nullptr ? alert->getDescription() : juce::String();
    TrackTest::dismissAlerts (30);
    return text;
}

// 36 patterns x 16 tracks x 64 steps x 16 notes, each note with only its place (26 MB): every
// attribute of every note is written when the song is saved, 139 MB in all.
std::string compactNotesSong()
{
    std::string text = "<Tolvane xmlver=\"1\"><Patterns>";

    for (int p = 0; p < 36; ++p)
    {
        text += "<Pattern numBeats=\"16\" uuid=\"p" + std::to_string (p) + "\">";

        for (int t = 0; t < 16; ++t)
        {
            text += "<Track size=\"64\" subdiv=\"4\"><Notes>";

            for (int step = 0; step < 64; ++step)
                for (int n = 0; n < 16; ++n)
                    text += "<Note Index=\"" + std::to_string (step) + "\" NoteNo=\"" + std::to_string (36 + 4 * n) + "\"/>";

            text += "</Notes></Track>";
        }

        text += "</Pattern>";
    }

    return text + "</Patterns></Tolvane>";
}

// A memo of 17 million Japanese characters (51 MB): each is written as a character reference
// of eight bytes, 136 MB in all.
std::string longReferencedMemoSong()
{
    std::string memo;
    memo.reserve (3 * 17000000);
    for (int i = 0; i < 17000000; ++i)
        memo += "\xe3\x81\x82";

    return "<Tolvane xmlver=\"1\"><Memo>" + memo + "</Memo><Patterns><Pattern numBeats=\"4\" uuid=\"p\"><Track/>"
           "</Pattern></Patterns></Tolvane>";
}
}

TEST (SongSize, ASongThatWouldBeSavedLargerThanASongMayBeIsRefusedWhenOpened)
{
    const auto folder = songSizeFolder();
    const std::pair<const char*, std::string (*)()> cases[] = { { "compact notes", compactNotesSong },
                                                               { "long memo", longReferencedMemoSong } };

    for (auto& [name, make] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile ("large.sng");
        {
            const auto text = make();
            ASSERT_LT ((juce::int64) text.size(), TrevantDocument::maxSongBytes);
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        }

        TrevantDocument document;
        const auto before = SongBuilder::textOf (document);

        EXPECT_FALSE (document.loadFromFile (file));
        const auto alert = takeAlertText();
        EXPECT_TRUE (alert.contains (file.getFullPathName())) << alert;
        EXPECT_TRUE (alert.contains ("saved again it would take")) << alert;
        EXPECT_TRUE (alert.contains ("more than the 128 MB a sequence may have")) << alert;

        EXPECT_EQ (SongBuilder::textOf (document), before);
        EXPECT_TRUE (document.getFilePath().isEmpty());
    }

    folder.deleteRecursively();
}

// A song saved at the very cap opens again as it was; one byte more is not saved: the save says
// why, the old file stays and the song stays modified.
TEST (SongSize, WhatIsSavedOpensAgainUpToTheCapAndNoFurther)
{
    const auto folder = songSizeFolder();
    const auto file = folder.getChildFile ("song.sng");

    TrevantDocument document;
    SongBuilder::buildRichSong (document);
    document.memo = {};
    const auto base = (juce::int64) SongBuilder::textOf (document).getNumBytesAsUTF8();
    document.memo = juce::String::repeatedString ("a", (int) (TrevantDocument::maxSongBytes - base));

    ASSERT_TRUE (document.saveToFile (file, false));
    EXPECT_EQ (file.getSize(), TrevantDocument::maxSongBytes);

    {
        TrevantDocument reader;
        ASSERT_TRUE (reader.loadFromFile (file));
        EXPECT_EQ (SongBuilder::textOf (reader), SongBuilder::textOf (document));
    }

    document.memo << "a";
    document.markChanged();

    for (const bool asBackup : { false, true })
    {
        SCOPED_TRACE (asBackup ? "backup" : "save");
        EXPECT_FALSE (document.saveToFile (file, asBackup));
        EXPECT_EQ (file.getSize(), TrevantDocument::maxSongBytes);
        EXPECT_TRUE (document.isModified());
        EXPECT_EQ (document.getSaveErrorText (file),
                   "The sequence could not be saved to " + file.getFullPathName()
                       + ": it would take 129 MB, more than the 128 MB a sequence may have. It is still open.");
    }

    // Saved from the file dialog, the user hears why, and the dialog stays for another try.
    document.showFileDialog (nullptr, 0, {});
    document.getFileChooser()->onSave (file.getFullPathName());
    const auto alert = takeAlertText();
    EXPECT_TRUE (alert.contains ("more than the 128 MB a sequence may have")) << alert;
    EXPECT_EQ (file.getSize(), TrevantDocument::maxSongBytes);
    document.closeFileDialog();
    TrackTest::pumpMessages (30);

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    folder.deleteRecursively();
}

// The reader's reckoning of a saved song is the one the save checked, so a song saved within
// the budget opens within it; and no note is written shorter than the least the reader counts
// on when it refuses a file before building it.
TEST (SongSize, TheReadersReckoningOfASavedSongIsTheOneItsSaveChecked)
{
    TrevantDocument document;
    SongBuilder::buildRichSong (document);

    const auto text = SongBuilder::textOf (document);
    const auto root = XmlText::parse (text);
    ASSERT_NE (root, nullptr);
    const auto* songs = XmlText::findChildIgnoringCase (*root, "Songs");
    EXPECT_EQ (TrevantDocument::bytesToRead (XmlText::findChildIgnoringCase (*root, "Patterns"),
                                             songs != nullptr ? songs->getFirstChildElement() : nullptr),
               document.bytesToKeep());
    EXPECT_GE (document.textBytesBound(), (juce::int64) text.getNumBytesAsUTF8());
    EXPECT_LT (document.textBytesBound(), (juce::int64) text.getNumBytesAsUTF8() * 4);

    // Every note of the song adds at least the least: one note more, of whatever values, adds
    // no less.
    auto& track = *document.getCurrentPattern()->getTracks().front();
    const auto bytesOf = [&document]
    {
        CountingOutputStream counter;
        document.writeSong (counter);
        return counter.getPosition();
    };

    NoteData shortest;
    shortest.probability = 0.0f;
    NoteData longest;
    longest.velocity = (float) (1.0 / 3.0);
    longest.durationTick = -2000000000;
    longest.substepDiv = 7;
    longest.probability = 1.0e-7f;
    for (auto& offset : longest.deltaVelRelAdditive)
        offset = -0.123456789f;

    for (const auto& data : { shortest, longest })
    {
        for (const int step : { 0, track.getNumSteps() - 1 })
        {
            for (const int note : { 0, 127 })
            {
                track.removeNote (step, note, false);
                const auto without = bytesOf();
                track.setNote (step, note, data, false);
                EXPECT_GE (bytesOf() - without, Track::smallestNoteText());
                // A read counts the song's text without writing it, never short.
                EXPECT_GE (document.textBytesBound(), bytesOf());
                track.removeNote (step, note, false);
            }
        }
    }
}

// The reckoning takes every modifier's element to be no larger than a few fixed measures: a
// modifier that grows past them would be counted short.
TEST (SongSize, EveryModifiersElementFitsWhatTheReckoningTakesItToBe)
{
    TrevantDocument document;
    auto& track = *document.getCurrentPattern()->getTracks().front();
    ASSERT_EQ (track.getModulators().size(), 11u);

    for (auto* modulator : track.getModulators())
    {
        const auto state = modulator->createXml();
        ASSERT_NE (state, nullptr);
        SCOPED_TRACE (state->getStringAttribute ("name"));

        size_t attributes = 0;
        for (int i = 0; i < state->getNumAttributes(); ++i)
        {
            const auto name = state->getAttributeName (i);
            if (name == "uuid")
                continue;

            ++attributes;
            EXPECT_LE ((size_t) name.getNumBytesAsUTF8(), Track::longestModulatorAttributeName) << name;
            EXPECT_LE ((size_t) state->getAttributeValue (i).getNumBytesAsUTF8(), Track::longestNumberText) << name;
        }

        EXPECT_LE (attributes, Track::maxModulatorAttributes);

        // Only the cycle has elements inside, its curves, which are counted apart.
        if (dynamic_cast<ArbitralDrawModulator*> (modulator) == nullptr)
            EXPECT_EQ (state->getNumChildElements(), 0);
    }
}

// The drawn curves of a cycle modifier are part of what a song takes: three curves of 4,096
// values are 96 KB a track, which the reckoning counts, from the file and from the model alike,
// also when the file gives the curve's steps as bare elements.
TEST (SongSize, TheReckoningCountsTheCurvesOfCycleModifiers)
{
    TrevantDocument document;
    auto& track = *document.getCurrentPattern()->getTracks().front();
    auto* cycle = dynamic_cast<ArbitralDrawModulator*> (track.getModulators()[9]);
    ASSERT_NE (cycle, nullptr);

    ArbitralDrawModulator::Curve curve;
    curve.values.assign ((size_t) ArbitralDrawModulator::maxCurveSize, 0.5);
    curve.end = ArbitralDrawModulator::maxCurveSize;

    for (auto type : { ArbitralDrawModulator::CurveType::velocity, ArbitralDrawModulator::CurveType::timing,
                       ArbitralDrawModulator::CurveType::duration })
        ASSERT_TRUE (cycle->setCurve (type, curve));

    // Beyond the sixteen values of each curve of a new track.
    const auto curveBytes = (size_t) (3 * (ArbitralDrawModulator::maxCurveSize - ArbitralDrawModulator::defaultCurveSize)) * sizeof (double);
    const auto estimateOf = [] (const juce::String& text)
    {
        const auto root = XmlText::parse (text);
        return root != nullptr ? TrevantDocument::bytesToRead (XmlText::findChildIgnoringCase (*root, "Patterns"), nullptr) : 0;
    };

    TrevantDocument plain;
    const auto withCurves = estimateOf (SongBuilder::textOf (document));
    EXPECT_GE (withCurves, estimateOf (SongBuilder::textOf (plain)) + curveBytes);
    EXPECT_GE (document.bytesToKeep(), plain.bytesToKeep() + curveBytes);

    juce::String bare = "<Tolvane xmlver=\"1\"><Patterns><Pattern><Track><Modulators><Modulator name=\"Cycle\">";
    for (auto* tag : { "TimingCycle", "VelocityCycle", "DurationCycle" })
        bare << "<" << tag << " size=\"4096\" end=\"4096\">" << juce::String::repeatedString ("<a/>", 4096) << "</" << tag << ">";
    bare << "</Modulator></Modulators></Track></Pattern></Patterns></Tolvane>";
    EXPECT_GE (estimateOf (bare), estimateOf ("<Tolvane xmlver=\"1\"><Patterns><Pattern><Track/></Pattern></Patterns></Tolvane>") + curveBytes);
}

// 60,000 tracks of one note, 16 a pattern (3.6 MB): saved again, every track would be written
// with all its attributes and its whole chain of modifiers, some 270 MB. The file is refused
// before its tracks are built, in memory of a few times its text, with the reason. No track is
// written shorter than the reader counts on, whatever its element leaves out.
TEST (SongSize, ASongOfManySmallTracksIsRefusedBeforeItsTracksAreBuilt)
{
    std::string text = "<Tolvane xmlver=\"1\"><Patterns>";

    for (int p = 0; p < 60000 / 16; ++p)
    {
        text += "<Pattern numBeats=\"4\" uuid=\"p" + std::to_string (p) + "\">";

        for (int t = 0; t < 16; ++t)
            text += "<Track><Notes><Note Index=\"0\" NoteNo=\"60\"/></Notes></Track>";

        text += "</Pattern>";
    }

    text += "</Patterns></Tolvane>";

    TrevantDocument document;
    const auto before = SongBuilder::textOf (document);
    bool read = true;
    std::size_t allocated = 0;

    {
        ScopedAllocationCounter counter;
        juce::MemoryInputStream in (text.data(), text.size(), false);
        read = document.readSong (in);
        allocated = counter.bytes();
    }

    EXPECT_FALSE (read);
    EXPECT_EQ (SongBuilder::textOf (document), before);

    // The text's tree and no track: the tracks alone would take some 1.8 GB.
    if (ScopedAllocationCounter::isAvailable())
        EXPECT_LT (allocated, (std::size_t) 256 << 20);

    const auto folder = songSizeFolder();
    const auto file = folder.getChildFile ("tracks.sng");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    EXPECT_FALSE (document.loadFromFile (file));
    const auto alert = takeAlertText();
    EXPECT_TRUE (alert.contains ("saved again it would take at least")) << alert;
    EXPECT_TRUE (alert.contains ("more than the 128 MB a sequence may have")) << alert;
    folder.deleteRecursively();

    // Tracks of every form beside a plain one: what each adds to the saved song is at least
    // what the reader counts for it.
    juce::String everyModifierBare;
    for (const auto& typeName : getModulatorChainTypeNames())
        everyModifierBare << "<Modulator name=\"" << typeName << "\"/>";

    const juce::String forms[] = {
        "<Track/>",
        "<Track uuid=\"\" name=\"\" viewType=\"pianoroll\"/>",
        "<Track uuid=\"u\" name=\"a &amp; b\" size=\"1\" subdiv=\"1\" trackHeight=\"0\" midiOutChannel=\"0\"/>",
        "<Track uuid=\"u\"><Modulators>" + everyModifierBare + "</Modulators></Track>",
        "<Track uuid=\"u\"><Modulators><Modulator name=\"HumanizeTiming\" uuid=\"\" intensity=\"0\" seed=\"0\"/></Modulators></Track>",
    };

    const auto songOf = [] (const juce::String& tracks)
    {
        return "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"4\" uuid=\"p\"><Track uuid=\"t\"/>" + tracks
               + "</Pattern></Patterns></Tolvane>";
    };
    const auto writtenBytes = [] (const juce::String& song)
    {
        TrevantDocument reader;
        juce::MemoryInputStream in (song.toRawUTF8(), song.getNumBytesAsUTF8(), false);
        EXPECT_TRUE (reader.readSong (in)) << song;
        CountingOutputStream counter;
        reader.writeSong (counter);
        return counter.getPosition();
    };

    const auto alone = writtenBytes (songOf ({}));

    for (const auto& form : forms)
    {
        SCOPED_TRACE (form);
        const auto element = XmlText::parse (form);
        ASSERT_NE (element, nullptr);
        EXPECT_GE (writtenBytes (songOf (form)) - alone, Track::smallestTextToRead (*element));
    }
}
