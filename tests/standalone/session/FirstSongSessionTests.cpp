// A person makes a first song in the standalone program, through its windows only: a track added,
// four notes drawn, one velocity changed in the lane, the swing turned up in its window, a second
// pattern added, both dragged into the song, the tempo typed, the song saved under a name through
// the "File" dialog and exported as "file.mid" from the drag area; every edit undone one by one
// back to the new song and redone; the program quit, started again, the song opened and every
// edit found. The song file and "file.mid" are compared byte for byte with texts written out by
// hand from the formats (tests/support/HandDerivedSong.h).

#include "support/HandDerivedSong.h"
#include "support/ProgramSession.h"
#include "support/SongBuilder.h"
#include "support/SessionSteps.h"

#include "core/model/Pattern.h"
#include "core/model/Song.h"
#include "editors/LevelView.h"
#include "editors/PatternSelectorComponent.h"
#include "editors/PatternUpperBar.h"
#include "editors/PianoRoll.h"
#include "editors/SongView.h"
#include "editors/TrackPanel.h"
#include "editors/UpperBar.h"
#include "editors/patterns/PatternThumbnail.h"
#include "editors/pianoroll/StepGeometry.h"
#include "editors/song/SongStructureView.h"
#include "modifiers/PluginButton.h"
#include "modifiers/PluginWindow.h"
#include "ui/CategorizedFileChooserSaver.h"
#include "ui/MidiDnDComponent.h"
#include "ui/PatternViewComponent.h"
#include "ui/widgets/ContiguousButtons.h"

#include <gtest/gtest.h>

namespace
{
using HandDerivedSong::MidiEvent;
using namespace SessionSteps;

// The first line where two song texts differ, to read the difference.
::testing::AssertionResult sameText (const juce::String& got, const juce::String& wanted)
{
    if (got == wanted)
        return ::testing::AssertionSuccess();

    juce::StringArray a, b;
    a.addLines (got);
    b.addLines (wanted);
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return ::testing::AssertionFailure() << "line " << i + 1 << "\n  got:      " << a[i] << "\n  expected: " << b[i];
    return ::testing::AssertionFailure() << "the texts differ in their line ends or encoding";
}

// The song as the format lays it down, with the random identifiers taken from `text` by position.
juce::String expectedText (const juce::String& text, const HandDerivedSong::Song& song)
{
    auto root = juce::parseXML (text);
    if (root == nullptr)
        return {};
    const auto ids = HandDerivedSong::Identifiers::of (*root);
    EXPECT_EQ (ids.problems(), juce::StringArray());
    if (ids.patterns.size() != (int) song.patterns.size() || ids.instances.size() != (int) song.instances.size())
        return "the file has other patterns or instances than expected";
    return HandDerivedSong::songFileText (song, ids);
}

//==============================================================================
// What the person does, and so what the song must hold.

// The four notes drawn into the second track: step and note number; the third one's velocity
// is then drawn up to the top of the lane (1.0).
struct DrawnNote
{
    int step, noteNo;
};
constexpr DrawnNote drawn[] = { { 0, 35 }, { 2, 37 }, { 4, 38 }, { 6, 36 } };   // rows the new row shows
constexpr int loudNote = 2;
constexpr double swingPercent = 50.0;
constexpr double tempo = 132.0;
const juce::String songName = "First Song";

HandDerivedSong::Track kickTrack()
{
    HandDerivedSong::Track track;
    track.name = "Track1";
    track.notes = HandDerivedSong::starterKick();
    return track;
}

// The song after every edit. Which attributes change: a new track "Track2" numbered 1 (the
// pattern's highest numbering + 1), its notes at the default velocity 90/127 and 120 ticks, one
// at 1.0, its swing at 0.5 and its lanes shown; "Pattern2" with its own starter kick; two
// instances in song order; the tempo; song mode.
HandDerivedSong::Song finishedSong()
{
    HandDerivedSong::Song song;
    song.bpm = tempo;
    song.patternMode = false;

    // Drawing in the new track's roll made it the selected and the only record-armed track; of
    // the notes drawn with the pencil the last one stays selected.
    HandDerivedSong::Pattern first { "Pattern1", 8, "Track2", {} };
    first.tracks.push_back (kickTrack());

    HandDerivedSong::Track second;
    second.name = "Track2";
    second.numbering = 1;
    second.rec = 1;
    second.selected = true;
    second.showDetailView = true;
    second.swingIntensity = swingPercent / 100.0;
    for (int i = 0; i < 4; ++i)
    {
        HandDerivedSong::Note n { drawn[i].step, drawn[i].noteNo };
        if (i == loudNote)
            n.velocity = 1.0;
        n.selected = i == 3;
        second.notes.push_back (n);
    }
    first.tracks.push_back (second);
    song.patterns.push_back (first);

    HandDerivedSong::Pattern next { "Pattern2", 8, "Track1", {} };
    auto nextKick = kickTrack();
    nextKick.selected = true;
    next.tracks.push_back (nextKick);
    song.patterns.push_back (next);

    // The instance dropped last is the selected one.
    song.instances = { { 0, false }, { 1, true } };
    return song;
}

// "file.mid" of the finished song in song mode: Pattern1 from beat 0 (its kick track, then the
// drawn track), Pattern2 from beat 8. 960 ticks a beat, 240 a step; a note lasts 120 ticks.
// Swing at interval 2 and intensity 0.5 moves steps 2 and 6 (odd multiples of 2) by
// 2 x 0.5 / 3 of a step: 80 ticks. Velocities: 90/127 x 127 = 90, 1.0 x 127 = 127.
juce::MemoryBlock expectedMidiFile()
{
    std::vector<MidiEvent> sequence { HandDerivedSong::nameEvent() };
    const auto addTrack = [&sequence] (const std::vector<HandDerivedSong::Note>& notes, juce::int64 offset, juce::int64 swing)
    {
        for (auto& n : notes)
        {
            const juce::int64 shift = (n.step % 4 == 2) ? swing : 0;
            const auto on = offset + n.step * 240 + shift;
            HandDerivedSong::addInTimeOrder (sequence, HandDerivedSong::note (on, on + n.durationTick, n.noteNo,
                                                                              juce::roundToInt (n.velocity * 127.0)));
        }
    };

    const auto song = finishedSong();
    addTrack (song.patterns[0].tracks[0].notes, 0, 0);
    addTrack (song.patterns[0].tracks[1].notes, 0, 80);
    addTrack (song.patterns[1].tracks[0].notes, 8 * 960, 0);
    return HandDerivedSong::midiFileBytes (sequence);
}

// The "File" dialog from the song title in the upper bar.
CategorizedFileChooserSaver* openFileDialog (ProgramSession& s)
{
    ProgramSession::click (s.mainComponent().getUpperBar().getOpenSaveButton());
    auto* dialog = ProgramSession::findDialog ("File");
    return dialog != nullptr ? findVisible<CategorizedFileChooserSaver> (*dialog) : nullptr;
}
}

TEST (FirstSong, MadeThroughTheWindowsSavedExportedUndoneAndFoundAgain)
{
    const auto songFile = userDataFolder().getChildFile (songName + ".sng");
    ProgramSession session (FakeMidiSystem::create());
    auto& main = session.mainComponent();
    auto& document = session.document();

    // A track with "+".
    auto& addButton = main.getPatternUpperBar().getAddButton();
    ASSERT_TRUE (addButton.isShowing()) << addButton.getScreenBounds().toString();
    ProgramSession::click (addButton);
    ASSERT_EQ (document.getCurrentPattern()->getTracks().size(), 2u) << addButton.getScreenBounds().toString() << " in " << session.window().getScreenBounds().toString();
    TestWindow::pumpUntil ([&] { return main.getPatternView().getNumTrackPanels() == 2; });
    ASSERT_EQ (main.getPatternView().getNumTrackPanels(), 2);
    auto* second = &row (session, 1);
    EXPECT_EQ (second->getTrack()->getName(), "Track2");

    // Four notes with the pencil.
    auto& tools = main.getPatternUpperBar().getToolSwitch();
    ProgramSession::click (tools, cellOf (tools, 1));
    ASSERT_EQ (tools.getSelectedIndex(), 1);
    scrollIntoView (session, *second);
    auto& roll = second->getPianoRoll();
    for (auto& n : drawn)
    {
        const auto p = cellIn (session, roll, n.step, n.noteNo);
        ASSERT_TRUE (roll.getLocalBounds().reduced (PianoRoll::keyboardWidth, 0).contains (p))
            << "note " << n.noteNo << " is not in view at " << p.toString() << " rows from " << roll.rowToNoteNumber (roll.getRowAt (0)) << " to " << roll.rowToNoteNumber (roll.getRowAt ((float) roll.getHeight() - 1)) << " h " << roll.getHeight();
        ProgramSession::click (roll, p);
    }
    ASSERT_EQ (document.getActionManager().getNumActions(), 5);

    // Its value lanes (A on the row), and the third note's velocity drawn to the top.
    ProgramSession::key (*second, juce::KeyPress ('a', {}, 'a'));
    TestWindow::pump (100);
    second = &row (session, 1);
    ASSERT_TRUE (second->getTrack()->showDetailView);
    LevelView* velocityLane = nullptr;
    for (int i = 0; i < 3; ++i)
        if (second->getLaneCaption (i).getText() == "Original Velocity before modifiers")
            velocityLane = &second->getLane (i);
    ASSERT_NE (velocityLane, nullptr);
    scrollIntoView (session, *velocityLane);
    {
        const StepGeometry geometry (document, 4, 32);
        ProgramSession::click (*velocityLane, { (int) std::floor (geometry.stepToX (drawn[loudNote].step + 0.5)), 5 });
    }
    ASSERT_EQ (document.getActionManager().getNumActions(), 6);

    // The swing's window, its knob typed to 50 %.
    scrollIntoView (session, *second);
    auto* swingButton = modifierButton (*second, "SwingModulator");
    ASSERT_NE (swingButton, nullptr);
    ProgramSession::click (*swingButton, { swingButton->getWidth() - 10, swingButton->getHeight() / 2 });
    auto* swingWindow = findVisible<PluginWindow> (main);
    ASSERT_NE (swingWindow, nullptr);
    EXPECT_EQ (swingWindow->getName(), "Swing Modifier");
    auto* knob = findVisible<juce::Slider> (*swingWindow);
    ASSERT_NE (knob, nullptr);
    auto* knobText = findVisible<juce::Label> (*knob);
    ASSERT_NE (knobText, nullptr);
    ProgramSession::click (*knobText);
    ASSERT_NE (knobText->getCurrentTextEditor(), nullptr);
    typeInto (*knobText->getCurrentTextEditor(), juce::String (swingPercent));
    TestWindow::pumpUntil ([&] { return document.getActionManager().getNumActions() == 7; });   // the gesture ends a moment later
    ASSERT_EQ (document.getActionManager().getNumActions(), 7);
    swingWindow->closeButtonPressed();

    // A second pattern from the "+" tile.
    auto& tiles = main.getPatternSelector();
    ProgramSession::click (tiles.getAdditionTile());
    ASSERT_EQ (tiles.getTiles().size(), 2u);
    ASSERT_EQ (document.getActionManager().getNumActions(), 8);

    // Song mode, both tiles dragged down into the song strip, one after the other.
    auto& modes = main.getUpperBar().getViewSwitch();
    ProgramSession::click (modes, cellOf (modes, 1));
    TestWindow::pump (100);
    auto& strip = main.getSongView().getStructureView();
    ASSERT_TRUE (strip.isShowing());
    for (int i = 0; i < 2; ++i)
    {
        auto& tile = *tiles.getTiles()[(size_t) i];
        ProgramSession::drag (tile, tile.getLocalBounds().getCentre(), strip, { strip.getWidth() - 20, strip.getHeight() / 2 });
        TestWindow::pump (300);
    }
    ASSERT_EQ (document.getActionManager().getNumActions(), 10);

    // The tempo, typed.
    auto& tempoLabel = main.getUpperBar().getTempoLabel();
    ProgramSession::click (tempoLabel);
    ASSERT_NE (tempoLabel.getCurrentTextEditor(), nullptr);
    typeInto (*tempoLabel.getCurrentTextEditor(), juce::String (tempo));
    EXPECT_EQ (tempoLabel.getText(), "132.00 bpm");

    const auto finished = SongBuilder::textOf (document);
    EXPECT_TRUE (sameText (finished, expectedText (finished, finishedSong())));

    // Every edit undone, one by one, back to the new song, then redone. The tempo, the view mode
    // and the track selection are no undo steps: they stay as they are, the pattern's last
    // selected track naming the track that the undo took away.
    {
        HandDerivedSong::Song untouched;
        HandDerivedSong::Pattern pattern { "Pattern1", 8, {}, {} };
        pattern.lastSelectedUuid = juce::parseXML (finished)->getChildByName ("Patterns")->getFirstChildElement()
                                       ->getChildElement (1)->getStringAttribute ("uuid");
        pattern.tracks.push_back (kickTrack());
        untouched.patterns.push_back (pattern);
        untouched.bpm = tempo;
        untouched.patternMode = false;

        juce::StringArray seen { finished };
        for (int i = 10; i > 0; --i)
        {
            ASSERT_EQ (document.getActionManager().getCursor(), i);
            ProgramSession::key (main, ctrl ('z'));
            const auto now = SongBuilder::textOf (document);
            EXPECT_FALSE (seen.contains (now)) << "undo " << 11 - i << " changed nothing or went back too far";
            seen.add (now);
        }
        const auto undone = SongBuilder::textOf (document);
        EXPECT_TRUE (sameText (undone, expectedText (undone, untouched)));

        for (int i = 0; i < 10; ++i)
            ProgramSession::key (main, ctrl ('y'));
        EXPECT_TRUE (sameText (SongBuilder::textOf (document), finished));
    }

    // Saved under a name through the "File" dialog.
    auto* chooser = openFileDialog (session);
    ASSERT_NE (chooser, nullptr);
    ProgramSession::click (chooser->getNameField());
    typeInto (chooser->getNameField(), songName);
    if (ProgramSession::findDialog ("File", 200) != nullptr)
        ProgramSession::click (chooser->getSaveButton());
    ASSERT_TRUE (TestWindow::pumpUntil ([] { return ProgramSession::findDialog ("File", 0) == nullptr; }));
    ASSERT_TRUE (songFile.existsAsFile());
    EXPECT_EQ (document.getFilePath(), songFile.getFullPathName());
    EXPECT_FALSE (document.isModified());
    EXPECT_EQ (main.getUpperBar().getOpenSaveButton().getButtonText(), songName);
    const auto onDisk = songFile.loadFileAsString();
    EXPECT_TRUE (sameText (onDisk, expectedText (onDisk, finishedSong())));

    // "file.mid" from the drag area: the whole song, as the modifiers shape it.
    auto& dragArea = main.getUpperBar().getMidiDragArea();
    ProgramSession::click (dragArea);
    const juce::File midiFile (dragArea.getExportedPath());
    ASSERT_TRUE (midiFile.existsAsFile());
    EXPECT_EQ (midiFile.getFileName(), "file.mid");
    juce::MemoryBlock written;
    ASSERT_TRUE (midiFile.loadFileAsData (written));
    const auto expectedMidi = expectedMidiFile();
    EXPECT_EQ (written, expectedMidi) << "got " << juce::String::toHexString (written.getData(), (int) written.getSize())
                                      << "\nexpected " << juce::String::toHexString (expectedMidi.getData(), (int) expectedMidi.getSize());

    // Quit: saved, so no question.
    session.closeWindow();
    EXPECT_EQ (ProgramSession::numAlerts(), 0);
    ASSERT_EQ (session.quitRequests(), 1);

    // Started again: a new song, until the saved one is opened from the dialog.
    session.start (FakeMidiSystem::create());
    auto& again = session.mainComponent();
    {
        HandDerivedSong::Song fresh;
        HandDerivedSong::Pattern pattern { "Pattern1", 8, "Track1", {} };
        auto kick = kickTrack();
        kick.rec = 1;
        kick.selected = true;
        pattern.tracks.push_back (kick);
        fresh.patterns.push_back (pattern);
        const auto text = SongBuilder::textOf (session.document());
        EXPECT_TRUE (sameText (text, expectedText (text, fresh)));
    }
    chooser = openFileDialog (session);
    ASSERT_NE (chooser, nullptr);
    chooser->selectFile (songFile);
    ASSERT_EQ (chooser->getSelectedFile(), songFile);
    ProgramSession::click (chooser->getLoadButton());
    ASSERT_TRUE (TestWindow::pumpUntil ([&] { return session.document().getFilePath() == songFile.getFullPathName(); }));
    TestWindow::pump (200);
    TestWindow::pumpUntil ([&]
    {
        return again.getUpperBar().getTempoLabel().getText() == "132.00 bpm" && again.getPatternSelector().getTiles().size() == 2u
               && again.getPatternView().getNumTrackPanels() == 2;
    });

    // Every edit, as the windows show it.
    EXPECT_TRUE (sameText (SongBuilder::textOf (session.document()), onDisk));
    EXPECT_EQ (again.getUpperBar().getTempoLabel().getText(), "132.00 bpm");
    EXPECT_EQ (again.getUpperBar().getViewSwitch().getSelectedIndex(), 1);
    EXPECT_EQ (again.getPatternSelector().getTiles().size(), 2u);
    EXPECT_EQ (session.document().getSong().getNumInstances(), 2);
    ASSERT_EQ (again.getPatternView().getNumTrackPanels(), 2);
    auto& reopened = row (session, 1);
    EXPECT_EQ (reopened.getTrack()->getName(), "Track2");
    EXPECT_TRUE (reopened.getTrack()->showDetailView);
    auto* swing = modifierButton (reopened, "SwingModulator");
    ASSERT_NE (swing, nullptr);
    EXPECT_DOUBLE_EQ (swing->getModulator()->getIntensity(), 0.5);
}
