/*
 * Hosts the chord panel in a window whose close button only hides it. Hiding tells the panel to
 * release its audition, and each resize works out again how much of the window must stay on
 * screen.
 */
#include "chords/ChordInputWindow.h"

#include "chords/input/ChordInputView.h"
#include "core/TrevantDocument.h"

ChordInputWindow::ChordInputWindow (TrevantDocument& document, juce::LookAndFeel* lookAndFeel, const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false)
{
    setLookAndFeel (lookAndFeel);
    // The window follows the panel's size, which changes with its chord editor.
    setContentOwned (new ChordInputView (document), true);

    // Made only after the content is set: updateOnscreenAmounts returns early while this is null,
    // so resizes before this point do nothing to it.
    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    setConstrainer (constrainer.get());
    updateOnscreenAmounts();
}

ChordInputWindow::~ChordInputWindow()
{
    // The constrainer is detached before it is freed, and the content goes before the
    // look-and-feel is cleared.
    setConstrainer (nullptr);
    constrainer.reset();
    clearContentComponent();
    setLookAndFeel (nullptr);
}

ChordInputView& ChordInputWindow::getChordInputView() const
{
    // The cast holds while the content is the ChordInputView the constructor installed.
    return *static_cast<ChordInputView*> (getContentComponent());
}

void ChordInputWindow::closeButtonPressed()
{
    setVisible (false);
}

void ChordInputWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    if (! isVisible())
        if (auto* view = dynamic_cast<ChordInputView*> (getContentComponent()))
            view->releaseAudition();
}

void ChordInputWindow::resized()
{
    juce::DocumentWindow::resized();
    updateOnscreenAmounts();
}

void ChordInputWindow::updateOnscreenAmounts()
{
    if (constrainer == nullptr)
        return;

    // With a native title bar, nothing below the top edge is kept on screen. Otherwise the title
    // bar's height is kept, at most the window's height less 4.
    const int bottom = isUsingNativeTitleBar() ? 0 : juce::jmin (getHeight() - 4, getTitleBarHeight());
    const int sides = getWidth() * 2 / 3;
    constrainer->setMinimumOnscreenAmounts (getHeight(), sides, bottom, sides);
}
