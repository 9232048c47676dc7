#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text button that clicks when the mouse button goes down (toggling and radio grouping happen
// then) and reports the press and the release separately, e.g. to sound a chord while held.
class TextButtonWithMouseState : public juce::TextButton
{
public:
    TextButtonWithMouseState (const juce::String& name, const juce::String& tooltip);

    // After the press's click and onClick.
    std::function<void()> onMouseDown;
    // After the framework's release, wherever the mouse is released.
    std::function<void()> onMouseUp;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};

// A text button that shows a small line drawing instead of its text, on the look-and-feel's
// button background, in the button's text colour (half transparent while disabled).
class IconTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

protected:
    // Draws the icon in the colour already set on g.
    virtual void paintIcon (juce::Graphics& g) = 0;
};

// A text button whose face is a small downward triangle.
class DownTriButton : public IconTextButton
{
public:
    explicit DownTriButton (const juce::String& name);

protected:
    void paintIcon (juce::Graphics&) override;
};

// A text button with a narrow drop-down arrow button on its right. The owner sets onClick of
// both (the arrow's opens its menu).
class TextButtonWithMenu : public juce::Component
{
public:
    static constexpr int arrowWidth = 14;

    TextButtonWithMenu (const juce::String& name, const juce::String& tooltip);

    juce::TextButton mainButton;
    DownTriButton menuButton { "DuplicateButton" };

    void resized() override;
};
