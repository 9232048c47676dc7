// Files from strangers: odd or hostile input is read or refused quickly, in bounded memory,
// and what is refused changes nothing.

#include "TrackTestSupport.h"

#include "core/files/SharedLog.h"
#include "core/files/XmlText.h"
#include "core/TrevantDocument.h"
#include "support/AllocationCounter.h"
#include "support/HostileInputs.h"
#include "support/NotUtf8.h"
#include "support/SongBuilder.h"
#include "modifiers/ModulatorFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <malloc.h>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool readBytes (TrevantDocument& document, const std::string& text)
{
    juce::MemoryInputStream in (text.data(), text.size(), false);
    return document.readSong (in);
}

double threadSeconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// The shorter of two readings, in processor seconds of this thread: the machine's other work
// counts least.
template <typename Read>
double timeOf (Read&& read)
{
    double best = 1.0e9;

    for (int i = 0; i < 2; ++i)
    {
        const auto start = threadSeconds();
        read();
        best = std::min (best, threadSeconds() - start);
    }

    return best;
}

juce::File scratchFolder (const char* name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (juce::String ("tolvane-") + name + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

// Reads the text into the document from memory and then as a file on disk: refused both times,
// the document left as it was, and no more than maxBytes taken while it was read from memory.
// The file's folder is given back, for what a test looks at next.
juce::File expectRefusedFromMemoryAndDisk (TrevantDocument& document, const std::string& text, std::size_t maxBytes,
                                           const char* name)
{
    const auto before = SongBuilder::textOf (document);
    bool read = true;
    std::size_t bytes = 0;

    {
        ScopedAllocationCounter counter;
        read = readBytes (document, text);
        bytes = counter.bytes();
    }

    EXPECT_FALSE (read);
    EXPECT_EQ (SongBuilder::textOf (document), before);

    if (ScopedAllocationCounter::isAvailable())
        EXPECT_LT (bytes, maxBytes);

    const auto folder = scratchFolder (name);
    const auto file = folder.getChildFile (juce::String (name) + ".sng");
    file.replaceWithData (text.data(), text.size());
    EXPECT_FALSE (document.loadFromFile (file));
    EXPECT_TRUE (document.getFilePath().isEmpty());
    return folder;
}

using TrackTest::dismissAlerts;
}

// Every kind of element, at 2 and 8 MB: each is read or refused, one that is refused leaves the
// document as it was, and a megabyte of the larger costs about what one of the smaller does, to
// read and to write again (a reader or writer that walks the siblings for every element takes
// four times more). Both sizes are
// larger than the processor's caches, which would make the smaller look cheaper, and the
// memory is kept by the allocator and touched once before the timing: the first touch of a
// fresh page costs far more than reading (on a virtual machine above all), and more of them
// come with the larger size. The sanitizer builds time nothing.
TEST (HostileInputs, EveryKindIsReadOrRefusedInTimeLinearInItsSize)
{
   #if ! TOLVANE_SANITIZED
    ::mallopt (M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt (M_MMAP_THRESHOLD, 1 << 30);
    const juce::ScopeGuard restoreAllocator { []
    {
        ::mallopt (M_TRIM_THRESHOLD, 128 * 1024);
        ::mallopt (M_MMAP_THRESHOLD, 128 * 1024);
    } };
   #endif

    for (auto& info : HostileInputs::allKinds())
    {
        SCOPED_TRACE (info.name);

        // Tracks are the heaviest model per byte (a track of one step is 28 bytes of text and
        // about 40 KB of model): their larger size is past the memory budget, and the smaller
        // is kept small.
        const size_t small = info.kind == HostileInputs::Kind::tracks ? 32000 : 2000000;
        const size_t large = info.kind == HostileInputs::Kind::tracks ? 2000000 : 8000000;

        TrevantDocument document;
        double secondsPerByte[2] = {}, writeSecondsPerByte[2] = {};
        int index = 0;

        if (! info.isSettings)
            readBytes (document, HostileInputs::make (info.kind, large));   // touches the memory once

        for (const auto size : { small, large })
        {
            const auto text = HostileInputs::make (info.kind, size);

            if (info.isSettings)
            {
                const auto settings = TrevantDocument::getSettingsFile();
                TrevantDocument::getBadSettingsFile().deleteFile();
                secondsPerByte[index++] = timeOf ([&]
                {
                    settings.replaceWithData (text.data(), text.size());
                    document.readSettings();
                }) / (double) text.size();

                // Markup whose tree would take many times the file is kept aside.
                const bool kept = info.kind != HostileInputs::Kind::markupSettings;
                EXPECT_EQ (TrevantDocument::getBadSettingsFile().existsAsFile(), ! kept);
                if (kept)
                    EXPECT_FLOAT_EQ (document.defaultVelocity, 0.5f);
                settings.deleteFile();

                for (int number = 1; number <= TrevantDocument::maxBadSettingsFiles; ++number)
                    TrevantDocument::getBadSettingsFile (number).deleteFile();
                continue;
            }

            const auto before = SongBuilder::textOf (document);
            bool read = false;
            secondsPerByte[index] = timeOf ([&] { read = readBytes (document, text); }) / (double) text.size();

            // What was read saves as quickly per byte: a song read is a song the user saves.
            if (read)
                writeSecondsPerByte[index] = timeOf ([&] { juce::MemoryOutputStream out; document.writeSong (out); }) / (double) text.size();
            else
                EXPECT_EQ (SongBuilder::textOf (document), before) << "a refused song changed the document";

            ++index;
        }

       #if ! TOLVANE_SANITIZED
        EXPECT_LT (secondsPerByte[1], secondsPerByte[0] * 2.5)
            << "per megabyte: " << secondsPerByte[0] * 1.0e6 << " s at the smaller size, "
            << secondsPerByte[1] * 1.0e6 << " s at the larger";

        if (writeSecondsPerByte[1] > 0.0)
            EXPECT_LT (writeSecondsPerByte[1], writeSecondsPerByte[0] * 2.5)
                << "writing, per megabyte read: " << writeSecondsPerByte[0] * 1.0e6 << " s at the smaller size, "
                << writeSecondsPerByte[1] * 1.0e6 << " s at the larger";
       #else
        juce::ignoreUnused (secondsPerByte, writeSecondsPerByte);
       #endif
    }
}

// A small file may ask for more model than a song may have (here 100,000 empty tracks, each
// with its chain of modifiers, in 800 KB of text): the song is refused before any of it is
// built, with what it would need, and the document stays as it was.
TEST (HostileInputs, ASongBeyondTheMemoryBudgetIsRefusedBeforeAnythingIsBuilt)
{
    std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"1024\" uuid=\"p\">";
    for (int i = 0; i < 100000; ++i)
        text += "<Track/>";
    text += "</Pattern></Patterns></Tolvane>";

    // The text and its tree, and no track: the tracks alone would take about 3 GB. Opened as a
    // file, the user hears why.
    TrevantDocument document;
    const auto folder = expectRefusedFromMemoryAndDisk (document, text, (std::size_t) 16 << 20, "budget");
    dismissAlerts (30);
    folder.deleteRecursively();
}

// A text of markup (a memo of "x<a/>" repeated: 4 MB of text, some 150 MB of elements once
// parsed) is refused while it is read, as soon as its elements take more than a text of its
// size may (sixteen times the text, 64 MB at the least): from memory, from disk with the reason
// told, and as a settings file, which is kept aside. A song's own memo of the same length, in
// one text, reads.
TEST (HostileInputs, MarkupWhoseTreeWouldTakeManyTimesItsTextIsRefusedWhileRead)
{
    const auto text = HostileInputs::make (HostileInputs::Kind::markupMemo, 4000000);

    TrevantDocument document;
    const auto folder = expectRefusedFromMemoryAndDisk (document, text, (std::size_t) 100 << 20, "markup");

    for (int i = 0; i < 100 && TrackTest::findAlert() == nullptr; ++i)
        TrackTest::pumpMessages (20);
    ASSERT_NE (TrackTest::findAlert(), nullptr);
    EXPECT_TRUE (TrackTest::findAlert()->getDescription().contains ("more elements than a sequence of its size may"))
        << TrackTest::findAlert()->getDescription();
    dismissAlerts (30);

    // The same length of memo as one text reads.
    const auto plain = juce::String::repeatedString ("x", 4000000);
    EXPECT_TRUE (readBytes (document, ("<Tolvane xmlver=\"1\"><Memo>" + plain + "</Memo><Patterns><Pattern/></Patterns></Tolvane>").toStdString()));
    EXPECT_EQ (document.memo, plain);

    const auto settings = TrevantDocument::getSettingsFile();
    const auto markupSettings = HostileInputs::make (HostileInputs::Kind::markupSettings, 4000000);
    TrevantDocument::getBadSettingsFile().deleteFile();
    settings.replaceWithData (markupSettings.data(), markupSettings.size());

    {
        TrevantDocument starting;
        EXPECT_EQ (starting.centreNoteNo, 36);
        EXPECT_EQ (TrevantDocument::getBadSettingsFile().getSize(), (juce::int64) markupSettings.size());
    }

    TrevantDocument::getBadSettingsFile().deleteFile();
    settings.deleteFile();
    folder.deleteRecursively();
}

// A modifier named again and again in a track's chain (a file of a track of 2,000 notes and
// 5,000 shift modifiers) is read once: the chain is the eleven, the first of a type is the one
// read, and the notes go through one shift, not five thousand. The reader reckons the chain it
// builds.
TEST (HostileInputs, AModifierRepeatedInAChainIsReadOnceTheFirstOfItsType)
{
    const auto songWithRepeats = [] (int repeats)
    {
        std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"500\" uuid=\"p\">"
                           "<Track uuid=\"t\" size=\"2000\" subdiv=\"4\"><Notes>";
        for (int i = 0; i < 2000; ++i)
            text += "<Note Index=\"" + std::to_string (i) + "\" NoteNo=\"60\" DurationTick=\"120\" Velocity=\"0.5\"/>";
        text += "</Notes><Modulators><Modulator name=\"ShiftModulator\" uuid=\"first\" intensity=\"0.5\"/>";
        for (int i = 0; i < repeats; ++i)
            text += "<Modulator name=\"ShiftModulator\" intensity=\"0.25\"/><Modulator name=\"Arbitral\"/>";
        return text + "</Modulators></Track></Pattern></Patterns></Tolvane>";
    };

    const auto text = songWithRepeats (5000);

    const auto folder = scratchFolder ("repeats");
    const auto file = folder.getChildFile ("repeats.sng");
    file.replaceWithData (text.data(), text.size());

    TrevantDocument document;
    ASSERT_TRUE (document.loadFromFile (file));

    const auto& track = *document.getCurrentPattern()->getTracks().front();
    juce::StringArray names;
    for (auto* modulator : track.getModulators())
        names.add (modulator->getTypeName());
    EXPECT_EQ (names, getModulatorChainTypeNames());
    EXPECT_EQ (track.getModulators()[4]->getUuid(), "first");
    EXPECT_DOUBLE_EQ (track.getModulators()[4]->getIntensity(), 0.5);

    const auto estimateOf = [] (const std::string& song)
    {
        const auto root = XmlText::parse (juce::String (song));
        return root != nullptr ? TrevantDocument::bytesToRead (XmlText::findChildIgnoringCase (*root, "Patterns"), nullptr) : 0;
    };
    EXPECT_EQ (estimateOf (text), estimateOf (songWithRepeats (1)));
    folder.deleteRecursively();
}

// Long grids cost what their notes cost, not 128 cells a step, nor anything for a step without
// notes: sixteen tracks of the longest grid (a file of about 700 bytes) open from disk in a few
// megabytes, thirty-two, which a grid of every cell could not have held within the budget, open
// too, and so do 3,000 (100 KB of text, 30 million empty steps) in what their tracks take. The
// one note of the file stays where it was, and the song reads back as it saves.
TEST (HostileInputs, LongGridsCostTheirNotesNotTheirSteps)
{
    const struct
    {
        int numTracks;
        std::size_t maxBytes;
    } cases[] = { { 16, (std::size_t) 64 << 20 }, { 32, (std::size_t) 64 << 20 }, { 3000, (std::size_t) 200 << 20 } };

    for (const auto [numTracks, maxBytes] : cases)
    {
        SCOPED_TRACE (numTracks);

        std::string text = "<Tolvane xmlver=\"1\"><Patterns><Pattern numBeats=\"1024\" uuid=\"p\">";
        for (int i = 1; i < numTracks; ++i)
            text += "<Track size=\"10240\" subdiv=\"10\"/>";
        text += "<Track size=\"10240\" subdiv=\"10\"><Notes><Note Index=\"10239\" NoteNo=\"60\" DurationTick=\"120\""
                " Velocity=\"0.5\"/></Notes></Track></Pattern></Patterns></Tolvane>";

        const auto folder = scratchFolder ("long-grids");
        const auto file = folder.getChildFile ("long.sng");
        file.replaceWithData (text.data(), text.size());

        TrevantDocument document;
        bool loaded = false;
        std::size_t bytes = 0;

        {
            ScopedAllocationCounter counter;
            loaded = document.loadFromFile (file);
            bytes = counter.bytes();
        }

        if (! loaded)
            dismissAlerts (30);

        folder.deleteRecursively();
        ASSERT_TRUE (loaded);

        if (ScopedAllocationCounter::isAvailable())
            EXPECT_LT (bytes, maxBytes);

        const auto& tracks = document.getCurrentPattern()->getTracks();
        ASSERT_EQ (tracks.size(), (size_t) numTracks);
        const auto& last = *tracks.back();
        EXPECT_EQ (last.getNumSteps(), 10240);
        EXPECT_TRUE (last.getNoteEvent (10239, 60).present);
        EXPECT_EQ (last.getNumStoredCells(), 1u);
        EXPECT_EQ (last.getScheduleSize(), 1);
        EXPECT_EQ (tracks.front()->getNumStoredCells(), 0u);

        const auto saved = SongBuilder::textOf (document);
        ASSERT_TRUE (readBytes (document, saved.toStdString()));
        EXPECT_EQ (SongBuilder::textOf (document), saved);
    }
}

// Numbers that overflow JUCE's readers (signed overflow: undefined behaviour, caught by the
// sanitizer build) read through our own: in a song, a plug-in state and the settings.
TEST (HostileInputs, OverflowingNumbersReadWithoutHarm)
{
    const juce::String overflowing = "0e8446191032";
    const juce::String huge = "99999999999999999999999999";

    TrevantDocument document (true);
    const auto song = "<Tolvane xmlver=\"1\" bpm=\"1e8446191032\" shiftPpq=\"" + overflowing + "\" mainWindowWidth=\"" + huge
                    + "\"><Patterns><Pattern numBeats=\"" + huge + "\" uuid=\"p\"><Track size=\"" + huge + "\" subdiv=\"" + overflowing
                    + "\" numbering=\"" + huge + "\"><Notes><Note Index=\"" + huge + "\" NoteNo=\"60\" Velocity=\"" + overflowing
                    + "\"/><Note Index=\"1\" NoteNo=\"61\" DurationTick=\"" + huge + "\" Probability=\"1e-8446191032\"/></Notes>"
                    + "<Modulators><Modulator name=\"HumanizeTiming\" intensity=\"" + overflowing + "\" seed=\"" + huge + "\"/>"
                    + "<Modulator name=\"Cycle\"><Velocity size=\"" + huge + "\" start=\"" + huge + "\"/></Modulator></Modulators>"
                    + "</Track></Pattern></Patterns></Tolvane>";

    for (const bool asState : { false, true })
    {
        SCOPED_TRACE (asState ? "plug-in state" : "song");
        bool read = false;

        if (asState)
        {
            juce::MemoryOutputStream chunk;
            chunk.writeString ({});
            chunk.writeBool (false);
            chunk << song;
            juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
            read = document.readPluginState (in);
        }
        else
        {
            read = readBytes (document, song.toStdString());
        }

        ASSERT_TRUE (read);
        EXPECT_DOUBLE_EQ (document.bpm.load(), PlayHead::defaultBpm);
        EXPECT_EQ (document.shiftPpq.load(), 0.0);
        auto track = document.getCurrentPattern()->getTracks().front();
        EXPECT_TRUE (track->getNoteEvent (1, 61).present);
        EXPECT_FLOAT_EQ (track->getNoteEvent (1, 61).probability, 0.0f);
    }

    TrevantDocument::getSettingsFile().replaceWithText ("<Tolvane xmlver=\"2\"><Parameter defaultVelocity=\"" + overflowing
                                                       + "\" centreNoteNo=\"" + huge + "\" fixedChannelOnImport=\"" + huge + "\"/></Tolvane>");
    TrevantDocument withSettings;
    EXPECT_FLOAT_EQ (withSettings.defaultVelocity, 0.0f);
    EXPECT_EQ (withSettings.centreNoteNo, 36);
    EXPECT_EQ (withSettings.fixedChannelOnImport, 1);
}

// A float field given a number it cannot hold ("1e39", beyond a float though not a double) or
// one that is not finite reads as missing; what is read is written back as a number that reads
// back to itself, so a song saved and opened again is the same song.
TEST (HostileInputs, NumbersBeyondTheirFloatFieldReadAsMissingAndReadBackTheSame)
{
    struct Case { juce::String noteAttributes, subNoteAttributes; float velocity, probability, offset; };
    const Case cases[] = {
        { R"(Velocity="1e39")", "", 0.0f, 1.0f, 0.0f },
        { R"(Velocity="-1e39")", "", 0.0f, 1.0f, 0.0f },
        { R"(Velocity="nan")", "", 0.0f, 1.0f, 0.0f },
        { R"(Velocity="0.5" Probability="1e39")", "", 0.5f, 1.0f, 0.0f },
        { R"(Velocity="0.5" Probability="-inf")", "", 0.5f, 1.0f, 0.0f },
        { R"(Velocity="0.5")", R"(DeltaVelRelAdditive="1e39")", 0.5f, 1.0f, 0.0f },
        { R"(Velocity="0.5")", R"(DeltaVelRelAdditive="-1e39")", 0.5f, 1.0f, 0.0f },
        { R"(Velocity="0.5")", R"(DeltaVelRelAdditive="inf")", 0.5f, 1.0f, 0.0f },
        { R"(Velocity="3.4028234663852886e38" Probability="-0.25")", R"(DeltaVelRelAdditive="1e-50")",
          std::numeric_limits<float>::max(), -0.25f, 0.0f },
    };

    for (auto& c : cases)
    {
        const auto song = "<Tolvane xmlver=\"1\"><Patterns><Pattern uuid=\"p\"><Track size=\"16\" subdiv=\"4\"><Notes>"
                          "<Note Index=\"0\" NoteNo=\"60\" DurationTick=\"120\" SubstepDiv=\"1\" " + c.noteAttributes + ">"
                          "<SubNote " + c.subNoteAttributes + "/></Note></Notes></Track></Pattern></Patterns></Tolvane>";
        SCOPED_TRACE (c.noteAttributes + " " + c.subNoteAttributes);

        TrevantDocument document (true);
        ASSERT_TRUE (readBytes (document, song.toStdString()));
        const auto& note = document.getCurrentPattern()->getTracks().front()->getNoteEvent (0, 60);
        EXPECT_TRUE (note.present);
        EXPECT_EQ (note.velocity, c.velocity);
        EXPECT_EQ (note.probability, c.probability);
        EXPECT_EQ (note.deltaVelRelAdditive[0], c.offset);

        const auto written = SongBuilder::textOf (document);
        EXPECT_FALSE (written.containsIgnoreCase ("inf"));
        EXPECT_FALSE (written.containsIgnoreCase ("nan"));
        ASSERT_TRUE (readBytes (document, written.toStdString()));
        EXPECT_EQ (SongBuilder::textOf (document), written);
    }
}

// A tempo outside 1..999 bpm counts as a missing one, from a song, a state or a host alike;
// the bounds themselves play.
TEST (HostileInputs, TempiOutsideThePlayableRangeAreRefused)
{
    const std::vector<std::pair<const char*, double>> cases {
        { "1e9", 60.0 }, { "1e30", 60.0 }, { "1000", 60.0 }, { "0.5", 60.0 }, { "-120", 60.0 },
        { "999", 999.0 }, { "1", 1.0 }, { "120.5", 120.5 },
    };

    TrevantDocument document;

    for (auto& [text, expected] : cases)
    {
        const auto song = std::string ("<Tolvane xmlver=\"1\" bpm=\"") + text + "\"><Patterns><Pattern numBeats=\"4\" uuid=\"p\"/></Patterns></Tolvane>";
        ASSERT_TRUE (readBytes (document, song)) << text;
        EXPECT_DOUBLE_EQ (document.bpm.load(), expected) << text;
        EXPECT_DOUBLE_EQ (PlayHead::sanitiseBpm (std::atof (text)), expected) << text;
    }
}

// A song whose "xmlver" is not ours opens nothing: its settings are not applied, the old song
// and path stay, so a later Save never writes the old song over that file. In a plug-in state
// only its settings are applied, without its path.
TEST (HostileInputs, ASongOfAnotherFormatVersionOpensNothing)
{
    const auto folder = scratchFolder ("version");
    const auto own = folder.getChildFile ("own.sng");
    const auto other = folder.getChildFile ("other.sng");
    const juce::String otherText = "<Tolvane xmlver=\"2\" bpm=\"150\"><Patterns><Pattern numBeats=\"4\" uuid=\"p\"/></Patterns></Tolvane>";
    other.replaceWithText (otherText);

    TrevantDocument document;
    ASSERT_TRUE (document.saveToFile (own, false));
    const auto before = SongBuilder::textOf (document);

    EXPECT_FALSE (document.loadFromFile (other));
    dismissAlerts (30);
    EXPECT_EQ (document.getFilePath(), own.getFullPathName());
    EXPECT_EQ (SongBuilder::textOf (document), before);
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (other.loadFileAsString(), otherText);

    TrevantDocument hosted (true);
    const auto hostedBefore = hosted.getCurrentPattern();
    juce::MemoryOutputStream chunk;
    chunk.writeString (other.getFullPathName());
    chunk.writeBool (false);
    chunk << otherText;
    juce::MemoryInputStream in (chunk.getData(), chunk.getDataSize(), false);
    EXPECT_TRUE (hosted.readPluginState (in));
    EXPECT_DOUBLE_EQ (hosted.bpm.load(), 150.0);
    EXPECT_EQ (hosted.getCurrentPattern(), hostedBefore);
    EXPECT_TRUE (hosted.getFilePath().isEmpty());
    EXPECT_TRUE (hosted.isModified());

    folder.deleteRecursively();
}

// Only regular files of a sane size are read: a FIFO (which would block the open and every read)
// and a link to a device are refused at once, as the settings and as a song.
TEST (HostileInputs, FifosAndDevicesAreRefusedAtOnce)
{
    const auto folder = scratchFolder ("special");
    const auto fifo = folder.getChildFile ("fifo.sng");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = folder.getChildFile ("zero.sng");
    ASSERT_EQ (::symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);

    TrevantDocument document;
    const auto before = SongBuilder::textOf (document);

    for (auto& file : { fifo, zero })
    {
        SCOPED_TRACE (file.getFileName());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (document.loadFromFile (file));
        EXPECT_FALSE (document.isAcceptableFile (file));
        // Far above the moment a refusal takes, even under a checker on a loaded machine; a
        // blocked open never returns, and a read of the device to the size cap takes longer.
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(), 30.0);
        EXPECT_EQ (SongBuilder::textOf (document), before);
        dismissAlerts (30);
    }

    // The settings: a start-up that neither hangs nor fills memory; the FIFO is kept aside.
    const auto settings = TrevantDocument::getSettingsFile();
    for (const bool asFifo : { true, false })
    {
        SCOPED_TRACE (asFifo ? "settings FIFO" : "settings link to /dev/zero");
        settings.deleteFile();
        TrevantDocument::getBadSettingsFile().deleteFile();
        if (asFifo)
            ASSERT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_EQ (::symlink ("/dev/zero", settings.getFullPathName().toRawUTF8()), 0);

        {
            TrevantDocument started;
            EXPECT_FLOAT_EQ (started.defaultVelocity, 90.0f / 127.0f);
        }

        struct stat kept {};
        EXPECT_EQ (::lstat (TrevantDocument::getBadSettingsFile().getFullPathName().toRawUTF8(), &kept), 0);
        EXPECT_TRUE (asFifo ? S_ISFIFO (kept.st_mode) : S_ISLNK (kept.st_mode));
        EXPECT_TRUE (settings.existsAsFile());   // the defaults, written as a regular file
        EXPECT_NE (XmlText::parseFile (settings, TrevantDocument::maxSettingsBytes), nullptr);
    }

    settings.deleteFile();
    TrevantDocument::getBadSettingsFile().deleteFile();
    folder.deleteRecursively();
}

// A settings file that does not read is kept beside the new one, and the log says so: the
// user's values are not silently replaced by the defaults.
TEST (HostileInputs, ASettingsFileThatDoesNotReadIsKept)
{
    const auto settings = TrevantDocument::getSettingsFile();
    const juce::String corrupt = "<Tolvane xmlver=\"2\"><Parameter defaultVelocity=\"0.3\" centreNoteNo=\"50\"";
    settings.replaceWithText (corrupt);
    TrevantDocument::getBadSettingsFile().deleteFile();

    {
        TrevantDocument document;
        EXPECT_FLOAT_EQ (document.defaultVelocity, 90.0f / 127.0f);
        EXPECT_EQ (TrevantDocument::getBadSettingsFile().loadFileAsString(), corrupt);
        EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().contains ("ApplicationSetting.bad.xml"));
    }

    EXPECT_EQ (TrevantDocument::getBadSettingsFile().loadFileAsString(), corrupt);
    auto written = XmlText::parseFile (settings, TrevantDocument::maxSettingsBytes);
    ASSERT_NE (written, nullptr);
    EXPECT_NE (written->getChildByName ("Parameter"), nullptr);

    settings.deleteFile();
    TrevantDocument::getBadSettingsFile().deleteFile();
}

// Each settings file that does not read is kept under a name of its own: a later one never
// replaces an earlier one, so the first can still be recovered. Past the bound the newest takes
// the last name, and the earlier ones stay.
TEST (HostileInputs, EverySettingsFileThatDoesNotReadIsKeptBesideTheEarlierOnes)
{
    const auto settings = TrevantDocument::getSettingsFile();
    const int bound = TrevantDocument::maxBadSettingsFiles;
    const auto corrupt = [] (int n) { return "<Tolvane xmlver=\"2\"><Parameter centreNoteNo=\"" + juce::String (n) + "\""; };

    for (int n = 1; n <= bound; ++n)
        TrevantDocument::getBadSettingsFile (n).deleteFile();

    EXPECT_EQ (TrevantDocument::getBadSettingsFile (1).getFileName(), "ApplicationSetting.bad.xml");
    EXPECT_EQ (TrevantDocument::getBadSettingsFile (2).getFileName(), "ApplicationSetting.bad-2.xml");
    EXPECT_EQ (TrevantDocument::getBadSettingsFile (bound).getFileName(), "ApplicationSetting.bad-" + juce::String (bound) + ".xml");

    for (int start = 1; start <= bound + 2; ++start)
    {
        SCOPED_TRACE (start);
        settings.replaceWithText (corrupt (start));
        {
            TrevantDocument document;
            EXPECT_EQ (document.centreNoteNo, 36);
        }

        const int kept = juce::jmin (start, bound);
        EXPECT_TRUE (SharedLog::getLogFile().loadFileAsString().contains (
            "it is kept as " + TrevantDocument::getBadSettingsFile (kept).getFileName()));

        for (int n = 1; n < kept; ++n)
            EXPECT_EQ (TrevantDocument::getBadSettingsFile (n).loadFileAsString(), corrupt (n)) << n;

        EXPECT_EQ (TrevantDocument::getBadSettingsFile (kept).loadFileAsString(), corrupt (start));
        EXPECT_FALSE (TrevantDocument::getBadSettingsFile (kept + 1).exists());
        EXPECT_NE (XmlText::parseFile (settings, TrevantDocument::maxSettingsBytes), nullptr);
    }

    settings.deleteFile();
    for (int n = 1; n <= bound; ++n)
        TrevantDocument::getBadSettingsFile (n).deleteFile();
}

// Bytes that are no UTF-8, of every family, read in every file as a song reads them: a settings
// file holding them keeps its values, and what XmlText::parseFile reads (the update list, the
// settings' update address) holds the text a song's memo holds. A save beside a file named like
// the program's temporaries but with such bytes leaves that file alone.
TEST (HostileInputs, EveryFileReadsBytesThatAreNoUtf8AsASongDoes)
{
    const auto folder = scratchFolder ("not-utf8");
    const auto settings = TrevantDocument::getSettingsFile();
    const auto list = folder.getChildFile ("updates.xml");

    for (const auto& sequence : NotUtf8::sequences())
    {
        SCOPED_TRACE (sequence.family);
        const auto text = "a" + sequence.bytes + "b";

        TrevantDocument song;
        ASSERT_TRUE (readBytes (song, "<Tolvane xmlver=\"1\"><Memo>" + text + "</Memo><Patterns><Pattern><Track/>"
                                      "</Pattern></Patterns></Tolvane>"));

        const auto listText = "<List><Memo>" + text + "</Memo></List>";
        ASSERT_TRUE (list.replaceWithData (listText.data(), listText.size()));
        const auto read = XmlText::parseFile (list, TrevantDocument::maxSettingsBytes);
        EXPECT_EQ (read != nullptr ? read->getChildByName ("Memo")->getAllSubText() : "(not read)", song.memo);

        const auto settingsText = "<Tolvane xmlver=\"2\"><Device><InputMidiDevices><InputMidiDevice id=\"" + text
                                  + "\"/></InputMidiDevices></Device><Parameter centreNoteNo=\"50\"/></Tolvane>";
        ASSERT_TRUE (settings.replaceWithData (settingsText.data(), settingsText.size()));
        TrevantDocument::getBadSettingsFile().deleteFile();
        {
            TrevantDocument document;
            EXPECT_EQ (document.centreNoteNo, 50);
        }
        EXPECT_FALSE (TrevantDocument::getBadSettingsFile().exists());

        const auto temporaryLike = folder.getFullPathName().toStdString() + "/.tolvane-save-1-abcdef"
                                   + NotUtf8::inName (sequence.bytes) + ".tmp";
        ASSERT_TRUE (std::ofstream (temporaryLike) << "not ours");
        EXPECT_TRUE (song.saveToFile (folder.getChildFile ("song.sng"), true));
        EXPECT_EQ (::unlink (temporaryLike.c_str()), 0);
    }

    settings.deleteFile();
    folder.deleteRecursively();
}

// The log is never written through a link: a link at its place does not make the program
// append to the file it names.
TEST (HostileInputs, TheLogIsNotWrittenThroughALink)
{
    const auto folder = scratchFolder ("log");
    const auto victim = folder.getChildFile ("victim.txt");
    victim.replaceWithText ("untouched");

    const auto log = SharedLog::getLogFile();
    log.deleteFile();
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), log.getFullPathName().toRawUTF8()), 0);

    {
        TrevantDocument document;
        juce::Logger::writeToLog ("a line for the log");
    }

    EXPECT_EQ (victim.loadFileAsString(), "untouched");
    log.deleteFile();
    folder.deleteRecursively();
}

// A save killed midway (kill -9 of the saving process, many times) leaves the old or the new
// song whole, and no file a song list would show: the temporary is hidden and is not a ".sng".
// The next save removes the temporaries of processes that are gone, never those of one that runs.
TEST (HostileInputs, ASaveKilledMidwayLeavesAWholeSongAndNothingListed)
{
    const auto folder = scratchFolder ("killed");
    const auto target = folder.getChildFile ("song.sng");

    TrevantDocument document;
    ASSERT_TRUE (readBytes (document, HostileInputs::make (HostileInputs::Kind::notes, 4000000)));
    ASSERT_TRUE (document.saveToFile (target, true));
    const auto listed = [&folder]
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*.sng").size();
    };

    juce::Random random (12);
    int leftBehind = 0;

    for (int i = 0; i < 30; ++i)
    {
        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);

        if (pid == 0)
        {
            for (int n = 0;; ++n)
            {
                document.bpm.store (n % 2 == 0 ? 130.0 : 90.0);
                document.saveToFile (target, true);
            }
        }

        ::usleep ((useconds_t) random.nextInt ({ 1000, 400000 }));
        ::kill (pid, SIGKILL);
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);

        auto saved = XmlText::parseFile (target, TrevantDocument::maxSongBytes);
        ASSERT_NE (saved, nullptr) << "the song is not whole after kill " << i;
        EXPECT_EQ (saved->getChildByName ("Patterns")->getNumChildElements(), 1);
        EXPECT_EQ (listed(), 1);

        for (auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (file != target)
            {
                ++leftBehind;
                EXPECT_TRUE (file.getFileName().startsWith (".")) << file.getFileName();
            }
    }

    RecordProperty ("temporaries left by kills", leftBehind);

    // One of a process that runs (ours) stays; one of a process that is gone goes.
    const auto ours = folder.getChildFile (".tolvane-save-" + juce::String (::getpid()) + "-00000000000000ab.tmp");
    const auto gone = folder.getChildFile (".tolvane-save-999999999-00000000000000cd.tmp");
    ours.replaceWithText ("half");
    gone.replaceWithText ("half");
    ASSERT_TRUE (document.saveToFile (target, true));
    EXPECT_TRUE (ours.existsAsFile());
    EXPECT_FALSE (gone.existsAsFile());
    ours.deleteFile();
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false).size(), 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);

    folder.deleteRecursively();
}
