#pragma once

#include "core/DocInfoFlag.h"
#include "core/model/Song.h"
#include "editors/song/PatternInsertIndicator.h"
#include "editors/song/TimeIndicatorInSong.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TrevantDocument;

// The song strip: a beat ruler over the song's pattern instances, drawn as blocks left to
// right. Pattern tiles dropped here insert an instance; a block dragged moves it; the ruler
// seeks; a block click selects it and makes its pattern current; the menu deletes and
// duplicates; the wheel scrolls and, with Ctrl, zooms around the mouse. Every change of the
// song is one undo step.
//
// Strip coordinates: S is the scroll bar's start, Z the document's song zoom (px per beat);
// beat B lies at x0 + Z * B with x0 = (int) (10 - S).
class SongStructureView : public juce::Component,
                          public juce::DragAndDropTarget,
                          public SongInfoUpdateListener,
                          public DocInfoUpdateListener,
                          public juce::ScrollBar::Listener
{
public:
    static constexpr int rulerHeight = 20;
    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 100.0;

    SongStructureView (TrevantDocument& document, juce::ScrollBar& scrollBar);
    ~SongStructureView() override;

    // Geometry of the strip.
    int getOriginX() const;
    double beatToX (double beat) const;
    double xToBeat (double x) const;
    double getContentWidth() const;
    double getVisibleWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // Scroll (plain, or the vertical wheel with Shift) and zoom around the mouse (with Ctrl).
    void handleWheel (const juce::MouseEvent& e, float deltaX, float deltaY);

    // Where an instance dropped or moved at x would go: the number of instances whose middle
    // lies left of x; shows the insert indicator on that boundary.
    void updateInsertPosition (int x);
    int getInsertIndex() const noexcept { return insertIndex; }

    // Song changes, each one undo step when it changes the song.
    void deleteSelectedInstances();
    void duplicateSelectedInstances();
    // Moves the first selected instance before the instance at insertIndex.
    void moveSelectedInstances();

    // "Delete" and "Duplicate" with their shortcut texts.
    juce::PopupMenu createContextMenu();

    // DragAndDropTarget: pattern tiles, described by their pattern's uuid.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void songInfoUpdated() override;
    void docInfoUpdated (int flags) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    PatternInsertIndicator& getInsertIndicator() noexcept { return insertIndicator; }
    TimeIndicatorInSong& getSongCursor() noexcept { return songCursor; }

private:
    // Records the song change `change` makes as one undo step, when it changed the song.
    void performSongChange (const std::function<void()>& change);
    const PatternInstance* findInstanceAtBeat (double beat) const;
    bool hasSelectedInstance() const;
    void hideInsertIndicator();
    void setScrollRange (double start);

    TrevantDocument& document;
    PatternInsertIndicator insertIndicator;
    int insertIndex = -1;
    juce::ScrollBar& scrollBar;
    TimeIndicatorInSong songCursor;

    // The press of the current gesture: in the song area on an instance, so it may move it.
    bool pressOnInstance = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongStructureView)
};
