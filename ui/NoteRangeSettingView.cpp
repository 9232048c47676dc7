/*
 * Edits a track's note range through two note fields. Each edit clamps against the other end,
 * touches the timeouter and writes the range to the track at once. The timeouter's start and end
 * callbacks bracket a burst of edits. The start captures the track into a new
 * TrackRangeChangeAction. The end either drops that action or completes it and performs it on the
 * document's action manager.
 */
#include "ui/NoteRangeSettingView.h"

#include "core/model/TrackActions.h"
#include "core/TrevantDocument.h"

NoteRangeSettingView::NoteRangeSettingView (TrevantDocument* doc, std::shared_ptr<Track> edited, MillisecondClock clock)
    : timeouter (std::move (clock)), document (doc), track (std::move (edited))
{
    toLabel.setJustificationType (juce::Justification::centred);

    timeouter.onManipulationStart = [this] { gestureStarted(); };
    timeouter.onManipulationEnd = [this] { gestureEnded(); };

    lowerEditor.editor.setValue (track->getRangeStart(), false);
    upperEditor.editor.setValue (track->getRangeEnd(), false);

    // The range may shrink to one note but never turns over. The touch comes first, so the
    // gesture keeps the range from before its first edit.
    lowerEditor.editor.onValueChange = [this] (int lowest)
    {
        const int end = track->getRangeEnd();

        // Example: with the end at 64, typing 70 in the lower field puts 64 back in the field and
        // sets the range to 64..64.
        if (lowest >= end)
        {
            lowerEditor.editor.setValue (end, false);
            lowest = end;
        }

        timeouter.touch();
        track->setNoteRange (lowest, end);
    };

    upperEditor.editor.onValueChange = [this] (int highest)
    {
        const int start = track->getRangeStart();

        if (start >= highest)
        {
            upperEditor.editor.setValue (start, false);
            highest = start;
        }

        timeouter.touch();
        track->setNoteRange (start, highest);
    };

    addAndMakeVisible (lowerEditor);
    addAndMakeVisible (upperEditor);
    addAndMakeVisible (toLabel);
    setSize (200, 40);
}

NoteRangeSettingView::~NoteRangeSettingView()
{
    // Closed in the middle of a burst: the change is kept, recorded and marks the song.
    timeouter.endManipulationNow();
}

void NoteRangeSettingView::gestureStarted()
{
    auto* pattern = track->getPattern();
    // A track without a pattern gives the action an empty pattern id.
    pendingAction = std::make_unique<TrackRangeChangeAction> (document, pattern != nullptr ? pattern->getUuid() : juce::String(),
                                                              track->getUuid());
    pendingAction->captureBefore (*track);
    rangeBefore = { track->getRangeStart(), track->getRangeEnd() };
}

void NoteRangeSettingView::gestureEnded()
{
    // An end without a matching start has nothing to record.
    if (pendingAction == nullptr)
        return;

    const std::pair<int, int> rangeAfter { track->getRangeStart(), track->getRangeEnd() };

    // A burst that ends where it began records nothing.
    if (rangeAfter == rangeBefore)
    {
        pendingAction.reset();
        return;
    }

    pendingAction->captureAfter (*track);
    document->getActionManager().perform (std::move (pendingAction));
    // The song is marked only when a step was recorded; a burst that returned to its start leaves
    // it unmarked.
    document->markChanged();
}

void NoteRangeSettingView::resized()
{
    const int w = getWidth() - 20;
    const int h = getHeight() - 20;
    // Example at width 200: w is 180, each field gets (180 − 30) / 2 = 75 and the label 30, all
    // inside a 10-pixel margin.
    const int c = juce::jmin (w, (w - 30) / 2);
    const int rowHeight = juce::jmin (h, 20);
    const int labelWidth = juce::jmin (w - c, 30);

    lowerEditor.setBounds (10, 10, c, rowHeight);
    toLabel.setBounds (10 + c, 10, labelWidth, rowHeight);
    upperEditor.setBounds (10 + c + labelWidth, 10, juce::jmax (0, w - c - labelWidth), rowHeight);
}
