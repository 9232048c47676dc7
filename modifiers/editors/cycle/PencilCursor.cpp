#include "modifiers/editors/cycle/PencilCursor.h"

namespace
{
juce::Image drawPencil()
{
    using namespace juce;

    Image image (Image::ARGB, 24, 24, true);
    Graphics g (image);

    // Along the pencil's axis: from the tip (0, 23) up and to the right.
    const Point<float> tip (0.5f, 23.5f), woodEnd (5.0f, 19.0f), bodyEnd (19.0f, 5.0f), top (22.5f, 1.5f);

    auto stroke = [&g] (Point<float> from, Point<float> to, float width, Colour colour)
    {
        Path p;
        p.startNewSubPath (from);
        p.lineTo (to);
        g.setColour (colour);
        g.strokePath (p, PathStrokeType (width, PathStrokeType::mitered, PathStrokeType::butt));
    };

    // Dark outline under everything, so the cursor shows on light and dark backgrounds.
    stroke (woodEnd, top, 7.0f, Colour (0xff202020));

    Path cone;
    cone.startNewSubPath (tip);
    cone.lineTo (woodEnd.translated (-2.8f, -2.8f));
    cone.lineTo (woodEnd.translated (2.8f, 2.8f));
    cone.closeSubPath();
    g.setColour (Colour (0xff202020));
    g.fillPath (cone);

    Path wood;
    wood.startNewSubPath (tip.translated (1.2f, -1.2f));
    wood.lineTo (woodEnd.translated (-1.9f, -1.9f));
    wood.lineTo (woodEnd.translated (1.9f, 1.9f));
    wood.closeSubPath();
    g.setColour (Colour (0xffe8c9a0));
    g.fillPath (wood);

    stroke (woodEnd, bodyEnd, 4.5f, Colour (0xfff2c230));   // painted body
    stroke (bodyEnd, top, 4.5f, Colour (0xffe88a9a));       // eraser
    stroke (bodyEnd.translated (-0.6f, 0.6f), bodyEnd.translated (0.6f, -0.6f), 5.0f, Colour (0xffb0b0b0));

    // Graphite on the very tip.
    g.setColour (Colour (0xff000000));
    g.fillRect (0, 21, 3, 3);

    return image;
}
}

juce::Image getPencilCursorImage()
{
    // Drawn for each cursor (a few paths on 24 x 24 pixels), not kept in JUCE's image cache: the
    // cache's timer would still run when a plug-in's framework is shut down off its message thread.
    return drawPencil();
}

juce::MouseCursor createPencilCursor()
{
    return juce::MouseCursor (juce::ScaledImage (getPencilCursorImage()), juce::Point<int> (0, 23));
}
