#include "core/platform/Platform.h"
#include "standalone/Application.h"

JUCE_CREATE_APPLICATION_DEFINE (Application)

// JUCE's entry point, after the window-manager protocols are known to the display: JUCE reads
// them once, when it opens its connection, and a window without them is killed, not closed, by
// a window manager.
extern "C" int main (int argc, char* argv[])
{
    Platform::announceWindowManagerProtocols();
    // The program owns its heap, and its clock thread never allocates: a large song read may
    // give its memory back.
    Platform::allowReleasingFreeMemory();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
