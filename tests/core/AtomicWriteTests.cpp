// The atomic write as the disk sees it: after the rename, the folder that holds the new name is
// flushed too, or a power cut could lose the rename. The test program's own fsync sees which
// descriptors are flushed, and passes them on to the C library's.

#include "core/platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<dev_t> watchedDevice { 0 };
std::atomic<ino_t> watchedFolder { 0 };
std::atomic<int> watchedFolderFlushes { 0 };
}

extern "C" int fsync (int fd)
{
    using Fsync = int (*) (int);
    static const auto next = reinterpret_cast<Fsync> (::dlsym (RTLD_NEXT, "fsync"));
    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_ino == watchedFolder.load()
        && info.st_dev == watchedDevice.load())
        ++watchedFolderFlushes;

    return next (fd);
}

TEST (AtomicWrite, TheFolderIsFlushedAfterTheNewNameIsInIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tolvane-atomic-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    ASSERT_TRUE (folder.createDirectory());
    struct stat info {};
    ASSERT_EQ (::stat (folder.getFullPathName().toRawUTF8(), &info), 0);
    watchedDevice = info.st_dev;
    watchedFolder = info.st_ino;

    for (const char* text : { "new", "replaced" })
    {
        SCOPED_TRACE (text);
        watchedFolderFlushes = 0;
        const auto file = folder.getChildFile ("a.sng");
        ASSERT_TRUE (Platform::replaceFileAtomically (file, text, std::strlen (text)));
        EXPECT_EQ (file.loadFileAsString(), text);
        EXPECT_EQ (watchedFolderFlushes.load(), 1);
    }

    folder.deleteRecursively();
}
