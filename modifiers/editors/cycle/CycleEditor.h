#pragma once

#include "modifiers/ArbitralDrawModulator.h"
#include "modifiers/editors/controls/ButtonWithLeftJustification.h"
#include "modifiers/editors/controls/ModulatorComponent.h"

#include <array>
#include <memory>

// One curve of the cycle modifier on a canvas: drawing sets the values under the mouse, a
// Shift-drag nudges one value finely, the triangle in the top strip drags the loop end, and a
// right click offers "Clear" and "Clear All". Hovering shows the value under the mouse and where
// the hovered step recurs in the track.
//
// Every edit goes through the modifier (a copy of the curve in, the changed curve out), reached
// through the editor's pointer, which is cleared when the modifier is deleted. A press that
// changes nothing sends nothing; a stroke, a nudge, a marker drag or a menu command is one undo
// step.
class ArbitralDrawModulator::ModComp final : public juce::Component
{
public:
    enum class DragMode { None = 0, Draw = 1, Nudge = 2, Marker = 3 };

    // The strip at the top that holds the loop end marker.
    static constexpr int markerZoneHeight = 12;
    // A Shift-drag over the whole half height changes the value by this much.
    static constexpr double nudgeScale = 0.2;

    // Where things are on a canvas of a given size showing a curve of n steps.
    struct Geometry
    {
        Geometry (int width, int height, int numSteps);

        int numSteps;
        float stepWidth;    // width / n
        int strip;          // min(height, 12)
        int centre;         // centre line: strip + (height - strip) / 2
        float half;         // half the drawing area's height

        float yOf (double value) const noexcept { return (float) centre - half * (float) value; }
        // -(y - centre) / half, clamped to -1..1; 0 when the area has no height.
        double valueFromY (float y) const noexcept;
        // The step under x, -1 when outside the curve.
        int stepAt (float x) const noexcept;
        bool canEditValues() const noexcept { return half > 0.0f && stepWidth > 0.0f; }
    };

    // laneFlags: 2 velocity, 1 timing, 4 duration; the flags of every notification it sends.
    ModComp (ArbitralDrawModulatorEditor& editor, CurveType curveType, int laneFlags);
    ~ModComp() override;

    CurveType getCurveType() const noexcept { return curveType; }
    DragMode getDragMode() const noexcept { return dragMode; }
    int getHoveredStep() const noexcept { return hoveredStep; }
    Geometry getGeometry() const;

    // Ends an open stroke, nudge or marker drag at once (the editor going away).
    void endGesture();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    ArbitralDrawModulator* getCycle() const noexcept;
    void drag (juce::Point<float> position);
    // Publishes the changed curve, opening the gesture first; false when nothing changed.
    bool publish (ArbitralDrawModulator& cycle, const Curve& changed);
    void showClearMenu (int step);
    void clear (int step);   // -1 clears every value
    void showMarkersFor (ArbitralDrawModulator& cycle, int step);

    ArbitralDrawModulatorEditor& editor;
    const CurveType curveType;
    const int laneFlags;
    ModifierGesture gesture;
    DragMode dragMode = DragMode::None;
    int dragStep = 0;
    double nudgeStartValue = 0.0;
    juce::Point<float> pressPosition;
    int hoveredStep = -1;
    juce::MouseCursor pencilCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModComp)
};

// The cycle modifier's editor: three collapsible sections, "Velocity", "Timing" and "Duration",
// each a header button over its curve canvas. A header click expands its section, or returns to
// three equal ones. The cycle has no intensity of its own, so the knob is not shown.
class ArbitralDrawModulator::ArbitralDrawModulatorEditor final : public ModulatorComponent
{
public:
    static constexpr int designedWidth = 400;
    static constexpr int designedHeight = 341;
    static constexpr int headerHeight = 22;
    static constexpr int sectionGap = 5;

    explicit ArbitralDrawModulatorEditor (ArbitralDrawModulator* modulator);
    ~ArbitralDrawModulatorEditor() override;

    // Repaints the canvases.
    void refreshControls() override;
    void resized() override;

    // The cycle modifier; null once it has been deleted.
    ArbitralDrawModulator* getCycle() const noexcept { return static_cast<ArbitralDrawModulator*> (getModulator()); }

    // -1: three equal sections; 0 velocity, 1 timing, 2 duration expanded.
    int getExpandedSection() const noexcept { return expandedSection; }
    juce::TextButton& getHeader (int section) noexcept { return headers[(size_t) section]; }
    ModComp& getCanvas (int section) noexcept { return *canvases[(size_t) section]; }

private:
    ButtonWithLeftJustification headerLookAndFeel;
    std::array<juce::TextButton, 3> headers;
    std::array<std::unique_ptr<ModComp>, 3> canvases;
    int expandedSection = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArbitralDrawModulatorEditor)
};
