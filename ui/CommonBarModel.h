#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the common tool bar reads and sets: the engine switch and the zoom.
class CommonBarModel
{
public:
    virtual ~CommonBarModel() = default;
    virtual bool isBypassed() = 0;
    virtual void setBypassed (bool bypassed) = 0;
    virtual int getZoomPercent() { return 100; }
    virtual void setZoomPercent (int) {}
};

// The thin strip at the top of the main component.
class CommonBar : public juce::Component
{
public:
    // The bar's clicks.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void configClicked (juce::Component* source) = 0;
        virtual void undoClicked (juce::Component* source) = 0;
        virtual void redoClicked (juce::Component* source) = 0;
        virtual void spotHelpToggled (bool) {}
    };
};
