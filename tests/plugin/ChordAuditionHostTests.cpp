// The chord window's buttons in the plug-in: what a held button sounds reaches the host's block,
// and every note-on gets its note-off there.

#include "ProcessorHarness.h"

#include "chords/GeneratorComponent.h"
#include "chords/input/ChordInputView.h"
#include "chords/input/DefaultChordView.h"
#include "chords/input/GuitarChordView.h"
#include "support/NoteBalance.h"
#include "support/TestWindow.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/TextButtons.h"

#include <set>

namespace
{
// Each test gets a fresh ProcessorHarness with its first track selected, so the panel sounds on
// that track, and one 64-sample block runs before the test starts; centreOf maps a child's centre
// into panel coordinates, the space the TestWindow's presses use.
struct HostedChordPanel : ::testing::Test
{
    HostedChordPanel()
    {
        auto pattern = run.document().getCurrentPattern();
        pattern->selectTrack (run.firstTrack().get(), false, false);
        run.block (64);
    }

    juce::Point<float> centreOf (juce::Component& child)
    {
        return panel.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
    }

    // Host blocks after a step of the hand: everything the plug-in sent goes into the balance.
    void blocks (int n = 2)
    {
        for (int i = 0; i < n; ++i)
            for (auto& e : run.block (128))
            {
                // balance tallies ons and offs for the silence checks, while heard keeps each
                // timed event for tests that look at bytes and order.
                balance.add (e.bytes);
                heard.push_back (e);
            }
    }

    // Declared before panel, and members are built in declaration order, so the document exists
    // when the panel is constructed from it.
    ProcessorHarness run;
    ChordInputView panel { run.document() };
    NoteBalance balance;
    std::vector<TimedEvent> heard;
};

TEST_F (HostedChordPanel, EveryHeldButtonIsReleasedInTheHostBlock)
{
    TestWindow window (panel);
    // A reference dynamic_cast throws std::bad_cast, failing the test, if the panel does not start
    // on the default chord view.
    auto& chords = dynamic_cast<DefaultChordView&> (panel.getChordView());

    juce::Component* buttons[] { &panel.getListenButton(), &chords.getRootButton (4), &chords.getChordTypeButton (8),
                                 &chords.getFifthButton (1), &chords.getTensionButton (2) };

    for (auto* button : buttons)
    {
        window.press (centreOf (*button));
        blocks();
        EXPECT_FALSE (balance.isSilent()) << button->getName() << " sounds while held";
        window.release (centreOf (*button));
        blocks();
        EXPECT_TRUE (balance.isSilent()) << button->getName() << ": " << balance.describe();
    }

    // 15 over the five buttons asks for three note-ons per button on average.
    EXPECT_GE (balance.noteOns, 15);
}

// The chord's keys held by the song, each sounding all the time: what a held button sounds ends
// the song's notes of its keys first, the song's next strikes end the button's notes, and no
// end goes for a key that no longer sounds.
TEST_F (HostedChordPanel, WhatAHeldButtonSoundsWhileTheSongPlaysKeepsToWhatSounds)
{
    TestWindow window (panel);
    const auto listen = centreOf (panel.getListenButton());

    // Which keys the button sounds.
    window.press (listen);
    blocks();
    window.release (listen);
    blocks();
    ASSERT_TRUE (balance.isSilent());

    std::set<int> keys;
    // Masking the status byte's low nibble makes 0x90 match a note-on on any channel; its second
    // byte is the key, so keys gathers every key the button struck.
    for (auto& e : heard)
        if ((e.bytes[0] & 0xf0) == 0x90)
            keys.insert (e.bytes[1]);
    ASSERT_FALSE (keys.empty());

    // A one-beat pattern holds each of them from its start, longer than the pattern.
    run.document().getCurrentPattern()->setNumBeats (1);
    NoteData held;
    held.velocity = 0.8f;
    // 1000 ticks outlasts the one-beat pattern, so each key is still held by the song when the
    // pattern restarts and strikes it again.
    held.durationTick = 1000;
    for (int key : keys)
        run.firstTrack()->setNote (0, key, held, true);

    run.host.playing = true;
    heard.clear();
    blocks (40);

    // Pressed while the song's notes sound, held over the pattern's next start.
    window.press (listen);
    blocks (250);
    window.release (listen);
    blocks (40);
    run.host.playing = false;
    blocks (4);

    juce::StringArray problems;
    // pairNoteEvents matches each on with its off and adds what it cannot pair to problems; an off
    // on the very sample of its on would give a note no length.
    for (auto& note : pairNoteEvents (heard, problems))
        if (note.off == note.on)
            problems.add ("note " + juce::String (note.note) + " ended on the sample it was struck");
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n", 0, 20);

    for (int key : keys)
        EXPECT_TRUE (std::any_of (heard.begin(), heard.end(), [key] (const TimedEvent& e)
                                  { return e.bytes == std::vector<int> { 0x90, key, 89 }; }))
            << "key " << key << " was not sounded by the button";
}

TEST_F (HostedChordPanel, AReleaseAfterTheSelectionChangedStopsTheTrackThatSounded)
{
    auto pattern = run.document().getCurrentPattern();
    pattern->addNewTrack ("Other");
    auto other = pattern->getTracks()[1];
    // Channel 2 keeps the other track's events apart; three note-ons show only the first press
    // sounded, and the release after reselecting must still end it.
    other->midiOutChannel.store (2);
    TestWindow window (panel);

    window.press (centreOf (panel.getListenButton()));
    blocks();
    pattern->selectTrack (other.get(), false, false);
    window.release (centreOf (panel.getListenButton()));
    blocks();

    EXPECT_EQ (balance.noteOns, 3);
    EXPECT_TRUE (balance.isSilent()) << balance.describe();
}

TEST_F (HostedChordPanel, GuitarPositionsAndPutChordReleaseToo)
{
    panel.switchChordView (2);
    TestWindow window (panel);
    auto& guitar = dynamic_cast<GuitarChordView&> (panel.getChordView());
    auto& cells = guitar.getPositionButtons();
    // The point is taken in the position buttons' own coordinates, three tenths across and halfway
    // down, then mapped into the panel's.
    const auto cell = panel.getLocalPoint (&cells, juce::Point<int> (cells.getWidth() * 3 / 10, cells.getHeight() / 2)).toFloat();

    window.press (cell);
    blocks();
    EXPECT_FALSE (balance.isSilent());
    window.release (cell);
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();

    window.press (centreOf (panel.getPutChordButton()));
    blocks();
    window.release (centreOf (panel.getPutChordButton()));
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();
}

TEST_F (HostedChordPanel, SwitchingTheEditorOrDestroyingThePanelReleases)
{
    TestWindow window (panel);
    auto& chords = dynamic_cast<DefaultChordView&> (panel.getChordView());
    window.press (centreOf (chords.getRootButton (1)));
    blocks();
    // The root button is still held when the view switches, so the switch alone must end its
    // notes.
    panel.switchChordView (2);
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();
    window.release ({ 5.0f, 5.0f });

    {
        // A second panel on the same document, pressed through its own window and destroyed while
        // held, must leave nothing sounding once its scope ends.
        ChordInputView second (run.document());
        TestWindow other (second);
        other.press (second.getLocalPoint (&second.getListenButton(), second.getListenButton().getLocalBounds().getCentre()).toFloat());
        blocks();
        EXPECT_FALSE (balance.isSilent());
    }
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();
}

TEST_F (HostedChordPanel, ATrackThatGoesOrASongReplacedWhileHeldLeavesNothingSounding)
{
    TestWindow window (panel);
    auto pattern = run.document().getCurrentPattern();
    pattern->addNewTrack ("Second");

    window.press (centreOf (panel.getListenButton()));
    blocks();
    EXPECT_EQ (balance.noteOns, 3);
    // The sounding track is removed while the button is held, so the release can no longer find it
    // among the pattern's tracks.
    pattern->removeTrack (pattern->getTracks().front()->getUuid());
    window.release (centreOf (panel.getListenButton()));
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();

    pattern->selectTrack (pattern->getTracks().front().get(), false, false);
    window.press (centreOf (panel.getListenButton()));
    blocks();
    EXPECT_EQ (balance.noteOns, 6);
    // Six counts both presses' three note-ons; the pattern pointer is dropped before
    // resetToNewSong so the test holds no reference to the old pattern while the song is replaced.
    pattern.reset();
    run.document().resetToNewSong();
    window.release (centreOf (panel.getListenButton()));
    blocks();
    EXPECT_TRUE (balance.isSilent()) << balance.describe();
}
}
