/*
 * Builds the pencil and eraser as closed polygon paths in a 24 x 24 box and turns them into cursor
 * images, with a light fill and a dark one-pixel stroke, or into the framework's serialised path
 * data. The serialised data is built on first use and kept in function-local statics; cursors are
 * built fresh on each call.
 */
#include "chords/generator/ToolIcons.h"

#include "editors/icons/EditorIcons.h"

namespace
{
    const juce::Colour iconFill { 0xffeeeeee };
    const juce::Colour iconOutline { 0xff202020 };

    juce::Path polygon (std::initializer_list<juce::Point<float>> points)
    {
        // Closing the sub-path makes both the fill and the stroke include the edge from the last
        // point back to the first.
        auto path = EditorIcons::polyline (points);
        path.closeSubPath();
        return path;
    }

    juce::MouseCursor makeCursor (const juce::Path& icon, int hotSpotX, int hotSpotY)
    {
        // The last argument clears the image to transparent, so only the icon's pixels show in the
        // cursor.
        juce::Image image (juce::Image::ARGB, ToolIcons::size, ToolIcons::size, true);
        juce::Graphics g (image);
        g.setColour (iconFill);
        g.fillPath (icon);
        g.setColour (iconOutline);
        g.strokePath (icon, juce::PathStrokeType (1.0f));
        return juce::MouseCursor (image, hotSpotX, hotSpotY);
    }

    juce::MemoryBlock streamOf (const juce::Path& path)
    {
        juce::MemoryOutputStream out;
        path.writePathToStream (out);
        return out.getMemoryBlock();
    }
}

namespace ToolIcons
{
    juce::Path pencil()
    {
        // Along the diagonal from the tip (0.5, 23.5): the sharpened cone, then the body.
        auto path = polygon ({ { 0.5f, 23.5f }, { 7.4f, 20.9f }, { 21.5f, 6.7f }, { 17.3f, 2.5f }, { 3.1f, 16.6f } });
        // The second polygon shares the edge (17.3, 2.5) to (21.5, 6.7) with the body and forms
        // the cap at its far end.
        path.addPath (polygon ({ { 17.3f, 2.5f }, { 21.5f, 6.7f }, { 23.5f, 4.7f }, { 19.3f, 0.5f } }));
        return path;
    }

    juce::Path eraser()
    {
        // A slanted block: the rubber below, the sleeve above.
        auto path = polygon ({ { 5.0f, 23.5f }, { 17.0f, 23.5f }, { 20.0f, 15.0f }, { 8.0f, 15.0f } });
        path.addPath (polygon ({ { 8.0f, 15.0f }, { 20.0f, 15.0f }, { 23.5f, 4.0f }, { 11.5f, 4.0f } }));
        return path;
    }

    const juce::MemoryBlock& pencilPathData()
    {
        // A function-local static: built once on first call, with initialisation that C++ makes
        // thread-safe, so the returned reference stays valid for the rest of the program.
        static const juce::MemoryBlock data = streamOf (pencil());
        return data;
    }

    const juce::MemoryBlock& eraserPathData()
    {
        static const juce::MemoryBlock data = streamOf (eraser());
        return data;
    }

    juce::MouseCursor pencilCursor()
    {
        return makeCursor (pencil(), 0, 23);
    }

    juce::MouseCursor eraserCursor()
    {
        return makeCursor (eraser(), 12, 23);
    }
}
