#include "core/files/SharedLog.h"
#include "core/TrevantDocument.h"
#include "standalone/JuceMidiDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Runs f with the process's standard error going to a file; returns what was written there.
template <typename Function>
juce::String standardErrorOf (Function&& f)
{
    const auto capture = juce::File::createTempFile ("stderr");
    std::fflush (stderr);
    const int saved = ::dup (STDERR_FILENO);
    const int fd = ::open (capture.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2 (fd, STDERR_FILENO);
    ::close (fd);

    f();

    std::fflush (stderr);
    ::dup2 (saved, STDERR_FILENO);
    ::close (saved);

    const auto text = capture.loadFileAsString();
    capture.deleteFile();
    return text;
}
}

// On a machine without the ALSA sequencer every device refresh fails to open it. The system's
// error line goes to the log once, not to the terminal twice a second.
TEST (SystemMidiDevices, AMissingSequencerIsLoggedOnceNotPrinted)
{
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has an ALSA sequencer";

    TrevantDocument document;   // the program's log

    const auto printed = standardErrorOf ([]
    {
        JuceMidiDeviceBackend backend;
        for (int refresh = 0; refresh < 3; ++refresh)
        {
            backend.getAvailableInputs();
            backend.getAvailableOutputs();
        }
    });

    EXPECT_FALSE (printed.contains ("/dev/snd/seq")) << printed;

    const auto log = SharedLog::getLogFile().loadFileAsString();
    const auto line = juce::String ("open /dev/snd/seq failed");
    EXPECT_TRUE (log.contains (line)) << log;
    EXPECT_EQ (log.indexOf (line), log.lastIndexOf (line)) << log;
}
