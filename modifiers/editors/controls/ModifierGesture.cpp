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
    auto isStillOpen = [] (ModifierGesture* g)
    {
        return std::find (openGestures().begin(), openGestures().end(), g) != openGestures().end();
    };

    const auto others = openGestures();

    for (auto* other : others)
    {
        if (other == this || ! isStillOpen (other) || other->modulator != &m)
            continue;

        if (other->onEndRequested)
            other->onEndRequested();

        if (isStillOpen (other))
            other->end();
    }

    modulator = &m;
    flags = gestureFlags;
    openGestures().push_back (this);
    m.addListener (this);
    m.notifyGestureBegin (flags);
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
