/*
 * Forwards mouse-down and mouse-up to optional callbacks; mouse-up then also runs the label's own
 * handling, which can open its editor.
 */
#include "ui/widgets/LabelWithFlexEvent.h"

LabelWithFlexEvent::LabelWithFlexEvent (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
}

void LabelWithFlexEvent::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void LabelWithFlexEvent::mouseUp (const juce::MouseEvent& e)
{
    // The callback may delete this label, so the base handling runs only if it survived.
    const juce::Component::SafePointer<LabelWithFlexEvent> alive (this);

    if (onMouseUp)
        onMouseUp (e);

    if (alive != nullptr)
        juce::Label::mouseUp (e);
}
