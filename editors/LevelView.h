#pragma once

#include "core/model/NoteEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TrevantDocument;
class Pattern;
class Track;
class PianoRoll;
class NonRecoverableTrackContnetChangeAction;

// One value lane under a piano roll: a bar per note (per sub-note for the velocity change) at
// the note's step, drawn, dragged, erased or reset with the document's edit tool. The lane
// shares the roll's horizontal geometry, so a bar stands under its note; its left 20 px (under
// the keyboard strip) carry the scale labels. Message thread only.
class LevelView : public juce::Component,
                  private juce::Timer,
                  public TrackInfoUpdateListener
{
public:
    enum Mode
    {
        noteVelocity = 0,       // velocity as entered, 0..1
        velocityOffset = 1,     // per sub-note change after the modifiers, -1..1
        noteProbability = 2     // chance to play, 0..1
    };

    // The values a Select-tool press takes hold of.
    struct LaneGrab
    {
        int step = 0;
        int subStep = 0;
        int noteNo = 0;
        float value = 0.0f;
    };

    static constexpr int timerIntervalMs = 100;
    static constexpr int labelWidth = 20;

    LevelView (TrevantDocument& document, std::shared_ptr<Pattern> pattern, std::shared_ptr<Track> track,
               PianoRoll& pianoRoll, int mode);
    ~LevelView() override;

    void setTrack (std::shared_ptr<Track> newTrack);
    Track& getTrack() const noexcept { return *track; }
    int getMode() const noexcept { return mode; }

    // Height of a value (toY) or value at a height (! toY).
    float valueToY (float value, bool toY = true) const;
    float yToValue (float y) const { return valueToY (y, false); }

    void paint (juce::Graphics& g) override;
    void trackInfoUpdated (int flags) override;
    void timerCallback() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The right-click menu of the velocity-change and probability lanes at a step position.
    juce::PopupMenu createMenu (double stepPosition);

    // Resets the values of the notes at a step position / of every note, as one undo step.
    void clearStep (double stepPosition);
    void clearAll();

    const std::vector<LaneGrab>& getGrabs() const noexcept { return grabs; }

private:
    double stepPositionAt (float x) const;
    float valueRange() const;
    float valueOf (const NoteEvent& cell, int subStep) const;
    // Writes a value into a note (or a sub-note's change); erase resets or removes.
    void applyValue (int step, int noteNo, int subStep, float value);
    void editAt (const juce::MouseEvent& e);
    void startPendingAction();

    TrevantDocument& document;
    std::shared_ptr<Pattern> pattern;
    std::shared_ptr<Track> track;
    PianoRoll& pianoRoll;
    std::vector<LaneGrab> grabs;
    int mode = 0;
    std::unique_ptr<NonRecoverableTrackContnetChangeAction> pendingAction;
    float pressY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelView)
};
