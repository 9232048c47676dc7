#pragma once

#include <juce_core/juce_core.h>

// A process that ends by a fault leaves a line in the program's log saying how: a fatal signal
// (a crash, an abort), std::terminate (an exception nobody caught), or the connection to the X
// display lost (the window system or its window manager dropped the program). Without it such
// an end shows only as a song not saved and a settings file not written. For the standalone
// program, which owns its process; a plug-in leaves its host's handlers alone.
namespace FatalErrorLog
{
    // Opens the log file ahead (the handlers only write to it) and installs the handlers for
    // signals and std::terminate. Again with another file: the lines go there.
    void install (const juce::File& logFile);

    // Once JUCE has set its own handler for the display connection (juce::Desktop exists): a
    // lost connection is logged, JUCE's handler runs, and the process ends with status 1 as
    // Xlib would end it, but without exit()'s destruction of static objects, which threads
    // still running (the clock, JUCE's timer thread) go on using.
    void watchDisplayConnection();

    // The text of the line for a fatal signal, and for the other ends (for the tests).
    juce::String lineForSignal (int signalNumber);
    inline constexpr const char* terminateLine = "Fatal error: std::terminate (an exception nobody caught)";
    inline constexpr const char* displayLostLine = "Fatal error: the connection to the X display was lost";
}
