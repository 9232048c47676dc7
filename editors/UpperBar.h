#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TrevantDocument;
class PlayControlButtons;

// The main tool bar under the common bar: file commands, transport, tempo, nudges, import,
// the MIDI drag area and the pattern/song switch.
class UpperBar : public juce::Component,
                 public DocInfoUpdateListener
{
public:
    explicit UpperBar (TrevantDocument& document);
    ~UpperBar() override;

    void docInfoUpdated (int flags) override;
    void resized() override;

    // The Stop, Play and Rec cells; the main component clicks them for the play/stop key.
    PlayControlButtons& getTransport() noexcept { return *transport; }

    // A transport cell's new state after a press (toggle mode: it has already flipped).
    void transportClicked (int state, int column);

private:
    TrevantDocument& document;
    std::unique_ptr<PlayControlButtons> transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpperBar)
};
