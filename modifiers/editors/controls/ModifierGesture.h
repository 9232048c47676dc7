#pragma once

#include "modifiers/Modulator.h"

#include <functional>

// One control's gesture on a modifier: a gesture begin, the changes, a gesture end, which the
// track records as one undo step.
//
// The track keeps one open record per modifier and a new begin replaces it, so a control that
// begins a gesture first ends any gesture another control still holds open on the same modifier
// (a wheel burst on the modifier's button still waiting for its quiet period while the editor's
// knob is dragged): both edits keep their undo step.
//
// While open it listens to the modifier, so a modifier deleted mid-gesture closes it without a
// word: nothing is ever sent to a modifier that is gone. Message thread only.
class ModifierGesture : private ModulatorChangeStateListener
{
public:
    ModifierGesture() = default;
    // Closes without a gesture end; owners that go away mid-gesture call end() first.
    ~ModifierGesture() override;

    // Sends the gesture begin (flags 0 mean the modifier's kind) after ending another control's
    // open gesture on the same modifier. Nothing when this gesture is already open.
    void begin (Modulator& modulator, int flags = 0);

    // Sends the gesture end when open and the modifier still exists.
    void end();

    bool isOpen() const noexcept { return modulator != nullptr; }

    // Ends every open gesture, each in its owner's way. For edits that must not interleave with
    // a gesture still open (undo and redo, removing a track): the gesture's undo step is recorded
    // first. Returns how many were open.
    static int endAllOpenGestures();

    // How many gestures are open now.
    static int countOpenGestures();

    // Another control begins a gesture on the same modifier: the owner ends this one its own way
    // (a gesture timer, say, so it starts afresh on the next change). Without a callback, or
    // when the gesture is still open afterwards, it is ended directly.
    std::function<void()> onEndRequested;

private:
    void close();
    void modulatorStateChanged (Modulator*, int, int) override {}
    void modulatorDeleted (Modulator*) override;

    Modulator* modulator = nullptr;
    int flags = 0;

    JUCE_DECLARE_NON_COPYABLE (ModifierGesture)
};
