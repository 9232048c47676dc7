#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DefaultTimingGenerator;
class ArpegioPattern;

// The generator's arpeggio grid: 16 time slots by 16 rows, row 0 at the bottom, the row notes
// as labels on the left, the length handle on top. A click toggles a cell, a drag paints cells
// on (or, in Erase mode, clears them), the handle sets the length, the wheel over the labels
// moves the centre note.
class ArpegioPatternView : public juce::Component
{
public:
    static constexpr int headerHeight = 8;
    static constexpr int labelWidth = 25;

    explicit ArpegioPatternView (DefaultTimingGenerator& generator);
    ~ArpegioPatternView() override;

    void setEditMode (bool shouldEdit) noexcept { editMode = shouldEdit; }
    bool isEditMode() const noexcept { return editMode; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The cell area's divisions; 0 when the view is too small to hold cells.
    float getSlotWidth() const noexcept;
    float getRowHeight() const noexcept;

private:
    bool canDivide() const noexcept { return getSlotWidth() > 0.0f && getRowHeight() > 0.0f; }
    float getHandleX() const noexcept;
    void toggleCellAt (const juce::MouseEvent& e, bool force);
    void showClearMenu();

    DefaultTimingGenerator& generator;
    ArpegioPattern& pattern;
    int lastRow = -1, lastSlot = -1;
    int dragStartLength = -1;
    bool draggingLength = false;
    juce::MouseCursor editCursor, eraseCursor;
    bool editMode = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArpegioPatternView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpegioPatternView)
};
