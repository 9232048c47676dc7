#pragma once

#include "core/model/Pattern.h"
#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/pianoroll/StepGeometry.h"
#include "support/FakeMidiOutput.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <map>

namespace RollTest
{
// The keys held with the mouse or a key press.
inline const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
inline const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

// Writes a picture of the view when TOLVANE_PICTURES names a folder, to look at by eye.
inline void savePicture (juce::Component& component, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TOLVANE_PICTURES", {});

    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (TestWindow::snapshot (component), out);
}

inline NoteData note (float velocity = 0.5f, int ticks = 120, bool selected = false)
{
    NoteData data;
    data.velocity = velocity;
    data.durationTick = ticks;
    data.selected = selected;
    return data;
}

// Note-ons minus note-offs per note number over everything the output was sent.
inline std::map<int, int> balanceOf (const std::vector<juce::MidiMessage>& messages)
{
    std::map<int, int> balance;

    for (const auto& m : messages)
    {
        if (m.isNoteOn())
            ++balance[m.getNoteNumber()];
        else if (m.isNoteOff())
            --balance[m.getNoteNumber()];
    }

    return balance;
}

inline std::vector<juce::MidiMessage> messagesOf (const FakeMidiOutput& output)
{
    std::vector<juce::MidiMessage> messages;

    for (const auto& block : output.blocks)
        for (const auto metadata : block.buffer)
            messages.push_back (metadata.getMessage());

    return messages;
}

inline int countNoteOns (const std::vector<juce::MidiMessage>& messages)
{
    int count = 0;
    for (const auto& m : messages)
        count += m.isNoteOn() ? 1 : 0;
    return count;
}

// One track of the document's first pattern in a piano roll of its own window, its audition
// going to a fake MIDI output (standalone) or collected from the host queue (plug-in).
class RollHarness
{
public:
    explicit RollHarness (bool hosted = false, int width = 420, int height = 200)
        : document (hosted)
    {
        pattern = document.getCurrentPattern();
        track = pattern->getTracks().front();
        track->clearSteps (0, -1);
        track->setMidiOutput ("fake", &output);
        document.getActionManager().clear();

        roll = std::make_unique<PianoRoll> (document, pattern, track);
        roll->setSize (width, height);
        window = std::make_unique<TestWindow> (*roll);
    }

    ~RollHarness()
    {
        window.reset();
        roll.reset();
    }

    // The centre of a cell, in the roll's coordinates.
    juce::Point<float> cell (double step, int noteNo) const
    {
        const StepGeometry geometry (document, track->getSubdiv(), track->getNumSteps());
        const int row = roll->noteNumberToRow (noteNo);
        return { geometry.stepToX (step + 0.5) + 0.5f,
                 std::floor (roll->getRowTop (row) + roll->getRowHeight() / 2.0f) };
    }

    // A point inside a cell, a fraction of a step from its left edge.
    juce::Point<float> at (double stepPosition, int noteNo) const
    {
        return cell (stepPosition - 0.5, noteNo);
    }

    // Puts the note's row in the middle of the roll.
    void showRow (int noteNo)
    {
        const int row = roll->noteNumberToRow (noteNo);
        roll->setVerticalScroll ((float) (roll->getNumRows() - 1 - row) * roll->getRowHeight()
                                 - (float) roll->getHeight() / 2.0f + roll->getRowHeight() / 2.0f);
    }

    int undoCount() { return document.getActionManager().getNumActions(); }

    // What the user hears: note-ons minus note-offs per note over all the output got, or over
    // what the host blocks made.
    std::map<int, int> heard()
    {
        if (! document.hosted)
            return balanceOf (messagesOf (output));

        // Host blocks until one sends nothing: a note is not ended in the block that struck it,
        // so what was asked for in a burst goes over several blocks.
        for (int block = 0; block < 1000; ++block)
        {
            juce::AudioBuffer<float> audio (0, 512);
            juce::MidiBuffer buffer;
            document.processHostBlock (audio, buffer);
            for (const auto metadata : buffer)
                hostMessages.push_back (metadata.getMessage());
            if (buffer.isEmpty())
                break;
        }
        return balanceOf (hostMessages);
    }

    // Nothing sounding by hand, and every note-on matched by a note-off.
    ::testing::AssertionResult nothingSounds()
    {
        if (track->getSoundingAudition().count != 0)
            return ::testing::AssertionFailure() << track->getSoundingAudition().count << " notes still sounding";

        for (const auto& [noteNo, count] : heard())
            if (count != 0)
                return ::testing::AssertionFailure() << "note " << noteNo << " balance " << count;

        return ::testing::AssertionSuccess();
    }

    // Mouse, wheel and keys through the window's peer, as the X server's events come.
    void move (juce::Point<float> p, juce::ModifierKeys mods = {}) { window->move (p, mods); }
    void press (juce::Point<float> p, juce::ModifierKeys mods = {}) { window->press (p, mods); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = {}) { window->drag (p, mods); }
    void release (juce::Point<float> p, juce::ModifierKeys mods = {}) { window->release (p, mods); }
    void click (juce::Point<float> p, juce::ModifierKeys mods = {}) { window->click (p, mods); }
    void rightClick (juce::Point<float> p) { window->rightClick (p); }
    void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {}) { window->wheel (p, deltaY, mods); }
    bool key (const juce::KeyPress& k) { return window->key (k); }

    TrevantDocument document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    FakeMidiOutput output;
    std::unique_ptr<PianoRoll> roll;
    std::unique_ptr<TestWindow> window;
    std::vector<juce::MidiMessage> hostMessages;
};
}
