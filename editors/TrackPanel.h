#pragma once

#include "core/NoteEvent.h"
#include "core/WindowListOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class Pattern;
class Track;
class PianoRoll;

// One row of the pattern editor: the track's header controls, its piano roll and, while its
// detail view is on, its value lanes.
class TrackPanel : public juce::Component,
                   public WindowListOwner,
                   public TrackInfoUpdateListener
{
public:
    // Header widths: normal, and with the compact modifier controls.
    static constexpr int headerWidth = 384;
    static constexpr int compactHeaderWidth = 134;
    static constexpr int detailViewHeight = 160;

    TrackPanel (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track);
    ~TrackPanel() override;

    // Applies the track's showDetailView: shows the value lanes and makes the row 160 px
    // taller, or hides them and makes it 160 px lower. The caller re-fits the pattern view.
    void updateDetailView();

    void trackInfoUpdated (int flags) override;
    void resized() override;

    // The row's track; the pattern view tells rows apart by this object.
    const std::shared_ptr<Track>& getTrack() const noexcept { return track; }
    PianoRoll& getPianoRoll() const noexcept { return *pianoRoll; }

private:
    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    std::unique_ptr<PianoRoll> pianoRoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackPanel)
};
