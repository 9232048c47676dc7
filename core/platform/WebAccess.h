#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The network and the desktop: one bounded HTTP GET, and starting a helper program.
namespace Platform
{
    struct HttpResponse
    {
        bool answered = false;      // a response arrived (any status)
        int status = 0;             // HTTP status code; 0 without an answer
        bool tooLarge = false;      // the body passed the size limit; body holds what came
        juce::MemoryBlock body;
        juce::String error;         // why nothing usable arrived; empty on success
    };

    // GET of the address, on any thread: no redirects followed, certificates and host names
    // checked for https, the whole exchange limited to timeoutMs, the body to maxBytes. Only the
    // address's own scheme (http or https) is spoken. `cancel`, when given and set, ends the
    // exchange early.
    HttpResponse httpGet (const juce::String& address, int timeoutMs, size_t maxBytes,
                          const std::atomic<bool>* cancel = nullptr);

    // Starts the program named by the first argument with the others as its arguments, one
    // each, without a shell, and returns without waiting. False when it could not be started.
    bool startProgram (const juce::StringArray& arguments);
}
