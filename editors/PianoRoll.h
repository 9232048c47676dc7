#pragma once

#include "core/model/NoteEvent.h"
#include "editors/pianoroll/CornerButtons.h"
#include "editors/pianoroll/PictureCache.h"
#include "ui/widgets/SVGButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TrevantDocument;
class Pattern;
class Track;
class NonRecoverableTrackContnetChangeAction;
class StepGeometry;

// The note grid of one track row: one row per note number (or per used note while folded), one
// column per step, a 20 px keyboard strip naming the rows at the left and three small controls
// (view, fold, lanes) in a 20 px column at the right. It shares the document's zoom and
// horizontal scroll with every other row and keeps its own vertical scroll.
//
// Painting is in PianoRollPainting.cpp, mouse and wheel in PianoRollGestures.cpp, keys and the
// note commands in PianoRollKeys.cpp, the two context menus in PianoRollMenus.cpp (all in
// editors/pianoroll/). Message thread only.
class PianoRoll : public juce::Component,
                  private juce::Timer,
                  public TrackInfoUpdateListener
{
public:
    // The edit tools of the document's editTool.
    enum EditTool { selectTool = 0, editTool = 1, eraseTool = 2 };

    // A note under the mouse: its cell and whether the point lies on its right end (the resize
    // handle, piano-roll view only). Nothing hit: -1, -1.
    struct NoteHit
    {
        int noteNo = -1;
        int step = -1;
        bool onEnd = false;

        bool isHit() const noexcept { return noteNo >= 0 && step >= 0; }
    };

    static constexpr int keyboardWidth = 20;
    static constexpr int cornerColumnWidth = 20;
    static constexpr int timerIntervalMs = 10;

    PianoRoll (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track);
    ~PianoRoll() override;

    Track& getTrack() const noexcept { return *track; }
    Pattern& getPattern() const noexcept { return *pattern; }

    //==============================================================================
    // Geometry. Rows count from the bottom: row 0 is the lowest note shown.
    int getNumRows() const;                               // R
    float getRowHeight() const;                           // h = 20 x the track's vertical zoom
    float getStepWidth() const;                           // p
    int rowToNoteNumber (int row) const;                  // -1 outside the rows
    int noteNumberToRow (int noteNo) const;               // -1 when the note has no row
    int getRowAt (float y) const;                         // unclamped
    float getRowTop (int row) const;
    float getVerticalScroll() const noexcept { return verticalScroll; }
    void setVerticalScroll (float newScroll);
    float getMaxVerticalScroll() const;
    float getMaxHorizontalScroll() const;
    juce::Point<float> localToContent (juce::Point<float> local) const;
    juce::Point<float> contentToLocal (juce::Point<float> content) const;

    // Centres the rows on the mean row of the notes, or on the document's centre note.
    void centreVertically();

    // Scrolls the rows so that the notes lowest .. highest are in view, centred on them when
    // they were not; nothing when they are in view already or have no rows.
    void bringNotesIntoView (int lowest, int highest);

    // Scrolls every row sideways (through the main window's scroll bar) so that the steps first ..
    // last are in view; when they are not, the first is put 50 px from the left edge, where the
    // rows put the play cursor they follow. A last step before the first (a run that went on past
    // the pattern's end) stands for the pattern's end.
    void bringStepsIntoView (int first, int last);

    // Takes the vertical scroll of the roll that showed the same track before it was replaced
    // (an undo, a redo, an edit that rebuilds the track), so the rows stay where they were.
    void keepScrollOf (const PianoRoll& previous);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void trackInfoUpdated (int flags) override;

    //==============================================================================
    // Editing with the mouse, the wheel and the keys.
    NoteHit hitTestNote (int x, int y) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;

    // The wheel of the rolls, their lanes and the ruler: scrolls, or zooms with Ctrl keeping the
    // beat (and with vertical, the row) under the mouse in place.
    void handleWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel, bool vertical);

    //==============================================================================
    // Note commands of the keys and menus; each is one undo step when it changed the track.
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void selectAllNotes();
    void repeatSelection();
    void toggleMuteOfSelection();
    void combineSelection();
    void deleteSelection();
    void setDivisionMethodOfSelection (bool byNoteDuration);
    // Moves (or, keeping the originals, copies) the selected notes by steps and notes.
    void nudgeSelection (int deltaSteps, int deltaNotes, bool keepOriginals);

    //==============================================================================
    // Context menus: built as menus the tests can walk, shown at the mouse.
    juce::PopupMenu createNoteMenu();
    juce::PopupMenu createKeyMenu (int noteNo);
    void showNoteMenu();
    void showKeyMenu (int noteNo);
    void showArpeggiator (int noteNo);
    void fillRowRandomly (int noteNo);
    // The note range as one undo step (nothing when it is the range already).
    void setNoteRangeAsOneStep (std::pair<int, int> range);

    //==============================================================================
    // The main window's horizontal scroll bar, found in the main component on the first tick;
    // a view outside a main component may be given one.
    void setHorizontalScrollBar (juce::ScrollBar* bar) noexcept { scrollBar = bar; }
    juce::ScrollBar* getHorizontalScrollBar() const noexcept { return scrollBar; }

    // The flashes age on this clock (milliseconds of the wall clock by default).
    std::function<juce::int64()> clock;

    ViewSelectorButton& getViewSelector() noexcept { return viewSelector; }
    DetailEditButton& getLanesButton() noexcept { return lanesButton; }
    SVGButton& getFoldToggle() noexcept { return foldToggle; }

    bool isRubberBandActive() const noexcept { return rubberBandActive; }
    bool isKeyPreviewActive() const noexcept { return keyPreviewActive; }
    bool hasPendingAction() const noexcept { return pendingAction != nullptr; }
    int getHoveredRow() const noexcept { return hoveredRow; }

    // One run of the 10 ms timer.
    void timerCallback() override;

    // The three corner controls' callbacks.
    void viewSelected (int state, int column, int row);
    void foldToggled();
    void detailViewToggled (int state);

private:
    struct PaintContext;
    void findVisibleArea (PaintContext& c, juce::Rectangle<int> area) const;
    void paintGrid (juce::Graphics& g, const PaintContext& c);
    void paintNotes (juce::Graphics& g, const PaintContext& c);
    void paintKeyboard (juce::Graphics& g, const PaintContext& c);
    // One sub-step of one note, and the block or bar of a note.
    void paintNote (juce::Graphics& g, const PaintContext& c, const NoteEvent& cell, int row, int step, int subStep);
    void drawNoteBar (juce::Graphics& g, juce::Colour colour, bool outlineForm, juce::Rectangle<float> entered,
                      float modulatedWidth);

    // Notes written by a click or a drawn stroke: the document's default velocity, 120 ticks.
    NoteData makeDrawnNote (bool selected) const;

    // Undo records: one per gesture or command.
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> startRecord() const;
    // Completes the record; performs it when forced or when the track changed. True if performed.
    bool finishRecord (std::unique_ptr<NonRecoverableTrackContnetChangeAction> record, bool always);
    void openPendingAction();
    void finishPendingAction (bool always);

    // Runs an edit of the track as one undo step. ifChanged: recorded when the edit reports a
    // change and the track's element changed; whenReported: whenever the edit reports one.
    enum class RecordWhen { ifChanged, whenReported };
    void recordEdit (const std::function<bool()>& edit, RecordWhen when = RecordWhen::ifChanged);

    // Every note sounding by hand stops: mouse-up, key release, focus loss, menus, going away.
    void stopSounding();
    // Ends a gesture that is still open when the roll goes away.
    void abandonGesture();

    void updateMouseCursor (const juce::MouseEvent& e, const NoteHit& hit);
    void selectInRubberBand();
    void eraseHitNote (const NoteHit& hit);
    bool isScaleAllowed (int noteNo) const;
    void notifyNotesChanged();
    void setAutoScrollOff();
    void grabFocusIfShowing();
    bool isDragInProgress() const;
    void edgeScroll();
    void autoScrollToCursor();
    void layoutCornerControls();
    juce::MouseCursor toolCursor() const;

    // The note of every row, from the bottom; the number of rows.
    using RowNotes = std::array<int, 128>;
    int getRowNotes (RowNotes& notes) const;

    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    juce::ScrollBar* scrollBar = nullptr;

    float noteInset = 1.0f;
    float verticalScroll = 1280.0f;
    // The rows were centred once (or given a scroll): later resizes keep the scroll.
    bool scrollPlaced = false;
    bool rubberBandActive = false;
    bool keyPreviewActive = false;
    int hoveredRow = -1;
    int hoveredStep = -1;
    juce::Point<float> rubberBandStart, rubberBandEnd;
    juce::Point<int> lastMousePosition;

    SVGButton foldToggle;
    DetailEditButton lanesButton;
    ViewSelectorButton viewSelector;
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> pendingAction;

    // A gesture started by a press in the grid, which its drags may continue.
    bool gestureActive = false;
    // An arrow key sounded a note; released with the key.
    bool nudgeSounding = false;

    // The cursor of an Alt drag, made on first use.
    std::unique_ptr<juce::MouseCursor> copyCursor;

    // The keyboard strip (keys and their labels), drawn again only when the rows change.
    PictureCache<RollPictureKey> keyboardCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRoll)
};
