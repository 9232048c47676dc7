#pragma once

#include "ui/widgets/GestureTimers.h"
#include "ui/widgets/NumberFields.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class Track;
class TrackRangeChangeAction;

// The content of the dialog "Note range": the lowest and highest note a track plays and shows.
// A burst of edits is one undo step; closing the dialog ends the burst and records it.
class NoteRangeSettingView : public juce::Component
{
public:
    // The track is held, so an edit never reaches a deleted one.
    NoteRangeSettingView (TrevantDocument* document, std::shared_ptr<Track> track,
                          MillisecondClock clock = monotonicMilliseconds);
    ~NoteRangeSettingView() override;

    void resized() override;

    juce::Label toLabel { " - ", "to" };
    TextEditorForNoteNoWithUpDownButton lowerEditor { 0 };
    TextEditorForNoteNoWithUpDownButton upperEditor { 127 };
    ManipulationTimeouter timeouter;

private:
    void gestureStarted();
    void gestureEnded();

    TrevantDocument* document = nullptr;
    std::shared_ptr<Track> track;
    std::unique_ptr<TrackRangeChangeAction> pendingAction;
    std::pair<int, int> rangeBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteRangeSettingView)
};
