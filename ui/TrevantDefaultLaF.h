#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look-and-feel: the framework's dark scheme with the program's greys, text
// buttons with almost square corners and one fixed grey when toggled on, and image buttons whose
// background reacts to hover and press. Every other look-and-feel of the program derives from it.
class TrevantDefaultLaF : public juce::LookAndFeel_V4
{
public:
    // A toggled-on text button is always drawn in this grey, whatever colour its owner set.
    static constexpr juce::uint32 toggledOnButtonColour = 0xff808080;

    TrevantDefaultLaF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Background and label of image buttons; the framework's image button places the image.
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Questions and messages (AlertWindow::showAsync) belong to the window of the component they
    // are asked over (core/platform/DialogOwner.h).
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    // A row of a file chooser's list, laid out as the framework's: name, then size and date in a
    // smaller font, as readable as the name; a selected row in the program's selection colour.
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrevantDefaultLaF)
};
