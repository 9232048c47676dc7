#pragma once

#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"
#include "ui/widgets/ContiguousButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Where the controls of a plug-in's editor showing a new song lie on the screen: the editor in the
// bundle lays itself out with the same code as this twin. top is the height of what the editor
// shows above its main component (its line saying why a state was not read), 0 when nothing.
class EditorTwin
{
public:
    explicit EditorTwin (juce::AudioProcessorEditor& hostEditor, int top = 0)
        : EditorTwin (hostEditor, {}, top)
    {
    }

    // The same for an editor showing the song of a state chunk the plug-in was given.
    EditorTwin (juce::AudioProcessorEditor& hostEditor, const juce::MemoryBlock& stateChunk, int top = 0)
        : editor (hostEditor), mainTop (top)
    {
        if (! stateChunk.isEmpty())
        {
            juce::MemoryInputStream in (stateChunk, false);
            twin.readPluginState (in);
        }

        main.setSize (editor.getWidth(), editor.getHeight() - mainTop);
        main.handleUpdateNowIfNeeded();
        main.getPatternView().handleUpdateNowIfNeeded();
        main.resized();
    }

    TrevantMainComponent& getMain() noexcept { return main; }
    TrackPanel& firstRow() const { return *main.getPatternView().getTrackPanel (0); }
    PianoRoll& firstRoll() const { return firstRow().getPianoRoll(); }

    juce::Point<int> onScreen (juce::Component& component, juce::Point<float> local) const
    {
        return editor.getScreenPosition() + juce::Point<int> (0, mainTop)
             + main.getLocalPoint (&component, local).roundToInt();
    }

    juce::Point<int> centreOf (juce::Component& component) const
    {
        return onScreen (component, component.getLocalBounds().toFloat().getCentre());
    }

    juce::Point<int> cellOf (ConitguousButton& button, int column, int row) const
    {
        const float w = (float) button.getWidth() / (float) button.getNumColumns();
        const float h = (float) button.getHeight() / (float) button.getNumRows();
        return onScreen (button, { ((float) column + 0.5f) * w, ((float) row + 0.5f) * h });
    }

    // The middle of a cell of the first track's piano roll.
    juce::Point<int> noteCell (int step, int noteNo) const
    {
        auto& roll = firstRoll();
        const float x = (float) PianoRoll::keyboardWidth + ((float) step + 0.5f) * roll.getStepWidth() - twin.horizontalScroll;
        const float y = roll.getRowTop (roll.noteNumberToRow (noteNo)) + roll.getRowHeight() / 2.0f;
        return onScreen (roll, { x, y });
    }

private:
    juce::AudioProcessorEditor& editor;
    const int mainTop;
    TrevantDocument twin { true };
    TrevantMainComponent main { &twin };
};

// Where a cell of the first track's piano roll lies on the screen in a plug-in's editor showing a
// new song.
inline juce::Point<int> cellOnScreen (juce::AudioProcessorEditor& editor, int step, int noteNo)
{
    return EditorTwin (editor).noteCell (step, noteNo);
}
