#include "editors/pianoroll/ToolCursors.h"

#include "core/Globals.h"

std::unique_ptr<juce::MouseCursor> editToolCursor;
std::unique_ptr<juce::MouseCursor> eraseToolCursor;

namespace ToolCursors
{
namespace
{
constexpr int size = 24;

// Draws along the diagonal from (x, y) = (0, 23) to (23, 0) in coordinates turned by 45
// degrees: u runs along the pencil from its tip, v across it.
juce::AffineTransform pencilAxis()
{
    return juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f).translated (0.5f, 23.5f);
}
}

juce::Image makePencilImage()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto axis = pencilAxis();

    // Tip, wooden cone, body, ferrule and eraser end, along u from 0 to about 32.
    juce::Path tip;
    tip.addTriangle (0.0f, 0.0f, 4.0f, -1.5f, 4.0f, 1.5f);
    juce::Path cone;
    cone.addTriangle (0.0f, 0.0f, 9.0f, -3.5f, 9.0f, 3.5f);
    juce::Path body;
    body.addRectangle (9.0f, -3.5f, 14.0f, 7.0f);
    juce::Path ferrule;
    ferrule.addRectangle (23.0f, -3.5f, 3.0f, 7.0f);
    juce::Path end;
    end.addRoundedRectangle (26.0f, -3.5f, 5.0f, 7.0f, 1.5f);

    const auto fill = [&g, &axis] (const juce::Path& path, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (path, axis);
        g.setColour (juce::Colours::black);
        g.strokePath (path, juce::PathStrokeType (1.0f), axis);
    };

    fill (cone, juce::Colour (0xffe8c48c));
    fill (body, juce::Colour (0xfff2b531));
    fill (ferrule, juce::Colour (0xffb0b0b0));
    fill (end, juce::Colour (0xffe87a8c));
    g.setColour (juce::Colours::black);
    g.fillPath (tip, axis);
    return image;
}

juce::Image makeEraserImage()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // A block standing on its base, centred on x 12, the base on the bottom row: a pink rubber
    // part below a blue sleeve.
    const juce::Rectangle<float> rubber (5.5f, 15.5f, 13.0f, 8.0f);
    const juce::Rectangle<float> sleeve (5.5f, 3.5f, 13.0f, 12.0f);

    g.setColour (juce::Colour (0xffef9aa8));
    g.fillRect (rubber);
    g.setColour (juce::Colour (0xff4a78c8));
    g.fillRect (sleeve);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillRect (7.5f, 5.5f, 2.0f, 8.0f);
    g.setColour (juce::Colours::black);
    g.drawRect (sleeve.getUnion (rubber), 1.0f);
    g.drawLine (5.5f, 15.5f, 18.5f, 15.5f, 1.0f);
    return image;
}

juce::Image makeCopyImage()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    juce::Path arrow;
    arrow.startNewSubPath (1.0f, 1.0f);
    arrow.lineTo (1.0f, 15.0f);
    arrow.lineTo (4.5f, 11.5f);
    arrow.lineTo (7.0f, 17.0f);
    arrow.lineTo (9.5f, 16.0f);
    arrow.lineTo (7.0f, 10.5f);
    arrow.lineTo (11.5f, 10.5f);
    arrow.closeSubPath();

    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
    g.setColour (juce::Colours::black);
    g.strokePath (arrow, juce::PathStrokeType (1.0f));

    // The plus in a small box at the bottom right.
    g.setColour (juce::Colours::white);
    g.fillRect (13.5f, 13.5f, 9.0f, 9.0f);
    g.setColour (juce::Colours::black);
    g.drawRect (juce::Rectangle<float> (13.5f, 13.5f, 9.0f, 9.0f), 1.0f);
    g.fillRect (15.5f, 17.5f, 5.0f, 1.0f);
    g.fillRect (17.5f, 15.5f, 1.0f, 5.0f);
    return image;
}

juce::MouseCursor makeCopyCursor()
{
    return juce::MouseCursor (makeCopyImage(), 1, 1);
}

namespace
{
// A cursor is a resource of the X display it was made on, and that display closes when JUCE's
// GUI shuts down (a plug-in host unloading its last instance, a program starting JUCE again).
// The cursors go just before: JUCE deletes these objects in the reverse order of their making,
// and this one is made after the cursors, so after the windowing system they were made on.
class ToolCursorRelease : public juce::DeletedAtShutdown
{
public:
    ~ToolCursorRelease() override
    {
        editToolCursor.reset();
        eraseToolCursor.reset();
        current = nullptr;
    }

    static void ensureScheduled()
    {
        if (current == nullptr)
            current = new ToolCursorRelease();
    }

private:
    ToolCursorRelease() = default;

    static inline ToolCursorRelease* current = nullptr;
};
}

void ensureCreated()
{
    if (editToolCursor == nullptr)
        editToolCursor = std::make_unique<juce::MouseCursor> (makePencilImage(), 0, 23);

    if (eraseToolCursor == nullptr)
        eraseToolCursor = std::make_unique<juce::MouseCursor> (makeEraserImage(), 12, 23);

    ToolCursorRelease::ensureScheduled();
}

juce::MouseCursor forTool (int tool, const juce::Component& view)
{
    if (tool == 1 || tool == 2)
    {
        ensureCreated();
        return tool == 1 ? *editToolCursor : *eraseToolCursor;
    }

    if (auto* parent = view.getParentComponent())
        return parent->getMouseCursor();

    return juce::MouseCursor::NormalCursor;
}
}
