#pragma once

#include "ui/TrevantDefaultLaF.h"

// The look of a modifier window: square title-bar buttons, and a title that leaves one title-bar
// height free on its right for the "Pin" toggle and ends in an ellipsis when it does not fit.
class PluginWindowLaF : public TrevantDefaultLaF
{
public:
    PluginWindowLaF() = default;

    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowLaF)
};
