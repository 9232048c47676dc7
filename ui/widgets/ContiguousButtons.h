#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// One component showing a grid of cells as a single block: the block's outer corners are
// rounded, the joints between cells are square. Each cell has a state (0 off, 1 lit), an enabled
// flag and a tooltip text; presses, releases, hover and state changes are reported per cell.
// It takes no keys, and a click leaves them where they are (a tool bar's cells: the transport,
// the switches, a row's mute and solo). Subclasses draw a cell in paintCell. Cell (column, row)
// has the index column + row * columns.
class ConitguousButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Cell
    {
        int column = 0;
        int row = 0;
        bool operator== (const Cell& other) const { return column == other.column && row == other.row; }
        bool operator!= (const Cell& other) const { return ! operator== (other); }
    };

    ConitguousButton (bool toggleMode, int columns, int rows, float cornerSize);
    ~ConitguousButton() override;

    // Tooltip text of a cell; empty: no text.
    std::function<juce::String (int column, int row)> cellText;
    // The mouse moved onto a cell (true, column, row) or left the component (false, -1, -1).
    std::function<void (bool hovering, int column, int row)> onHover;
    // A cell's state after a press, or after setCellState with notify.
    std::function<void (int state, int column, int row)> onStateChange;
    // Called last on every accepted press.
    std::function<void (int column, int row)> onClick;
    // Called first on every accepted press.
    std::function<void (int column, int row)> onPress;
    // The pressed cell was released (wherever the mouse is then).
    std::function<void (int column, int row)> onRelease;

    virtual juce::String getCellText (int column, int row);
    virtual Cell getCellAt (juce::Point<int> position) const;

    // Draws one cell. cellOutline is the cell's outline in component coordinates (rounded only
    // where it is a corner of the whole block); cellBounds its rectangle.
    virtual void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row,
                            juce::Graphics& g, juce::Path& cellOutline, juce::Rectangle<float> cellBounds) = 0;

    // Stores the state; calls onStateChange when notify; repaints when the state changed.
    virtual void setCellState (int column, int row, int state, bool notify);
    int getCellState (int column, int row) const;

    void setCellEnabled (int index, bool enabled);
    bool isCellEnabled (int index) const;

    // Presses and releases cell (column, 0) as a mouse click would, callbacks included.
    virtual void triggerClick (int column);

    int getNumColumns() const noexcept { return columns; }
    int getNumRows() const noexcept { return rows; }
    float getCornerSize() const noexcept { return cornerSize; }
    bool isToggleMode() const noexcept { return toggleMode; }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }
    Cell getHoverCell() const noexcept { return { hoverColumn, hoverRow }; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The outline of cell (column, row) in the cell's own coordinates, w x h, corner radius k.
    static juce::Path makeCellOutline (int column, int row, int columns, int rows, float w, float h, float k);

protected:
    bool isValidCell (int column, int row) const noexcept;
    int indexOf (int column, int row) const noexcept { return column + row * columns; }

    // The press and release of a cell as the mouse and triggerClick perform them.
    void cellPressed (int column, int row);
    void cellReleased (int column, int row);

    const bool toggleMode;
    const int columns;
    const int rows;
    const float cornerSize;
    std::vector<int> cellStates;
    std::vector<bool> cellEnabled;
    bool hovered = false;
    bool pressed = false;
    int hoverColumn = 0;
    int hoverRow = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConitguousButton)
};

// At most one lit cell, chosen by clicking. Clicking the lit cell keeps it lit unless
// allowDeselect is set.
class ContiguousRadioButton : public ConitguousButton
{
public:
    ContiguousRadioButton (bool toggleMode, int columns, int rows, float cornerSize);

    bool allowDeselect = false;

    // Lights the cell (toggles it with allowDeselect), clears every other one; no callback.
    void selectCell (int column, int row);
    // The lit cell's index, -1 when none is lit.
    int getSelectedIndex() const;

    // A click as the mouse gives it: the cell is selected, never a second one lit.
    void triggerClick (int column) override;

    void mouseDown (const juce::MouseEvent&) override;

private:
    void radioPress (int column, int row);
};

// A row of radio cells labelled by texts, in the look-and-feel's text-button colours.
class ContiguousTextRadioButton : public ContiguousRadioButton
{
public:
    ContiguousTextRadioButton (int columns, std::vector<juce::String> labels, float cornerSize);

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

    // Never shown: gives the look-and-feel a button of the cell's size to choose the font for.
    juce::TextButton labelButton;
    std::vector<juce::String> labels;
};

// One icon of a ContiguousSVGRadioButton: a path in the framework's path stream format
// (juce::Path::writePathToStream), drawn at scale and moved by the offset within its cell.
struct SVGIconSpec
{
    const void* pathData = nullptr;
    int pathDataSize = 0;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

struct SVGRadioColours
{
    juce::Colour backgroundOff;
    juce::Colour backgroundOn;
    juce::Colour iconOff;
    juce::Colour iconOn;
};

// A row of radio cells showing vector icons; the first cell is lit at construction.
class ContiguousSVGRadioButton : public ContiguousRadioButton
{
public:
    ContiguousSVGRadioButton (int columns, std::vector<SVGIconSpec> icons, float cornerSize, SVGRadioColours colours);

    void paintCell (int state, bool enabled, bool hovered, bool pressed, int column, int row, juce::Graphics& g,
                    juce::Path& cellOutline, juce::Rectangle<float> cellBounds) override;

    std::vector<SVGIconSpec> icons;
    std::vector<std::unique_ptr<juce::DrawablePath>> drawables;
    SVGRadioColours colours;

private:
    // An icon filled once into a picture of its cell and copied from there. A path filled where it
    // is shown gets edge shades that depend on where the paint starts, so a repaint of a strip
    // through the icon (a closing window's shadow) would not match the rest of it.
    struct IconImage
    {
        juce::Image image;
        juce::Colour colour;
        float pixelScale = 0.0f;
    };

    const juce::Image& iconImage (size_t index, bool on, juce::Rectangle<int> cell, float pixelScale);

    std::vector<IconImage> iconImages;   // two per icon: off, on
};
