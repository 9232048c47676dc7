#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class TrevantDocument;
class PianoRoll;

// The beat ruler above the track rows: the beats and steps of the selected tracks, aligned
// with the piano rolls; a click moves the play position to the nearest beat or step.
class CommonRulerView : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 100;

    explicit CommonRulerView (TrevantDocument& document);
    ~CommonRulerView() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void timerCallback() override;

    // The distinct steps per beat of the selected tracks of the current pattern, ascending;
    // {4} when none is selected.
    std::vector<int> getSubdivisions() const;

    // The beat a click at x moves the play position to: the nearest step of the subdivision
    // that fits best (ties to the smaller one).
    double snapToGrid (float x) const;

    // How far right of the ruler's left edge the rolls start (the track rows' 1 px inset):
    // ruler and rolls place beats alike, measured from their own left edges.
    int getRollOffset() const;

    // A beat number and where it is written: a box as wide as its digits, centred on its beat.
    struct BeatLabel
    {
        int beat = 0;
        juce::String text;
        juce::Rectangle<int> box;
    };

    // The beat numbers whose boxes meet the span [left, right) of the ruler, written in the
    // font. Where beats lie closer than the widest number needs, only every 2nd, 4th, ... beat
    // is numbered, so that numbers never overlap and never need cutting.
    std::vector<BeatLabel> getBeatLabels (const juce::Font& font, int left, int right) const;

private:
    PianoRoll* findTopPianoRoll() const;

    TrevantDocument& document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonRulerView)
};
