/*
 * Builds each editor icon as a juce::Path in the 24 x 24 box and serialises it into a MemoryBlock,
 * which its getter keeps in a function-local static. Line parts are first turned into closed
 * outlines by stroked(), so that they can be merged into one path alongside the solid triangles,
 * ellipses and rectangles. makeIconButton hands such a block's bytes to an SVGButton.
 */
#include "editors/icons/EditorIcons.h"

#include "core/Globals.h"

namespace
{
using EditorIcons::polyline;

constexpr float pi = juce::MathConstants<float>::pi;

// Writes the path in the framework's binary path format and returns what was written.
juce::MemoryBlock toPathData (const juce::Path& path)
{
    juce::MemoryOutputStream out;
    path.writePathToStream (out);
    return out.getMemoryBlock();
}

// Turns an open line into the closed outline of a stroke of the given thickness, with curved joins
// and, unless told otherwise, rounded ends.
juce::Path stroked (const juce::Path& line, float thickness,
                    juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::rounded)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends).createStrokedPath (outline, line);
    return outline;
}


juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    return path;
}

juce::Path makeBypass()
{
    juce::Path arc;
    // Angles run clockwise from twelve o'clock, so leaving 0.22 pi out on each side of the top
    // opens the gap where the vertical bar stands.
    arc.addCentredArc (12.0f, 13.0f, 8.0f, 8.0f, 0.0f, 0.22f * pi, 1.78f * pi, true);
    auto icon = stroked (arc, 2.5f);
    icon.addPath (stroked (polyline ({ { 12.0f, 3.0f }, { 12.0f, 12.0f } }), 2.5f));
    return icon;
}

juce::Path makeBypassAll()
{
    // The base line at y 17 runs through the dot, which is centred on (12, 17).
    auto icon = stroked (polyline ({ { 1.0f, 17.0f }, { 23.0f, 17.0f } }), 2.0f);
    icon.addEllipse (8.5f, 13.5f, 7.0f, 7.0f);

    juce::Path jump;
    // From nine o'clock over the top to a little past three o'clock, ending above the dot's right
    // side.
    jump.addCentredArc (12.0f, 13.0f, 8.0f, 7.0f, 0.0f, -0.5f * pi, 0.4f * pi, true);
    icon.addPath (stroked (jump, 1.8f));
    // The arrow head at the jump's end, pointing down and right.
    icon.addPath (triangle ({ 21.5f, 10.5f }, { 16.0f, 13.0f }, { 21.0f, 17.0f }));
    return icon;
}

juce::Path makeInformation()
{
    juce::Path icon;
    icon.addEllipse (1.0f, 1.0f, 22.0f, 22.0f);
    icon.addEllipse (10.25f, 5.0f, 3.5f, 3.5f);
    icon.addRoundedRectangle (10.5f, 10.0f, 3.0f, 9.0f, 1.0f);
    // Even-odd filling turns the dot and the bar into holes in the disc rather than drawing them
    // over it.
    icon.setUsingNonZeroWinding (false);
    return icon;
}

juce::Path makeImport()
{
    // Three sides of a tray, open at the top.
    auto icon = stroked (polyline ({ { 2.0f, 14.0f }, { 2.0f, 22.0f }, { 22.0f, 22.0f }, { 22.0f, 14.0f } }), 2.5f);
    icon.addPath (stroked (polyline ({ { 12.0f, 1.0f }, { 12.0f, 12.0f } }), 2.5f));
    // The arrow's head points down, its tip at y 17 inside the tray.
    icon.addPath (triangle ({ 6.0f, 10.0f }, { 18.0f, 10.0f }, { 12.0f, 17.0f }));
    return icon;
}

juce::Path makeSeparateByPitch()
{
    juce::Path icon;

    for (int i = 0; i < 3; ++i)
    {
        // Squares 5 px wide on a 7.5 px step start at x 2, 9.5 and 17, so the last one ends at 22.
        icon.addRectangle (2.0f + 7.5f * (float) i, 2.0f, 5.0f, 5.0f);
        icon.addRectangle (2.0f + 7.5f * (float) i, 17.0f, 5.0f, 5.0f);
    }

    icon.addRectangle (0.0f, 11.25f, 24.0f, 1.5f);
    return icon;
}

juce::Path makeChord()
{
    juce::Path letterC;
    // From 0.75 pi (lower right) clockwise through the bottom, the left and the top to 2.25 pi
    // (upper right), leaving the right side open for the "C".
    letterC.addCentredArc (8.5f, 12.0f, 7.0f, 9.0f, 0.0f, 0.75f * pi, 2.25f * pi, true);
    auto icon = stroked (letterC, 2.5f, juce::PathStrokeType::butt);
    // The "7": a bar across, then a stroke down to the left.
    icon.addPath (stroked (polyline ({ { 15.5f, 12.0f }, { 22.5f, 12.0f }, { 17.5f, 22.0f } }), 2.0f,
                           juce::PathStrokeType::butt));
    return icon;
}

juce::Path makeAutoScroll()
{
    auto icon = stroked (polyline ({ { 1.0f, 14.0f }, { 11.0f, 14.0f } }), 2.5f);
    // The arrow's head, its tip at (16, 14) where the shaft points.
    icon.addPath (triangle ({ 10.0f, 9.0f }, { 16.0f, 14.0f }, { 10.0f, 19.0f }));
    // The play-cursor mark: a downward triangle sitting on the vertical bar at x 19 to 21.
    icon.addPath (triangle ({ 16.0f, 2.0f }, { 24.0f, 2.0f }, { 20.0f, 8.0f }));
    icon.addRectangle (19.0f, 7.0f, 2.0f, 16.0f);
    return icon;
}

juce::Path makeSelectTool()
{
    juce::Path icon;
    // The pointer's tip is at (5, 1), with the notch at (9.5, 15) and the tail between (13, 23)
    // and (16, 21.5).
    icon.startNewSubPath (5.0f, 1.0f);
    icon.lineTo (5.0f, 19.0f);
    icon.lineTo (9.5f, 15.0f);
    icon.lineTo (13.0f, 23.0f);
    icon.lineTo (16.0f, 21.5f);
    icon.lineTo (12.5f, 14.0f);
    icon.lineTo (18.5f, 14.0f);
    icon.closeSubPath();
    return icon;
}

juce::Path makeEditTool()
{
    // Drawn upright round the origin, then turned so that the point is at the bottom left.
    juce::Path pencil;
    pencil.addRectangle (-2.5f, -11.0f, 5.0f, 3.0f);           // the rubber end
    pencil.addRectangle (-2.5f, -7.0f, 5.0f, 12.0f);           // the body
    pencil.addTriangle (-2.5f, 6.0f, 2.5f, 6.0f, 0.0f, 11.0f); // the point
    // The quarter-pi turn is clockwise on screen, which has y pointing down; the point's tip (0,
    // 11) goes to about (-7.8, 7.8), then to (4.2, 19.8) after the shift.
    pencil.applyTransform (juce::AffineTransform::rotation (0.25f * pi).translated (12.0f, 12.0f));
    return pencil;
}

juce::Path makeEraseTool()
{
    juce::Path eraser;
    eraser.addRoundedRectangle (-8.0f, -4.0f, 16.0f, 8.0f, 1.5f);
    // The block is tilted 0.2 pi anticlockwise around its own centre and then moved to (12, 10);
    // the base line is added after the transform, so it stays level.
    eraser.applyTransform (juce::AffineTransform::rotation (-0.2f * pi).translated (12.0f, 10.0f));
    eraser.addRectangle (2.0f, 21.0f, 20.0f, 1.5f);
    return eraser;
}

juce::Path makeLoop()
{
    juce::Path upper;
    upper.startNewSubPath (3.0f, 13.0f);
    upper.lineTo (3.0f, 10.0f);
    upper.quadraticTo (3.0f, 6.0f, 7.0f, 6.0f);
    upper.lineTo (17.0f, 6.0f);

    juce::Path lower;
    lower.startNewSubPath (21.0f, 11.0f);
    lower.lineTo (21.0f, 14.0f);
    lower.quadraticTo (21.0f, 18.0f, 17.0f, 18.0f);
    lower.lineTo (7.0f, 18.0f);

    auto icon = stroked (upper, 2.2f, juce::PathStrokeType::butt);
    icon.addPath (stroked (lower, 2.2f, juce::PathStrokeType::butt));
    // Each head is at the open end of its line: the upper line points right, with its tip at (22,
    // 6) on the line's height, and the lower points left, with its tip at (2, 18).
    icon.addPath (triangle ({ 16.0f, 1.5f }, { 22.0f, 6.0f }, { 16.0f, 10.5f }));
    icon.addPath (triangle ({ 8.0f, 13.5f }, { 2.0f, 18.0f }, { 8.0f, 22.5f }));
    return icon;
}

}

// Each made once, on first use.
const juce::MemoryBlock& EditorIcons::bypass()          { static const auto data = toPathData (makeBypass()); return data; }
// Static locals are initialised once even when called from several threads, and the returned
// reference stays valid for the rest of the program.
const juce::MemoryBlock& EditorIcons::bypassAll()       { static const auto data = toPathData (makeBypassAll()); return data; }
const juce::MemoryBlock& EditorIcons::information()     { static const auto data = toPathData (makeInformation()); return data; }
const juce::MemoryBlock& EditorIcons::import()          { static const auto data = toPathData (makeImport()); return data; }
const juce::MemoryBlock& EditorIcons::separateByPitch() { static const auto data = toPathData (makeSeparateByPitch()); return data; }
const juce::MemoryBlock& EditorIcons::chord()           { static const auto data = toPathData (makeChord()); return data; }
const juce::MemoryBlock& EditorIcons::autoScroll()      { static const auto data = toPathData (makeAutoScroll()); return data; }
const juce::MemoryBlock& EditorIcons::selectTool()      { static const auto data = toPathData (makeSelectTool()); return data; }
const juce::MemoryBlock& EditorIcons::editTool()        { static const auto data = toPathData (makeEditTool()); return data; }
const juce::MemoryBlock& EditorIcons::eraseTool()       { static const auto data = toPathData (makeEraseTool()); return data; }
const juce::MemoryBlock& EditorIcons::loop()            { static const auto data = toPathData (makeLoop()); return data; }

SVGButton makeIconButton (const juce::String& name, const juce::MemoryBlock& icon, juce::Colour iconColour)
{
    return SVGButton (name, icon.getData(), (int) icon.getSize(), transparentColour, transparentColour, iconColour);
}

juce::Path EditorIcons::polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    // The first point starts the subpath and every later one adds a segment; an empty list gives
    // an empty path.
    bool first = true;

    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }

    return path;
}
