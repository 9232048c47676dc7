/*
 * Draws a grid of cells as one block with rounded outer corners and handles its mouse input, with
 * radio variants labelled by text or by icons. A mouse position is mapped to a cell by getCellAt
 * and stored in the shared hover and pressed fields. A press then goes through cellPressed, or
 * radioPress in the radio classes, which changes cellStates and calls onPress, onStateChange and
 * onClick in that order; cellReleased later calls onRelease. Any callback may delete the
 * component, so each chain checks a SafePointer before going on. paint builds each cell's outline
 * and hands it to the subclass's paintCell.
 */
#include "ui/widgets/ContiguousButtons.h"

namespace
{
// Distance of a cubic's control points from its ends, as a fraction of the radius, so that one
// cubic closely follows a quarter circle; makeCellOutline multiplies it by the corner size.
constexpr float bezierHandle = 0.5522848f;   // of a quarter circle drawn as one cubic
}

//==============================================================================
ConitguousButton::ConitguousButton (bool isToggleMode, int numColumns, int numRows, float corner)
    : toggleMode (isToggleMode),
      columns (juce::jmax (1, numColumns)),
      rows (juce::jmax (1, numRows)),
      cornerSize (corner),
      cellStates ((size_t) (columns * rows), 0),
      cellEnabled ((size_t) (columns * rows), true)
{
    // columns and rows were clamped to at least 1 above, so the state and enabled vectors always
    // hold at least one cell.
    setMouseClickGrabsKeyboardFocus (false);
}

ConitguousButton::~ConitguousButton() = default;

bool ConitguousButton::isValidCell (int column, int row) const noexcept
{
    // The public setters check this before indexing the per-cell vectors.
    return column >= 0 && column < columns && row >= 0 && row < rows;
}

juce::String ConitguousButton::getCellText (int column, int row)
{
    return cellText ? cellText (column, row) : juce::String();
}

ConitguousButton::Cell ConitguousButton::getCellAt (juce::Point<int> position) const
{
    const auto cellIndex = [] (int coordinate, int size, int count)
    {
        // A component of zero size maps every point to cell 0 instead of dividing by zero.
        if (size <= 0)
            return 0;
        // The coordinate is scaled to a cell and clamped. Width 120 with 4 columns: x = 95 gives
        // 3.17, so cell 3; x = -5 gives -0.17, which truncates to 0; x = 130 gives 4.33, which is
        // clamped to 3.
        return juce::jlimit (0, count - 1, (int) ((float) coordinate / (float) size * (float) count));
    };

    return { cellIndex (position.x, getWidth(), columns), cellIndex (position.y, getHeight(), rows) };
}

void ConitguousButton::setCellState (int column, int row, int state, bool notify)
{
    if (! isValidCell (column, row))
    {
        // A bad cell stops a debug build and is otherwise ignored.
        jassertfalse;
        return;
    }

    auto& stored = cellStates[(size_t) indexOf (column, row)];
    const bool changed = stored != state;
    stored = state;

    // onStateChange runs whenever notify is set, even if the state did not change; only the
    // repaint depends on a change.
    if (notify && onStateChange)
        onStateChange (state, column, row);

    if (changed)
        repaint();
}

int ConitguousButton::getCellState (int column, int row) const
{
    // Outside the grid the state reads as 0 (off).
    return isValidCell (column, row) ? cellStates[(size_t) indexOf (column, row)] : 0;
}

void ConitguousButton::setCellEnabled (int index, bool enabled)
{
    // index is the flat index column + row * columns.
    if (index < 0 || index >= (int) cellEnabled.size())
    {
        jassertfalse;
        return;
    }

    if (cellEnabled[(size_t) index] != enabled)
    {
        cellEnabled[(size_t) index] = enabled;
        repaint();
    }
}

bool ConitguousButton::isCellEnabled (int index) const
{
    // An index outside the grid counts as disabled.
    return index >= 0 && index < (int) cellEnabled.size() && cellEnabled[(size_t) index];
}

void ConitguousButton::cellPressed (int column, int row)
{
    // There is no bounds check here: callers pass a cell from getCellAt, which clamps it, or one
    // that triggerClick has validated.
    const int index = indexOf (column, row);

    // A disabled cell changes nothing and calls no callback; mouseUp still clears the pressed flag
    // that mouseDown set.
    if (! cellEnabled[(size_t) index])
        return;

    // In toggle mode the state flips between 0 and 1. Otherwise it stays as it is, and
    // onStateChange reports it unchanged.
    if (toggleMode)
        cellStates[(size_t) index] = 1 - cellStates[(size_t) index];

    repaint();

    // The state is read before any callback runs, so onStateChange reports the result of this
    // press even if onPress changes the cell.
    const int state = cellStates[(size_t) index];
    // If a callback deletes the component, the callbacks after it are skipped.
    const juce::Component::SafePointer<ConitguousButton> alive (this);

    if (onPress)
        onPress (column, row);
    if (alive != nullptr && onStateChange)
        onStateChange (state, column, row);
    if (alive != nullptr && onClick)
        onClick (column, row);
}

void ConitguousButton::cellReleased (int column, int row)
{
    if (! cellEnabled[(size_t) indexOf (column, row)])
        return;

    // pressed is cleared only for an enabled cell; for a disabled one, mouseUp clears it.
    pressed = false;
    repaint();

    if (onRelease)
        onRelease (column, row);
}

void ConitguousButton::triggerClick (int column)
{
    if (! isValidCell (column, 0))
        return;

    // The cell is shown as hovered for the length of the click. pressed stays as it was, so it is
    // not drawn pressed.
    hoverColumn = column;
    hoverRow = 0;
    hovered = true;
    repaint();

    const juce::Component::SafePointer<ConitguousButton> alive (this);
    cellPressed (column, 0);

    // The press callbacks may have deleted the component; nothing here may touch its members after
    // that.
    if (alive == nullptr)
        return;

    cellReleased (column, 0);

    if (alive == nullptr)
        return;

    // hovered is cleared at the end even when the real mouse is over the component; the next mouse
    // move sets it again.
    hovered = false;
    repaint();
}

void ConitguousButton::mouseDown (const juce::MouseEvent& e)
{
    const auto cell = getCellAt (e.getPosition());
    hoverColumn = cell.column;
    hoverRow = cell.row;
    // pressed is set before cellPressed, so the repaint it asks for draws the cell pressed.
    pressed = true;
    cellPressed (cell.column, cell.row);
}

void ConitguousButton::mouseUp (const juce::MouseEvent& e)
{
    // The mouse-down position is used, so the release goes to the cell that was pressed, wherever
    // the mouse is now.
    const auto cell = getCellAt (e.getMouseDownPosition().roundToInt());

    // The mouse button is up whatever the cell: a press on a disabled cell must not leave the
    // block drawn pressed.
    const bool wasPressed = pressed;
    pressed = false;

    // The enabled flag is read again here, so a cell disabled between the press and the release
    // gets no onRelease.
    if (cellEnabled[(size_t) indexOf (cell.column, cell.row)])
        cellReleased (cell.column, cell.row);
    else if (wasPressed)
        repaint();
}

void ConitguousButton::mouseEnter (const juce::MouseEvent& e)
{
    const auto cell = getCellAt (e.getPosition());
    hoverColumn = cell.column;
    hoverRow = cell.row;
    hovered = true;
    // An empty text from getCellText clears the tooltip.
    setTooltip (getCellText (cell.column, cell.row));
    repaint();

    if (onHover)
        onHover (true, cell.column, cell.row);
}

void ConitguousButton::mouseMove (const juce::MouseEvent& e)
{
    const auto cell = getCellAt (e.getPosition());

    // This compares with the hover cell stored before this move, so onHover runs only when the
    // mouse crosses into another cell. mouseEnter has already stored the first cell.
    if (cell != getHoverCell() && onHover)
        onHover (true, cell.column, cell.row);

    hoverColumn = cell.column;
    hoverRow = cell.row;
    setTooltip (getCellText (cell.column, cell.row));
    hovered = true;
    repaint();
}

void ConitguousButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();

    // hoverColumn and hoverRow keep the last cell; only clearing hovered stops it being drawn as
    // hovered.
    if (onHover)
        onHover (false, -1, -1);
}

// The path runs clockwise from (k, 0). Each corner is a cubic only where the cell is a corner of
// the whole block; otherwise it goes out to the square corner and back in by k, so both cases join
// the same straight edges. In a 3 x 1 grid the middle cell is all square, the last cell has its
// two right corners rounded, and a 1 x 1 grid has all four rounded.
juce::Path ConitguousButton::makeCellOutline (int c, int r, int numColumns, int numRows, float w, float h, float k)
{
    // With k = 6, d is about 3.31.
    const float d = k * bezierHandle;
    const bool top = r == 0, bottom = r == numRows - 1, left = c == 0, right = c == numColumns - 1;

    juce::Path p;
    p.startNewSubPath (k, 0.0f);
    p.lineTo (w - k, 0.0f);

    if (top && right)
        p.cubicTo (w - k + d, 0.0f, w, k - d, w, k);
    else
    {
        p.lineTo (w, 0.0f);
        p.lineTo (w, k);
    }

    p.lineTo (w, h - k);

    if (bottom && right)
        p.cubicTo (w, h - k + d, w - k + d, h, w - k, h);
    else
    {
        p.lineTo (w, h);
        p.lineTo (w - k, h);
    }

    p.lineTo (k, h);

    if (bottom && left)
        p.cubicTo (k - d, h, 0.0f, h - k + d, 0.0f, h - k);
    else
    {
        p.lineTo (0.0f, h);
        p.lineTo (0.0f, h - k);
    }

    p.lineTo (0.0f, k);

    if (top && left)
        p.cubicTo (0.0f, k - d, k - d, 0.0f, k, 0.0f);
    else
    {
        p.lineTo (0.0f, 0.0f);
        p.lineTo (k, 0.0f);
    }

    p.closeSubPath();
    return p;
}

void ConitguousButton::paint (juce::Graphics& g)
{
    // Cell sizes are fractional so the cells fill the component exactly: width 100 with 3 columns
    // gives cells starting at 0, 33.33 and 66.67.
    const float w = (float) getWidth() / (float) columns;
    const float h = (float) getHeight() / (float) rows;

    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            auto outline = makeCellOutline (c, r, columns, rows, w, h, cornerSize);
            // The outline is built in the cell's own coordinates and then moved into component
            // coordinates, which is what paintCell expects.
            outline.applyTransform (juce::AffineTransform::translation ((float) c * w, (float) r * h));

            const int index = indexOf (c, r);
            // Only the hover cell can be drawn hovered or pressed.
            const bool isHoverCell = c == hoverColumn && r == hoverRow;
            paintCell (cellStates[(size_t) index], cellEnabled[(size_t) index], hovered && isHoverCell,
                       pressed && isHoverCell, c, r, g, outline, { (float) c * w, (float) r * h, w, h });
        }
    }
}

//==============================================================================
ContiguousRadioButton::ContiguousRadioButton (bool isToggleMode, int numColumns, int numRows, float corner)
    : ConitguousButton (isToggleMode, numColumns, numRows, corner)
{
}

void ContiguousRadioButton::selectCell (int column, int row)
{
    if (! isValidCell (column, row))
        return;

    const int selected = indexOf (column, row);

    // The other cells are cleared without callbacks or notification.
    for (int i = 0; i < (int) cellStates.size(); ++i)
        if (i != selected)
            cellStates[(size_t) i] = 0;

    auto& state = cellStates[(size_t) selected];
    // If allowDeselect is set and the cell is already lit, it is turned off, which leaves none lit
    // and makes getSelectedIndex return -1. Otherwise the cell becomes 1.
    state = (allowDeselect && state != 0) ? 0 : 1;
    repaint();
}

int ContiguousRadioButton::getSelectedIndex() const
{
    // The index returned is the flat index of the first non-zero cell.
    for (int i = 0; i < (int) cellStates.size(); ++i)
        if (cellStates[(size_t) i] != 0)
            return i;
    return -1;
}

void ContiguousRadioButton::radioPress (int column, int row)
{
    // This replaces cellPressed for radio cells: selectCell is used instead of a toggle, then the
    // same callback chain runs.
    if (! cellEnabled[(size_t) indexOf (column, row)])
        return;

    selectCell (column, row);
    const int state = cellStates[(size_t) indexOf (column, row)];
    const juce::Component::SafePointer<ConitguousButton> alive (this);

    if (onPress)
        onPress (column, row);
    if (alive != nullptr && onStateChange)
        onStateChange (state, column, row);
    if (alive != nullptr && onClick)
        onClick (column, row);
    // The final repaint also covers any changes the callbacks made.
    if (alive != nullptr)
        repaint();
}

void ContiguousRadioButton::mouseDown (const juce::MouseEvent& e)
{
    const auto cell = getCellAt (e.getPosition());
    hoverColumn = cell.column;
    hoverRow = cell.row;
    pressed = true;
    // The release still goes through the inherited mouseUp and cellReleased.
    radioPress (cell.column, cell.row);
}

void ContiguousRadioButton::triggerClick (int column)
{
    if (! isValidCell (column, 0))
        return;

    hoverColumn = column;
    hoverRow = 0;
    hovered = true;
    repaint();

    const juce::Component::SafePointer<ConitguousButton> alive (this);
    // The same sequence as the inherited triggerClick, but the press selects the cell instead of
    // toggling it.
    radioPress (column, 0);

    if (alive == nullptr)
        return;

    cellReleased (column, 0);

    if (alive == nullptr)
        return;

    hovered = false;
    repaint();
}

//==============================================================================
ContiguousTextRadioButton::ContiguousTextRadioButton (int numColumns, std::vector<juce::String> cellLabels,
                                                      float corner)
    : ContiguousRadioButton (true, numColumns, 1, corner), labels (std::move (cellLabels))
{
    // The first cell starts lit; selectCell calls no callback.
    selectCell (0, 0);
}

void ContiguousTextRadioButton::paintCell (int state, bool enabled, bool, bool, int column, int row,
                                           juce::Graphics& g, juce::Path& cellOutline,
                                           juce::Rectangle<float> cellBounds)
{
    // A disabled cell draws nothing, not even its background or its label.
    if (! enabled)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // The saved state undoes this clip when the cell is finished, so the next cell is not clipped
    // by it.
    g.reduceClipRegion (cellOutline);

    auto& lookAndFeel = getLookAndFeel();
    // getTextButtonFont takes a button and a height, so the hidden button is sized to the cell to
    // let the font follow the cell's size.
    labelButton.setSize ((int) cellBounds.getWidth(), (int) cellBounds.getHeight());
    g.setFont (lookAndFeel.getTextButtonFont (labelButton, (int) cellBounds.getHeight()));

    g.setColour (lookAndFeel.findColour (state != 0 ? juce::TextButton::buttonOnColourId
                                                    : juce::TextButton::buttonColourId));
    g.fillPath (cellOutline);

    const auto index = (size_t) indexOf (column, row);
    g.setColour (juce::Colours::white);
    // Cells beyond the end of labels get no text.
    g.drawText (index < labels.size() ? labels[index] : juce::String(), cellBounds, juce::Justification::centred,
                true);
}

//==============================================================================
ContiguousSVGRadioButton::ContiguousSVGRadioButton (int numColumns, std::vector<SVGIconSpec> iconSpecs, float corner,
                                                    SVGRadioColours radioColours)
    : ContiguousRadioButton (true, numColumns, 1, corner), icons (std::move (iconSpecs)), colours (radioColours)
{
    for (const auto& icon : icons)
    {
        juce::Path path;
        // Missing data gives an empty path, but a drawable is still added, so drawables stays
        // index-aligned with icons.
        if (icon.pathData != nullptr && icon.pathDataSize > 0)
            path.loadPathFromData (icon.pathData, (size_t) icon.pathDataSize);

        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (path);
        drawable->setFill (colours.iconOff);
        drawables.push_back (std::move (drawable));
    }

    selectCell (0, 0);
}

void ContiguousSVGRadioButton::paintCell (int state, bool, bool, bool, int column, int row, juce::Graphics& g,
                                          juce::Path& cellOutline, juce::Rectangle<float> cellBounds)
{
    const auto index = (size_t) indexOf (column, row);
    // Only state 1 counts as on.
    const bool on = state == 1;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (cellOutline);

    g.fillAll (on ? colours.backgroundOn : colours.backgroundOff);

    if (index >= drawables.size())
        return;

    // Width and height are rounded up so the image covers a cell of fractional size.
    const juce::Rectangle<int> cell ((int) cellBounds.getX(), (int) cellBounds.getY(),
                                     (int) std::ceil (cellBounds.getWidth()), (int) std::ceil (cellBounds.getHeight()));
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& image = iconImage (index, on, cell, pixelScale);

    // At scale 1 the image is copied pixel for pixel. At other scales it holds physical pixels and
    // is drawn into the cell's logical rectangle.
    if (pixelScale == 1.0f)
        g.drawImageAt (image, cell.getX(), cell.getY());
    else
        g.drawImage (image, cell.toFloat());
}

const juce::Image& ContiguousSVGRadioButton::iconImage (size_t index, bool on, juce::Rectangle<int> cell, float pixelScale)
{
    // This keeps two slots per drawable, off at index * 2 and on at index * 2 + 1; once the size
    // is right, the resize changes nothing.
    iconImages.resize (drawables.size() * 2);
    auto& cached = iconImages[index * 2 + (on ? 1 : 0)];
    const auto colour = on ? colours.iconOn : colours.iconOff;
    // The size is in physical pixels: a 33 x 24 cell at scale 2 gives 66 x 48.
    const int width = juce::jmax (1, juce::roundToInt ((float) cell.getWidth() * pixelScale));
    const int height = juce::jmax (1, juce::roundToInt ((float) cell.getHeight() * pixelScale));

    // A change of colour, scale or size redraws the image.
    if (cached.image.isValid() && cached.colour == colour && cached.pixelScale == pixelScale
        && cached.image.getWidth() == width && cached.image.getHeight() == height)
        return cached.image;

    const auto& icon = index < icons.size() ? icons[index] : SVGIconSpec();
    cached.image = juce::Image (juce::Image::ARGB, width, height, true);
    cached.colour = colour;
    cached.pixelScale = pixelScale;

    juce::Graphics g (cached.image);
    // The offset is in logical units and is scaled to physical pixels together with the icon.
    g.addTransform (juce::AffineTransform::translation (icon.offsetX, icon.offsetY).scaled (pixelScale));

    auto& drawable = *drawables[index];
    // The scale is set on the shared drawable only for this draw and then reset; the fill is left
    // as the colour last drawn.
    drawable.setTransform (juce::AffineTransform::scale (icon.scale));
    drawable.setFill (colour);
    drawable.draw (g, 1.0f);
    drawable.setTransform ({});
    return cached.image;
}
