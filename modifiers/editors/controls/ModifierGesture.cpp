#include "modifiers/editors/controls/ModifierGesture.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <vector>

namespace
{
// The gestures open now, in the order they began (message thread only).
std::vector<ModifierGesture*>& openGestures()
{
    static std::vector<ModifierGesture*> gestures;
    return gestures;
}

bool isOpenGesture (const ModifierGesture* gesture)
{
    return std::find (openGestures().begin(), openGestures().end(), gesture) != openGestures().end();
}

// Lets the owner end the gesture its own way, then ends it when it is still open. The owner may
// delete the gesture in its callback: after it, the pointer is only compared, never followed.
void endOnRequest (ModifierGesture* gesture)
{
    if (gesture->onEndRequested)
        gesture->onEndRequested();

    if (isOpenGesture (gesture))
        gesture->end();
}
}

ModifierGesture::~ModifierGesture()
{
    close();
}

void ModifierGesture::begin (Modulator& m, int gestureFlags)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (modulator != nullptr)
        return;

    // Walk a copy: ending another gesture runs its owner's code, which may close others.
    const auto others = openGestures();

    for (auto* other : others)
        if (other != this && isOpenGesture (other) && other->modulator == &m)
            endOnRequest (other);

    modulator = &m;
    flags = gestureFlags;
    openGestures().push_back (this);
    m.addListener (this);
    m.notifyGestureBegin (flags);
}

int ModifierGesture::countOpenGestures()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return (int) openGestures().size();
}

int ModifierGesture::endAllOpenGestures()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto open = openGestures();

    for (auto* gesture : open)
        if (isOpenGesture (gesture))
            endOnRequest (gesture);

    return (int) open.size();
}

void ModifierGesture::end()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* m = modulator;

    if (m == nullptr)
        return;

    close();
    m->notifyGestureEnd (flags);
}

void ModifierGesture::close()
{
    if (modulator == nullptr)
        return;

    modulator->removeListener (this);
    modulator = nullptr;

    auto& gestures = openGestures();
    gestures.erase (std::remove (gestures.begin(), gestures.end(), this), gestures.end());
}

void ModifierGesture::modulatorDeleted (Modulator* m)
{
    if (m == modulator)
        close();
}
