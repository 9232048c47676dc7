#include "support/NotUtf8.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <sys/stat.h>

// JUCE's own folder listing over names that are no UTF-8, as an old archive leaves them: its
// iterator, findChildFiles and deleteRecursively list each entry by its bytes as they are, so the
// file it gives is the one on the disk, and a folder goes with everything in it.

namespace
{
std::string bytesOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

bool onDisk (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0;
}

template <typename Entries>
std::set<std::string> pathsOf (const Entries& entries)
{
    std::set<std::string> paths;
    for (const auto& entry : entries)
        paths.insert (bytesOf (entry));
    return paths;
}

std::set<std::string> listed (const juce::File& folder, bool recursive, int whatToLookFor)
{
    std::set<std::string> paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", whatToLookFor))
    {
        paths.insert (bytesOf (entry.getFile()));
        EXPECT_EQ (entry.isDirectory(), entry.getFile().isDirectory()) << bytesOf (entry.getFile());
        EXPECT_TRUE (entry.getFile().exists()) << bytesOf (entry.getFile());
    }
    return paths;
}
}

TEST (JuceFolderListing, NamesThatAreNoUtf8AreListedByTheirBytesAndGoWithTheirFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("listing", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto root = bytesOf (folder) + "/";

    // Each name as a MIDI file, and as a folder holding a file of that same bare name.
    std::set<std::string> files, folders, inner;

    for (const auto& name : NotUtf8::names())
    {
        SCOPED_TRACE (name.family);
        files.insert (root + name.bytes + ".mid");
        folders.insert (root + name.bytes);
        inner.insert (root + name.bytes + "/" + name.bytes);
        ASSERT_TRUE (std::ofstream (root + name.bytes + ".mid") << "MThd");
        ASSERT_EQ (::mkdir ((root + name.bytes).c_str(), 0700), 0);
        ASSERT_TRUE (std::ofstream (root + name.bytes + "/" + name.bytes) << "MThd");
    }

    EXPECT_EQ (listed (folder, false, juce::File::findFiles), files);
    EXPECT_EQ (listed (folder, false, juce::File::findDirectories), folders);

    auto everyFile = files;
    everyFile.insert (inner.begin(), inner.end());
    EXPECT_EQ (listed (folder, true, juce::File::findFiles), everyFile);

    EXPECT_EQ (pathsOf (folder.findChildFiles (juce::File::findFiles, false, "*.mid")), files);
    EXPECT_EQ (pathsOf (folder.findChildFiles (juce::File::findFilesAndDirectories, true)).size(),
               files.size() + folders.size() + inner.size());

    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_FALSE (onDisk (bytesOf (folder)));
}
