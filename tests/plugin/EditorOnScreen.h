#pragma once

#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Where a cell of the first track's piano roll lies on the screen in a plug-in's editor showing a
// new song: the editor in the bundle lays itself out with the same code as this twin.
inline juce::Point<int> cellOnScreen (juce::AudioProcessorEditor& editor, int step, int noteNo)
{
    TrevantDocument twin (true);
    TrevantMainComponent main (&twin);
    main.setSize (editor.getWidth(), editor.getHeight());
    main.handleUpdateNowIfNeeded();
    main.getPatternView().handleUpdateNowIfNeeded();
    main.resized();

    auto& roll = main.getPatternView().getTrackPanel (0)->getPianoRoll();
    const float x = (float) PianoRoll::keyboardWidth + ((float) step + 0.5f) * roll.getStepWidth() - twin.horizontalScroll;
    const float y = roll.getRowTop (roll.noteNumberToRow (noteNo)) + roll.getRowHeight() / 2.0f;
    return editor.getScreenPosition() + main.getLocalPoint (&roll, juce::Point<float> (x, y)).roundToInt();
}
