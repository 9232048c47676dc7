#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The eight weights of the step division (index 0 a rest, 1..7 sub-notes) as bars: drag a bar
// up or down (the full height is the full range), double-click it to zero.
class RadiationComp : public juce::Component
{
public:
    static constexpr int numBars = 8;

    explicit RadiationComp (std::array<double, numBars>& weights);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    // The bar under x; -1 when the view is too small to hold bars.
    int barAt (int x) const noexcept;

    std::array<double, numBars>& weights;
    int draggedIndex = -1;
    double dragStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadiationComp)
};
