// A person's session with the plug-in in a host: the built bundle loaded by this test host, its
// editor in a real window, notes drawn with the mouse through the X server while the host plays
// on its own audio thread; the host's MIDI carries them at their samples; the state the host
// keeps brings a second instance to the same picture and the same MIDI; closing and reopening the
// editor while playing, even in the middle of a press that sounds a note, leaves nothing hanging.

#include "EditorOnScreen.h"
#include "FakeHost.h"
#include "PluginHost.h"
#include "ScreenUser.h"
#include "StateChunks.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/platform/Platform.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/UpperBar.h"
#include "editors/TrackPanel.h"
#include "support/TestWindow.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
using PluginHost::rate;
constexpr int blockSize = 512;
using PluginHost::samplesPerBeat;
constexpr juce::int64 samplesPerPass = 8 * samplesPerBeat;   // the new song's pattern of 8 beats
constexpr juce::int64 samplesPerStep = samplesPerBeat / 4;
constexpr juce::int64 noteLength = samplesPerBeat / 8;      // 120 ticks of 960 per beat

// A host playing the plug-in on its own audio thread, a block every 512 samples of real time.
// The transport (sample time, quarter notes at 120 bpm) moves only while playing; every note
// message is kept with the transport sample it belongs to.
class PlayingHost
{
public:
    explicit PlayingHost (juce::AudioPluginInstance& p) : plugin (p)
    {
        plugin.setPlayHead (&head);
        plugin.prepareToPlay (rate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~PlayingHost()
    {
        running = false;
        thread.join();
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

    void setPlaying (bool shouldPlay) { playRequested = shouldPlay; }

    juce::int64 position() const { return transport.load(); }

    // Runs the message loop until the transport reached the sample (false after the time-out).
    bool waitUntil (juce::int64 sample, int timeoutMs = 30000) const
    {
        return TestWindow::pumpUntil ([this, sample] { return transport.load() >= sample; }, timeoutMs);
    }

    // Runs the message loop for a number of the host's blocks.
    void waitBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        TestWindow::pumpUntil ([this, target] { return blocks.load() >= target; }, 30000);
    }

    std::vector<TimedEvent> events() const
    {
        const std::lock_guard<std::mutex> lock (eventsLock);
        return received;
    }

private:
    void run()
    {
        using namespace std::chrono;
        auto next = steady_clock::now();
        const auto blockTime = duration_cast<steady_clock::duration> (duration<double> (blockSize / rate));

        while (running)
        {
            const auto sample = transport.load();
            head.playing = playRequested.load();
            head.timeInSamples = sample;
            head.ppq = (double) sample / (double) samplesPerBeat;

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> audio (juce::jmax (1, plugin.getTotalNumOutputChannels()), blockSize);
            plugin.processBlock (audio, midi);

            {
                const std::lock_guard<std::mutex> lock (eventsLock);
                for (const auto metadata : midi)
                    if (metadata.getMessage().isNoteOnOrOff())
                        received.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes),
                                              sample + metadata.samplePosition });
            }

            if (head.playing)
                transport = sample + blockSize;
            ++blocks;

            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    FakePlayHead head;
    std::atomic<bool> running { true }, playRequested { true };
    std::atomic<juce::int64> transport { 0 };
    std::atomic<int> blocks { 0 };
    mutable std::mutex eventsLock;
    std::vector<TimedEvent> received;
    std::thread thread;
};

// The host's window for the plug-in's editor, in front, away from where the other test programs on
// this X server put their windows: the mouse reaches whatever window lies under it.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (1040, 480);
    editor->setAlwaysOnTop (true);
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestWindow::pump (600);   // the plug-in's window appears, lays itself out and paints
    return editor;
}

void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    editor->removeFromDesktop();
    editor.reset();
    TestWindow::pump (100);
}

std::vector<TimedEvent> ofNote (const std::vector<TimedEvent>& events, int noteNo)
{
    std::vector<TimedEvent> found;
    for (auto& e : events)
        if (e.bytes.size() == 3 && e.bytes[1] == noteNo)
            found.push_back (e);
    return found;
}

// The events of one pass of the pattern, timed from the pass's start.
std::vector<TimedEvent> passOf (const std::vector<TimedEvent>& events, juce::int64 passStart)
{
    std::vector<TimedEvent> found;
    for (auto& e : events)
        if (e.time >= passStart && e.time < passStart + samplesPerPass)
            found.push_back ({ e.bytes, e.time - passStart });
    return found;
}

// Where the pattern bar's auto-scroll toggle lies in the editor. Auto-scroll is the editor's view
// state, not the song's: a press in a piano roll turns it off, a new instance starts with it on.
juce::Rectangle<int> autoScrollToggleIn (juce::AudioProcessorEditor& editor)
{
    TrevantDocument twin (true);
    TrevantMainComponent main (&twin);
    main.setSize (editor.getWidth(), editor.getHeight());
    main.resized();
    auto& toggle = main.getPatternUpperBar().getAutoScrollToggle();
    return main.getLocalArea (&toggle, toggle.getLocalBounds());
}

// Where the upper bar's New button lies in the editor.
juce::Rectangle<int> newButtonIn (juce::AudioProcessorEditor& editor)
{
    TrevantDocument twin (true);
    TrevantMainComponent main (&twin);
    main.setSize (editor.getWidth(), editor.getHeight());
    main.resized();
    auto& button = main.getUpperBar().getNewButton();
    return main.getLocalArea (&button, button.getLocalBounds());
}

// Two pictures of the editor alike but for the 1 px white play cursor, which may stand elsewhere,
// and the area left out.
int pixelsThatDiffer (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> leftOut)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (leftOut.contains (x, y))
                continue;
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            if (pa != pb && pa != juce::Colours::white && pb != juce::Colours::white)
                ++differing;
        }
    return differing;
}
}

TEST (PluginSession, NotesDrawnWhileTheHostPlaysAreHeardKeptAndRestoredWithNothingHanging)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;   // no other test program clicks meanwhile

    juce::String error;
    auto first = PluginHost::load (rate, blockSize, error);
    ASSERT_NE (first, nullptr) << error;

    auto editor = openEditor (*first);
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getScreenBounds();

    // The person turns auto-scroll off, so that the roll stays where it is however long the host
    // has played; the host plays; a beat later the person draws two notes into the kick track
    // (Ctrl+click with the Select tool writes a note): D1 on the third step, B0 on the sixth.
    const auto d1 = cellOnScreen (*editor, 2, 38), b0 = cellOnScreen (*editor, 5, 35);
    person.click (editor->getScreenPosition() + autoScrollToggleIn (*editor).getCentre());
    TestWindow::pump (100);

    std::vector<TimedEvent> firstEvents;
    juce::int64 drawnBy = 0;
    juce::Image firstPicture;
    {
        PlayingHost host (*first);
        ASSERT_TRUE (host.waitUntil (samplesPerBeat));

        ASSERT_EQ (editor->getScreenBounds(), area);
        person.click (d1, true);
        person.click (b0, true);
        drawnBy = host.position();

        // Heard in every pass from the next one on, at their samples.
        const auto firstFullPass = (drawnBy / samplesPerPass + 1) * samplesPerPass;
        ASSERT_TRUE (host.waitUntil (firstFullPass + 2 * samplesPerPass + samplesPerBeat));
        host.setPlaying (false);
        host.waitBlocks (8);
        firstEvents = host.events();

        // Each press also sounded its note at once, by hand; the pattern plays it from the next pass.
        for (auto [noteNo, step] : { std::pair { 38, 2 }, { 35, 5 } })
        {
            SCOPED_TRACE (noteNo);
            EXPECT_FALSE (ofNote (passOf (firstEvents, firstFullPass - samplesPerPass), noteNo).empty());
            std::vector<TimedEvent> heard;
            for (auto& e : ofNote (firstEvents, noteNo))
                if (e.time >= firstFullPass)
                    heard.push_back (e);
            ASSERT_FALSE (heard.empty());
            for (auto& e : heard)
            {
                const bool on = e.bytes[0] == 0x90;
                EXPECT_EQ (e.time % samplesPerPass, step * samplesPerStep + (on ? 0 : noteLength)) << e;
                EXPECT_EQ (e.bytes[2], on ? 90 : 0) << e;
                EXPECT_TRUE (on || e.bytes[0] == 0x80) << e;
            }
            for (auto pass = firstFullPass; pass < firstFullPass + 2 * samplesPerPass; pass += samplesPerPass)
                EXPECT_EQ (ofNote (passOf (firstEvents, pass), noteNo).size(), 2u) << "pass at " << pass;
        }
        EXPECT_EQ (countHangingNotes (firstEvents), 0);

        // The song as a freshly opened editor shows it (the rows centre on the notes they hold).
        closeEditor (editor);
        person.moveTo (area.getBottomRight() + juce::Point<int> (50, 50));   // no row under the mouse
        editor = openEditor (*first);
        ASSERT_NE (editor, nullptr);
        firstPicture = person.grab (area);
    }

    // The host saves its project and opens it in a second instance.
    const auto chunk = componentStateOf (*first);
    auto song = juce::parseXML (songOfChunk (chunk));
    ASSERT_NE (song, nullptr);
    closeEditor (editor);
    first.reset();

    auto second = PluginHost::load (rate, blockSize, error);
    ASSERT_NE (second, nullptr) << error;
    setComponentState (*second, chunk);
    EXPECT_EQ (componentStateOf (*second), chunk);

    editor = openEditor (*second);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getScreenBounds(), area);
    EXPECT_EQ (pixelsThatDiffer (person.grab (area), firstPicture, autoScrollToggleIn (*editor)), 0)
        << "the restored editor shows another song";

    {
        PlayingHost host (*second);

        // The same MIDI as the first instance's passes after the drawing.
        ASSERT_TRUE (host.waitUntil (samplesPerPass + samplesPerBeat));
        const auto firstFullPass = (drawnBy / samplesPerPass + 1) * samplesPerPass;
        EXPECT_EQ (passOf (host.events(), 0), passOf (firstEvents, firstFullPass));

        // A press that sounds a note, and the editor closed under it while the note sounds.
        const auto cell = cellOnScreen (*editor, 10, 37);
        person.controlKey (true);
        person.moveTo (cell);
        TestWindow::pump (100);
        person.button (true);
        host.waitBlocks (10);
        closeEditor (editor);
        person.button (false);
        person.controlKey (false);
        host.waitBlocks (10);

        // Opened and closed again while playing.
        editor = openEditor (*second);
        ASSERT_NE (editor, nullptr);
        host.waitBlocks (20);
        closeEditor (editor);

        host.setPlaying (false);
        host.waitBlocks (10);
        const auto events = host.events();
        const auto sounded = ofNote (events, 37);
        EXPECT_TRUE (std::any_of (sounded.begin(), sounded.end(), [] (const TimedEvent& e) { return e.bytes == std::vector<int> { 0x90, 37, 89 }; }))
            << "the press sounded nothing (a note sounded by hand has velocity 0.7)";
        EXPECT_EQ (countHangingNotes (events), 0);
    }
}

// A project whose state names a file outside the song folders, marked modified: the person
// presses New and answers Yes. The song counts as never saved, so the file dialog asks for a
// name; the file named is not written.
TEST (PluginSession, YesToNewAfterARestoreNamingAFileOutsideTheSongFoldersWritesNothingThere)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tolvane-victim-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    const auto victim = folder.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("precious"));

    juce::String error;
    auto plugin = PluginHost::load (rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    setComponentState (*plugin, makeChunk (victim.getFullPathName(), true, silentSong()));

    // Kept in the project as a modified song without a file.
    auto chunk = componentStateOf (*plugin);
    ASSERT_GT (chunk.getSize(), 2u);
    EXPECT_EQ (chunk[0], 0);
    EXPECT_EQ (chunk[1], 1);

    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getScreenBounds();
    const auto before = person.grab (area);

    // What the screen shows once it differs from a picture (a slow machine takes its time).
    const auto changedFrom = [&] (const juce::Image& picture)
    {
        juce::Image now;
        TestWindow::pumpUntil ([&] { now = person.grab (area); return pixelsThatDiffer (now, picture, {}) > 1000; }, 10000);
        return now;
    };

    person.click (editor->getScreenPosition() + newButtonIn (*editor).getCentre());
    ASSERT_GT (pixelsThatDiffer (changedFrom (before), before, {}), 1000) << "no question came up";
    TestWindow::pump (300);
    const auto asked = person.grab (area);

    person.typeKey ("y");   // "Yes"
    EXPECT_GT (pixelsThatDiffer (changedFrom (asked), asked, {}), 1000) << "no file dialog came up";
    TestWindow::pump (300);
    EXPECT_EQ (victim.loadFileAsString(), "precious");

    // The dialog closed without a name keeps the song as it was.
    person.typeKey ("Escape");
    TestWindow::pump (300);
    EXPECT_EQ (victim.loadFileAsString(), "precious");
    chunk = componentStateOf (*plugin);
    EXPECT_EQ (chunk[0], 0);
    EXPECT_EQ (chunk[1], 1);

    closeEditor (editor);
    plugin.reset();
    folder.deleteRecursively();
}

// A project whose state names a song in a folder of the song folders, marked modified; then that
// folder is replaced by a link to a folder outside. The person presses New and answers Yes: the
// save is refused as one that cannot be written, nothing is written outside, and the song stays
// open, named and modified.
TEST (PluginSession, YesToNewAfterTheSongsFolderWasReplacedByALinkLeadingOutWritesNothingThere)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;

    const auto userData = Platform::getProgramDataFolder().getChildFile (userDataFolderName);
    const auto folder = userData.getChildFile ("Sub");
    const auto moved = userData.getChildFile ("Sub moved");
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("tolvane-outside-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (outside.createDirectory());
    const auto song = folder.getChildFile ("x.sng");
    ASSERT_TRUE (outside.getChildFile ("x.sng").replaceWithText ("precious"));

    juce::String error;
    auto plugin = PluginHost::load (rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    setComponentState (*plugin, makeChunk (song.getFullPathName(), true, silentSong()));

    const auto keptState = [&]
    {
        const auto chunk = componentStateOf (*plugin);
        juce::MemoryInputStream in (chunk, false);
        const auto path = in.readString();
        return path + (in.readBool() ? " modified" : " saved");
    };
    ASSERT_EQ (keptState(), song.getFullPathName() + " modified");

    // The folder the path was checked in is swapped for a link leading out.
    ASSERT_TRUE (folder.moveFileTo (moved));
    ASSERT_TRUE (outside.createSymbolicLink (folder, true));

    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    const auto area = editor->getScreenBounds();
    const auto before = person.grab (area);

    const auto changedFrom = [&] (const juce::Image& picture)
    {
        juce::Image now;
        TestWindow::pumpUntil ([&] { now = person.grab (area); return pixelsThatDiffer (now, picture, {}) > 1000; }, 10000);
        return now;
    };

    person.click (editor->getScreenPosition() + newButtonIn (*editor).getCentre());
    ASSERT_GT (pixelsThatDiffer (changedFrom (before), before, {}), 1000) << "no question came up";
    TestWindow::pump (300);
    const auto asked = person.grab (area);

    person.typeKey ("y");   // "Yes": the song is saved to its file first
    EXPECT_GT (pixelsThatDiffer (changedFrom (asked), asked, {}), 1000) << "no error came up";
    TestWindow::pump (500);

    const auto written = outside.findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_EQ (written.size(), 1);
    EXPECT_TRUE (outside.getChildFile ("x.sng").loadFileAsString() == "precious");
    EXPECT_FALSE (moved.getChildFile ("x.sng").exists());
    EXPECT_EQ (keptState(), song.getFullPathName() + " modified");

    person.typeKey ("Return");   // the error's "OK"
    TestWindow::pump (300);
    EXPECT_EQ (keptState(), song.getFullPathName() + " modified");

    closeEditor (editor);
    plugin.reset();
    folder.deleteFile();
    moved.deleteRecursively();
    outside.deleteRecursively();
}
