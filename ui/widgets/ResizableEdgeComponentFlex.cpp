/*
 * Changes a target component's height as this bar is dragged vertically, keeping the target's top
 * edge in place. mouseDown records the target's bounds and starts a resize on the constrainer.
 * Each drag step rebuilds the bounds from that record, and mouseUp ends the resize.
 */
#include "ui/widgets/ResizableEdgeComponentFlex.h"

ResizableEdgeComponentFlex::ResizableEdgeComponentFlex (juce::Component* targetComponent,
                                                        juce::ComponentBoundsConstrainer* boundsConstrainer)
    : target (targetComponent), constrainer (boundsConstrainer)
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void ResizableEdgeComponentFlex::mouseDown (const juce::MouseEvent&)
{
    if (target == nullptr)
        return;

    boundsAtDragStart = target->getBounds();

    if (constrainer != nullptr)
        constrainer->resizeStart();
}

void ResizableEdgeComponentFlex::mouseDrag (const juce::MouseEvent& e)
{
    if (target == nullptr)
        return;

    // The height comes from the bounds at mouseDown plus the total drag distance, so each step
    // replaces the last; a 50-pixel target dragged up 80 pixels gets height 0, not -30.
    const auto newBounds = boundsAtDragStart.withHeight (
        juce::jmax (0, boundsAtDragStart.getHeight() + e.getDistanceFromDragStartY()));

    // The flags tell the constrainer that only the bottom edge is stretching, so its limits move
    // that edge and keep the top.
    if (constrainer != nullptr)
        constrainer->setBoundsForComponent (target, newBounds, false, false, true, false);
    else if (auto* positioner = target->getPositioner())
        positioner->applyNewBounds (newBounds);
    else
        target->setBounds (newBounds);

    if (onEdgeDragged)
        onEdgeDragged();
}

void ResizableEdgeComponentFlex::mouseUp (const juce::MouseEvent&)
{
    if (constrainer != nullptr)
        constrainer->resizeEnd();
}

void ResizableEdgeComponentFlex::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void ResizableEdgeComponentFlex::paint (juce::Graphics& g)
{
    // Drawn as a horizontal bar that is lit while hovered or pressed; setRepaintsOnMouseActivity
    // makes those changes repaint.
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), false, isMouseOver(),
                                                      isMouseButtonDown());
}
