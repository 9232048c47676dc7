#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Polls a condition every 50 ms until it holds or the time is up, without running this
// process's messages: for what another process does (a program started by a test).
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    }
    return condition();
}
