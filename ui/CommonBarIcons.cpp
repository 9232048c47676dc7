/*
 * Draws each bar icon as a path in a 24-unit box and serialises it into the framework's path data.
 * Strokes are turned into filled outlines, so each icon is drawn by filling alone. Each public
 * accessor builds its data once, on first call, into a function-local static. The reference it
 * returns stays valid for the program's lifetime.
 */
#include "ui/CommonBarIcons.h"

#include <cmath>

namespace
{
// The box's side, in path units; its middle is (12, 12).
constexpr float box = 24.0f;
// Half a turn in radians, used for all angles below.
constexpr float halfTurn = juce::MathConstants<float>::pi;

juce::MemoryBlock pathData (const juce::Path& path)
{
    juce::MemoryOutputStream out;
    path.writePathToStream (out);
    return out.getMemoryBlock();
}

// Curved joints and rounded ends, at the given width in box units.
juce::Path roundStroke (const juce::Path& line, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    return outline;
}

// A wheel with eight teeth and a hole; even-odd filling cuts the hole.
juce::Path makeGear()
{
    juce::Path gear;
    const juce::Point<float> centre (box / 2.0f, box / 2.0f);
    constexpr float bodyRadius = 7.0f, toothLength = 3.5f, toothWidth = 3.6f, holeRadius = 3.0f;

    // The body spans 5 to 19 on each axis around the middle.
    gear.addEllipse (centre.x - bodyRadius, centre.y - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

    // Each tooth is turned by a quarter of a half turn, so tooth i = 2 points at 90 degrees.
    for (int i = 0; i < 8; ++i)
    {
        // Each tooth is drawn pointing up from the origin. Its sides meet the body at sqrt(49 −
        // 3.24) ≈ 6.76 from the centre, and its tip lies 10.5 out.
        juce::Path tooth;
        // Closed along the body's edge, so tooth and body do not overlap (even-odd filling).
        const float inner = std::sqrt (bodyRadius * bodyRadius - toothWidth * toothWidth / 4.0f);
        tooth.startNewSubPath (-toothWidth / 2.0f, -inner);
        // The tip is narrowed by 0.5 on each side: 2.6 wide, against 3.6 at the base.
        tooth.lineTo (-toothWidth / 2.0f + 0.5f, -bodyRadius - toothLength);
        tooth.lineTo (toothWidth / 2.0f - 0.5f, -bodyRadius - toothLength);
        tooth.lineTo (toothWidth / 2.0f, -inner);
        // asin(1.8 / 7) ≈ 0.26 rad. The arc runs from the base's right corner back to its left
        // along the body's circle, since angle 0 points up.
        tooth.addArc (-bodyRadius, -bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius,
                      std::asin (toothWidth / 2.0f / bodyRadius), -std::asin (toothWidth / 2.0f / bodyRadius));
        tooth.closeSubPath();
        // Each tooth is rotated about the origin first, then moved to the centre.
        gear.addPath (tooth, juce::AffineTransform::rotation ((float) i * halfTurn / 4.0f).translated (centre));
    }

    // The hole lies inside the body, so it is covered twice, which even-odd filling leaves empty.
    gear.addEllipse (centre.x - holeRadius, centre.y - holeRadius, 2.0f * holeRadius, 2.0f * holeRadius);
    // false selects even-odd filling.
    gear.setUsingNonZeroWinding (false);
    return gear;
}

// An arc turning back to the left with its arrow head pointing left.
juce::Path makeUndoArrow()
{
    juce::Path arc;
    // The line runs right from (7, 9), bulges out to x = 20 halfway down the curve, and comes back
    // left to (9, 20).
    arc.startNewSubPath (7.0f, 9.0f);
    arc.lineTo (14.0f, 9.0f);
    arc.cubicTo (22.0f, 9.0f, 22.0f, 20.0f, 14.0f, 20.0f);
    arc.lineTo (9.0f, 20.0f);

    auto arrow = roundStroke (arc, 2.2f);
    juce::Path head;
    // The tip sits at (2.5, 9) at the line's height. The base at x = 8.5 overlaps the line's start
    // at x = 7, so the two join.
    head.addTriangle (2.5f, 9.0f, 8.5f, 4.0f, 8.5f, 14.0f);
    arrow.addPath (head);
    return arrow;
}

juce::Path makeRedoArrow()
{
    auto arrow = makeUndoArrow();
    // Mirrored about the box's vertical midline: x becomes 24 − x, so the tip moves from 2.5 to
    // 21.5.
    arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (box, 0.0f));
    return arrow;
}

// The power symbol: a ring open at the top and a bar through the opening.
juce::Path makePowerSymbol()
{
    constexpr float radius = 7.5f;
    // The centre is one unit below the middle, at (12, 13).
    const juce::Point<float> centre (box / 2.0f, box / 2.0f + 1.0f);

    juce::Path ring;
    // Angle 0 points up. Starting at a fifth of a half turn (36 degrees) and stopping as far short
    // of a full turn leaves a 72-degree gap at the top.
    ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, halfTurn / 5.0f, 2.0f * halfTurn - halfTurn / 5.0f, true);

    juce::Path bar;
    // The bar runs from y = 3 down to 11.5, through the ring's gap.
    bar.startNewSubPath (centre.x, centre.y - radius - 2.5f);
    bar.lineTo (centre.x, centre.y - 1.5f);

    auto symbol = roundStroke (ring, 2.2f);
    symbol.addPath (roundStroke (bar, 2.2f));
    return symbol;
}

// A question mark in a ring.
juce::Path makeQuestionMark()
{
    const juce::Point<float> centre (box / 2.0f, box / 2.0f);

    juce::Path ring;
    // A full ring of radius 10, spanning 2 to 22 in the box.
    ring.addCentredArc (centre.x, centre.y, 10.0f, 10.0f, 0.0f, 0.0f, 2.0f * halfTurn, true);

    juce::Path hook;
    // The hook is centred at (12, 9). It runs clockwise from 9 o'clock over the top to the lower
    // right, then straight down to (12, 14.5).
    hook.addCentredArc (centre.x, centre.y - 3.0f, 3.5f, 3.5f, 0.0f, -halfTurn / 2.0f, halfTurn * 0.75f, true);
    hook.lineTo (centre.x, centre.y + 2.5f);

    auto mark = roundStroke (ring, 1.8f);
    mark.addPath (roundStroke (hook, 2.2f));
    // The dot is 2.8 across and centred at (12, 18).
    mark.addEllipse (centre.x - 1.4f, centre.y + 4.6f, 2.8f, 2.8f);
    return mark;
}
}

namespace CommonBarIcons
{
const juce::MemoryBlock& configuration()
{
    // The path is built and serialised only on the first call.
    static const auto data = pathData (makeGear());
    return data;
}

const juce::MemoryBlock& undo()
{
    static const auto data = pathData (makeUndoArrow());
    return data;
}

const juce::MemoryBlock& redo()
{
    static const auto data = pathData (makeRedoArrow());
    return data;
}

const juce::MemoryBlock& engineSwitch()
{
    static const auto data = pathData (makePowerSymbol());
    return data;
}

const juce::MemoryBlock& spotHelp()
{
    static const auto data = pathData (makeQuestionMark());
    return data;
}
}
