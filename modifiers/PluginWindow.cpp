#include "modifiers/PluginWindow.h"

#include "modifiers/editors/window/PinIcon.h"

PluginWindow::PluginWindow (juce::Component* editor, juce::OwnedArray<juce::Component>& windowList,
                            const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      pinButton ("Pin", getPinIconPathData().getData(), (int) getPinIconPathData().getSize(),
                 juce::Colour (0x00000000), juce::Colour (0x00000000), juce::Colour (0xffffffff)),
      windowLookAndFeel (std::make_unique<PluginWindowLaF>())
{
    pinButton.setClickingTogglesState (true);
    pinButton.setWantsKeyboardFocus (true);
    // The window stays while the keys are inside it: a click on the pin brings them in.
    pinButton.setMouseClickGrabsKeyboardFocus (true);
    pinButton.setTooltip ("Pin");
    juce::Component::addAndMakeVisible (pinButton);   // in the title bar, not the content

    setLookAndFeel (windowLookAndFeel.get());

    if (editor != nullptr)
        setContentOwned (editor, true);

    // Inside, a click on a control that takes no keys gives them to the first part of the
    // editor around it that does, as the framework does: the keys stay in the window.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    windowList.add (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (&pressWatch);
}

PluginWindow::~PluginWindow()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (&pressWatch);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    setLookAndFeel (nullptr);
    clearContentComponent();
}

void PluginWindow::showAt (juce::Component& parent, juce::Point<int> position)
{
    if (getParentComponent() != &parent)
        parent.addAndMakeVisible (this);

    const int y = juce::jmax (0, juce::jmin (position.y, parent.getHeight() - getHeight()));
    setTopLeftPosition (position.x, y);
    setVisible (true);
    setAlwaysOnTop (true);
    toFront (true);
}

void PluginWindow::closeButtonPressed()
{
    setVisible (false);
    pinButton.setToggleState (false, juce::dontSendNotification);
}

void PluginWindow::resized()
{
    juce::DocumentWindow::resized();

    // A square just left of the close button.
    const auto bar = getTitleBarArea();
    const int s = bar.getWidth() - juce::jmin (bar.getWidth(), bar.getHeight());
    const int q = juce::jmin (s, bar.getHeight());
    const auto atLeastOne = [] (int v) { return v < 1 ? 0 : v; };

    pinButton.setBounds (bar.getX() + s - q + 2, bar.getY() + 2, atLeastOne (q - 4), atLeastOne (bar.getHeight() - 4));
}

void PluginWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    juce::DocumentWindow::focusOfChildComponentChanged (cause);
    hideUnlessFocusedInside (juce::Component::getCurrentlyFocusedComponent());
}

// The focus may leave through nobody and only then land outside (a click into the piano roll
// after another program had the keyboard): the window is not told of that second move itself.
void PluginWindow::globalFocusChanged (juce::Component* focused)
{
    hideUnlessFocusedInside (focused);
}

void PluginWindow::hideUnlessFocusedInside (juce::Component* focused)
{
    // Nobody holds the keyboard on the way through many edits inside: a combo box or menu's
    // window is open, a typed value's editor closes, an undo disables the focused control, or
    // another program's window has it for a while. Only a component outside takes the window away.
    if (focused == nullptr || isPinned() || ! isVisible())
        return;

    if (focused != this && ! isParentOf (focused))
        setVisible (false);
}

// A press on a part of the parent that takes no keys on a click (a tool bar's button or list)
// leaves the focus where it was, inside perhaps: the press itself takes the window away. Presses
// in other windows (a list opened from inside, a dialog) leave it.
void PluginWindow::hideUnlessPressedInside (juce::Component* pressed)
{
    auto* parent = getParentComponent();

    if (pressed == nullptr || parent == nullptr || isPinned() || ! isVisible())
        return;

    if (pressed != this && ! isParentOf (pressed) && (pressed == parent || parent->isParentOf (pressed)))
        setVisible (false);
}

void PluginWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    if (onActiveStateChanged)
        onActiveStateChanged (isActiveWindow());
}
