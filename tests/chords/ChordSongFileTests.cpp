/*
 * Checks that notes written by the chord panel's put chord button and by the chord generator's put
 * sequence button come back unchanged after the document is saved to a temporary song file and
 * loaded into a new document. The writing document and its window live in an inner scope, so they
 * are destroyed before the file is reopened. Tracks are compared as flat lists of note records, so
 * durations, substep divisions, velocities and probabilities must survive as well as pitches.
 */
#include "chords/GeneratorComponent.h"
#include "chords/TimingPatternGenerator.h"
#include "chords/input/ChordInputView.h"
#include "core/TrevantDocument.h"
#include "support/TestWindow.h"
#include "ui/widgets/TextButtons.h"

#include <gtest/gtest.h>

namespace
{
struct WrittenNote
{
    int step, note, durationTick, substepDiv;
    float velocity, probability;
    bool ssDivMethod;

    bool operator== (const WrittenNote& o) const
    {
        // Floats are compared exactly because the load must give back the very values that were
        // written.
        return step == o.step && note == o.note && durationTick == o.durationTick && substepDiv == o.substepDiv
               && velocity == o.velocity && probability == o.probability && ssDivMethod == o.ssDivMethod;
    }
};

// Walks steps in ascending order and each step's notes in the order the track lists them, so two
// tracks match only when they yield the same notes in the same order.
std::vector<WrittenNote> notesOf (const Track& track)
{
    std::vector<WrittenNote> notes;
    for (int step = 0; step < track.getNumSteps(); ++step)
        for (int note : track.getStepNotes (step))
        {
            const auto& cell = track.getNoteEvent (step, note);
            notes.push_back ({ step, note, cell.durationTick, cell.substepDiv, cell.velocity, cell.probability, cell.ssDivMethod });
        }
    return notes;
}
}

TEST (ChordSongFile, ChordsAndSequencesSurviveSaveAndLoad)
{
    const auto file = juce::File::createTempFile (".sng");
    std::vector<WrittenNote> written;

    {
        TrevantDocument document;
        auto pattern = document.getCurrentPattern();
        auto track = pattern->getTracks().front();
        pattern->selectTrack (track.get(), false, false);
        track->clearSteps (0, -1);
        document.resetRequested.store (false);

        ChordInputView panel (document);
        TestWindow window (panel);
        const auto centreOf = [&panel] (juce::Component& c)
        {
            return panel.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        };

        window.click (centreOf (panel.getPutChordButton()));
        TestWindow::pump (50);

        auto& generator = *document.chordGenerator;
        generator.arpeggioPattern = generator.arpeggioPresets[46];   // four-row block chord
        generator.durationPattern = generator.durationPresets[4];
        generator.insertPosition = 2;
        generator.durationBeats = 2;
        generator.divisionWeights = { 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
        generator.octaveUnison = true;
        window.click (centreOf (panel.getGeneratorComponent().getPutSequenceButton().mainButton));

        written = notesOf (*pattern->getTracks().front());
        // Keeps the comparison from passing on a nearly empty track.
        ASSERT_GT (written.size(), 20u);
        ASSERT_TRUE (document.saveToFile (file, false));
    }

    TrevantDocument reopened;
    ASSERT_TRUE (reopened.loadFromFile (file));
    EXPECT_EQ (notesOf (*reopened.getCurrentPattern()->getTracks().front()), written);
    file.deleteFile();
}
