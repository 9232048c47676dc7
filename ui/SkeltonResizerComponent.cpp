/*
 * Provides a grip that switches the document's compact modifier controls. setCompact writes
 * shrinkModCtrl, notifies listeners with compactModifierControls and marks the view changed;
 * double clicks and drags call it. The grip draws the resizer bar only while hovered.
 */
#include "ui/SkeltonResizerComponent.h"

#include "core/TrevantDocument.h"

SkeltonResizerComponent::SkeltonResizerComponent (TrevantDocument* doc)
    : document (doc)
{
}

SkeltonResizerComponent::~SkeltonResizerComponent() = default;

void SkeltonResizerComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SkeltonResizerComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SkeltonResizerComponent::paint (juce::Graphics& g)
{
    // Passes hovered as mouse-over and the button state as dragging.
    if (hovered)
        getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), true, true, isMouseButtonDown());
}

void SkeltonResizerComponent::setCompact (bool compact)
{
    // setCompact does not check document; both callers return early on a null one.
    document->shrinkModCtrl = compact;
    document->notifyListeners (DocInfoFlag::compactModifierControls, false);
    document->markViewChanged();
}

void SkeltonResizerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (document != nullptr)
        setCompact (! document->shrinkModCtrl);
}

void SkeltonResizerComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (document == nullptr)
        return;

    // Measured from where the drag began, not from the last switch. Example: when compact,
    // dragging to +11 expands, and coming back to −11 compacts again.
    const int dx = juce::roundToInt (event.getDistanceFromDragStartX());

    // After a switch the other direction applies, so one drag can go back and forth.
    if (document->shrinkModCtrl && dx > switchDistance)
        setCompact (false);
    else if (! document->shrinkModCtrl && dx < -switchDistance)
        setCompact (true);
}
