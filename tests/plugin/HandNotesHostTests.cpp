// Notes sounded by hand in the plug-in's editor while the host plays the song: the built bundle,
// its editor in a real window, the person's mouse and keys through the X server, the host on an
// audio thread of its own. Whatever the person does (a pencil click, a note dragged to another
// pitch, an arrow nudge of pitch, a press held while the song strikes its key, an undo), the
// host's stream keeps to what sounds: a key struck while it sounds ends the earlier note first,
// no note-off ends a key that does not sound, no note is left sounding, and no note ends on the
// sample it was struck (a host that merges streams puts a sample's note-offs first, and such a
// note would sound on without end).

#include "EditorOnScreen.h"
#include "FakeHost.h"
#include "PluginHost.h"
#include "ScreenUser.h"
#include "StateChunks.h"

#include "editors/PatternUpperBar.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using PluginHost::rate;
using PluginHost::samplesPerBeat;
constexpr int handBlockSize = 512;
constexpr juce::int64 samplesPerHandPass = 4 * samplesPerBeat;   // the song's pattern of 4 beats

// Keys 36 to 47, each struck at the pattern's start and held longer than the pattern: every one
// sounds all the time, its next strike ending it.
constexpr int lowestHeldKey = 36, highestHeldKey = 47;

// One pattern of 4 beats at 120 bpm in pattern mode, one track on channel 1 whose roll is tall
// enough to show every key the person plays.
juce::String songOfHeldKeys()
{
    juce::String notes;
    for (int key = lowestHeldKey; key <= highestHeldKey; ++key)
        notes << noteAt (0, key, 4000, 0.8);

    return "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
           "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
           "<Track uuid=\"t1\" size=\"16\" subdiv=\"4\" name=\"T1\" selected=\"1\" trackHeight=\"360\" midiOutChannel=\"1\">"
           "<Notes>" + notes + "</Notes></Track></Pattern></Patterns><Songs><Song/></Songs></Tolvane>";
}

// A host playing the plug-in on its own audio thread, a block every 512 samples of real time, at
// 120 bpm; every note message is kept with the transport sample it belongs to. It may be held
// between two blocks, as a host busy with other instances is late with its next block.
class HandNotesHost
{
public:
    explicit HandNotesHost (juce::AudioPluginInstance& p) : plugin (p)
    {
        plugin.setPlayHead (&head);
        plugin.prepareToPlay (rate, handBlockSize);
        thread = std::thread ([this] { run(); });
    }

    ~HandNotesHost()
    {
        setHeld (false);
        running = false;
        thread.join();
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
    }

    void setPlaying (bool shouldPlay) { playRequested = shouldPlay; }

    // Held: once the block under way is done, no other starts until it is let go.
    void setHeld (bool shouldHold)
    {
        {
            const std::lock_guard<std::mutex> lock (holdLock);
            held = shouldHold;
        }
        holdChanged.notify_all();
    }

    juce::int64 position() const { return transport.load(); }

    // Runs the message loop until the transport reached the sample (false after the time-out).
    bool waitUntil (juce::int64 sample) const
    {
        return TestWindow::pumpUntil ([this, sample] { return transport.load() >= sample; }, 30000);
    }

    // Runs the message loop for a number of the host's blocks.
    bool waitBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        return TestWindow::pumpUntil ([this, target] { return blocks.load() >= target; }, 30000);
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
        const auto blockTime = duration_cast<steady_clock::duration> (duration<double> (handBlockSize / rate));

        while (running)
        {
            {
                std::unique_lock<std::mutex> lock (holdLock);
                if (held)
                {
                    holdChanged.wait (lock, [this] { return ! held; });
                    next = steady_clock::now();
                }
            }

            const auto sample = transport.load();
            head.playing = playRequested.load();
            head.bpm = 120.0;
            head.timeInSamples = sample;
            head.ppq = (double) sample / (double) samplesPerBeat;

            juce::MidiBuffer midi;
            juce::AudioBuffer<float> audio (juce::jmax (1, plugin.getTotalNumOutputChannels()), handBlockSize);
            plugin.processBlock (audio, midi);

            {
                const std::lock_guard<std::mutex> lock (eventsLock);
                for (const auto metadata : midi)
                    if (metadata.getMessage().isNoteOnOrOff())
                        received.push_back ({ std::vector<int> (metadata.data, metadata.data + metadata.numBytes),
                                              sample + metadata.samplePosition });
            }

            if (head.playing)
                transport = sample + handBlockSize;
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
    std::mutex holdLock;
    std::condition_variable holdChanged;
    bool held = false;
    mutable std::mutex eventsLock;
    std::vector<TimedEvent> received;
    std::thread thread;
};

// The plug-in's editor in front, where the other test programs on this X server put no windows.
std::unique_ptr<juce::AudioProcessorEditor> showHandNotesEditor (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return nullptr;

    editor->setTopLeftPosition (1040, 480);
    editor->setAlwaysOnTop (true);
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestWindow::pump (600);
    return editor;
}

// What the host heard that breaks the rule: a note-on of a sounding key, a note-off of a silent
// one, a note left sounding, a note ended on the sample it was struck.
juce::StringArray handNoteProblems (const std::vector<TimedEvent>& events)
{
    juce::StringArray problems;
    for (auto& note : pairNoteEvents (events, problems))
        if (note.off == note.on)
            problems.add ("note " + juce::String (note.note) + " ended on the sample it was struck, " + juce::String (note.on));
    return problems;
}

bool stateHasNote (juce::AudioPluginInstance& plugin, int step, int noteNo)
{
    auto song = juce::parseXML (songOfChunk (componentStateOf (plugin)));
    if (song == nullptr)
        return false;

    for (auto* pattern : song->getChildByName ("Patterns")->getChildIterator())
        for (auto* track : pattern->getChildIterator())
            if (auto* notes = track->getChildByName ("Notes"))
                for (auto* note : notes->getChildIterator())
                    if (note->getIntAttribute ("Index") == step && note->getIntAttribute ("NoteNo") == noteNo)
                        return true;
    return false;
}

bool heardNoteOn (const std::vector<TimedEvent>& events, int key, int velocity)
{
    return std::any_of (events.begin(), events.end(), [&] (const TimedEvent& e)
                        { return e.bytes == std::vector<int> { 0x90, key, velocity }; });
}
}

TEST (HandNotesHost, WhatTheHandSoundsWhileTheSongPlaysKeepsToWhatSounds)
{
    ScreenUser person;
    ASSERT_TRUE (person.ok()) << "needs an X server with the XTEST extension";
    const TestWindow::FocusTurn turn;   // no other test program clicks meanwhile

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto chunk = makeChunk ({}, false, songOfHeldKeys());
    setComponentState (*plugin, chunk);

    auto editor = showHandNotesEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    EditorTwin twin (*editor, chunk);
    auto& bar = twin.getMain().getPatternUpperBar();
    auto& roll = twin.firstRoll();

    // Every cell the person uses lies inside the roll as the editor shows it.
    const auto rollArea = juce::Rectangle<int> (twin.onScreen (roll, {}), twin.onScreen (roll, { (float) roll.getWidth(), (float) roll.getHeight() }));
    for (int key : { 38, 40, 41, 42, 44, 45, 47, 49 })
        ASSERT_TRUE (rollArea.contains (twin.noteCell (9, key))) << "the row of key " << key << " is not in view " << rollArea.toString() << " " << twin.noteCell (9, key).toString() << " rowh " << roll.getRowHeight();

    // Auto-scroll off, so the roll stays where it is while the host plays.
    person.click (twin.centreOf (bar.getAutoScrollToggle()));
    const auto pencil = twin.cellOf (bar.getToolSwitch(), 1, 0);
    const auto arrow = twin.cellOf (bar.getToolSwitch(), 0, 0);

    {
        HandNotesHost host (*plugin);
        // Every held key sounds once the song struck them.
        ASSERT_TRUE (host.waitUntil (samplesPerBeat));

        // A pencil click on an empty cell of a sounding key writes a note and sounds it.
        person.click (pencil);
        person.click (twin.noteCell (6, 38));

        // A note dragged to another pitch sounds each pitch it passes: the held note of key 40,
        // dragged two rows up and three steps on.
        person.click (arrow);
        person.drag ({ twin.noteCell (0, 40), twin.noteCell (1, 41), twin.noteCell (3, 42) });

        // A note nudged up by the arrow key sounds its new pitch while the key is down.
        person.click (twin.noteCell (0, 44));
        person.typeKey ("Up");

        // A press held while the song strikes its key: the pencil on an empty cell of a sounding
        // key, let go once the next pass has begun.
        person.click (pencil);
        person.moveTo (twin.noteCell (9, 47));
        TestWindow::pump (100);
        person.button (true);
        ASSERT_TRUE (host.waitBlocks (4));
        const auto nextPass = (host.position() / samplesPerHandPass + 1) * samplesPerHandPass;
        ASSERT_TRUE (host.waitUntil (nextPass + 4 * handBlockSize));
        person.button (false);
        TestWindow::pump (100);

        // The last edit undone: the track is replaced, and what it played is let go.
        ASSERT_TRUE (stateHasNote (*plugin, 9, 47));
        person.controlKey (true);
        person.typeKey ("z");
        person.controlKey (false);
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return ! stateHasNote (*plugin, 9, 47); }, 10000)) << "the undo did not come";
        ASSERT_TRUE (host.waitBlocks (20));

        // A click while the host is late with its next block: the press and the release both
        // come before it.
        host.setHeld (true);
        person.click (twin.noteCell (3, 49));
        ASSERT_TRUE (TestWindow::pumpUntil ([&] { return stateHasNote (*plugin, 3, 49); }, 10000));
        TestWindow::pump (200);
        host.setHeld (false);
        ASSERT_TRUE (host.waitBlocks (20));

        host.setPlaying (false);
        ASSERT_TRUE (host.waitBlocks (10));

        const auto events = host.events();
        const auto problems = handNoteProblems (events);
        EXPECT_TRUE (problems.isEmpty()) << problems.size() << " problems:\n" << problems.joinIntoString ("\n", 0, 40);

        // Each gesture sounded its keys by hand (velocity 0.7).
        for (int key : { 38, 40, 41, 42, 44, 45, 47, 49 })
            EXPECT_TRUE (heardNoteOn (events, key, 89)) << "key " << key << " was not sounded by hand";
    }

    editor->removeFromDesktop();
    editor.reset();
    TestWindow::pump (100);
    plugin.reset();
}
