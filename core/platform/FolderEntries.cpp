/*
 * Lists a folder's plain files or plain folders, tests what kind of entry a path is and renames
 * without replacing. The POSIX branch works on raw system calls with lstat-style checks that never
 * follow a link, and opens the folder once so every entry is examined relative to that open
 * folder. The Windows branch gets the same results from JUCE's file calls plus explicit
 * symbolic-link tests. Both branches build child paths through childOf, which only joins strings.
 */
#include "core/platform/FolderEntries.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <cstring>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Platform
{
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

#if ! JUCE_WINDOWS
namespace
{
// Whole milliseconds, the nanoseconds truncated: 2 s and 1,500,000 ns give 2001.
juce::int64 modificationMs (const struct stat& info)
{
    return (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) (info.st_mtim.tv_nsec / 1000000);
}

// lstat reports a link as a link, so neither S_ISREG nor S_ISDIR holds for it.
bool statWithoutFollowing (const juce::File& file, struct stat& info)
{
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
}

std::vector<FolderEntry> listFolder (const juce::File& folder, EntryKind kind)
{
    std::vector<FolderEntry> entries;
    // O_DIRECTORY makes the open fail on anything but a directory, and fstatat below resolves each
    // name against this descriptor.
    const int folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderFd < 0)
        return entries;

    // Once fdopendir succeeds, the listing owns the descriptor; only when it fails is the
    // descriptor closed here.
    DIR* listing = ::fdopendir (folderFd);

    if (listing == nullptr)
    {
        ::close (folderFd);
        return entries;
    }

    while (auto* entry = ::readdir (listing))
    {
        const char* name = entry->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        // The entry itself, never what a link points at.
        struct stat info {};
        if (::fstatat (folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        // A link, pipe, socket or device matches neither test and is skipped.
        const bool wanted = kind == EntryKind::plainFiles ? S_ISREG (info.st_mode) : S_ISDIR (info.st_mode);

        if (! wanted)
            continue;

        // Byte for byte, whatever the bytes: a string keeps those that are no UTF-8, so the file
        // named is the entry listed.
        entries.push_back ({ childOf (folder, juce::String (juce::CharPointer_UTF8 (name))), modificationMs (info) });
    }

    ::closedir (listing);   // closes folderFd too
    return entries;
}

bool isPlainFile (const juce::File& file)
{
    struct stat info {};
    return statWithoutFollowing (file, info) && S_ISREG (info.st_mode);
}

bool isPlainFolder (const juce::File& folder)
{
    struct stat info {};
    return statWithoutFollowing (folder, info) && S_ISDIR (info.st_mode);
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    // Unlike the two tests above, stat follows links, so a link to a regular file counts.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

juce::Result renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    // The parents are compared as File objects before any system call.
    if (from.getParentDirectory() != to.getParentDirectory())
        return juce::Result::fail ("The new name must stay in the same folder.");

    const auto source = from.getFullPathName();
    const auto target = to.getFullPathName();

    // The kernel checks that the target is absent and renames in the same step.
    if (::renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, target.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return juce::Result::ok();

    // Saved at once, since later calls may overwrite errno.
    const int error = errno;

    // File systems that cannot rename without replacing: check, then rename.
    if (error == EINVAL || error == ENOSYS)
    {
        struct stat info {};
        // lstat, so a dangling link at the target still counts as something existing.
        if (statWithoutFollowing (to, info))
            return juce::Result::fail ("Something named " + to.getFileName() + " exists already.");

        if (::rename (source.toRawUTF8(), target.toRawUTF8()) == 0)
            return juce::Result::ok();

        return juce::Result::fail (juce::String (std::strerror (errno)));
    }

    // RENAME_NOREPLACE reports an existing target with EEXIST.
    if (error == EEXIST)
        return juce::Result::fail ("Something named " + to.getFileName() + " exists already.");

    return juce::Result::fail (juce::String (std::strerror (error)));
}

#else
std::vector<FolderEntry> listFolder (const juce::File& folder, EntryKind kind)
{
    std::vector<FolderEntry> entries;
    const int what = kind == EntryKind::plainFiles ? juce::File::findFiles : juce::File::findDirectories;

    // The iterator is told not to follow links, and each symbolic link it still yields is dropped.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", what, juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            entries.push_back ({ entry.getFile(), entry.getModificationTime().toMilliseconds() });

    return entries;
}

bool isPlainFile (const juce::File& file)        { return file.existsAsFile() && ! file.isSymbolicLink(); }
bool isPlainFolder (const juce::File& folder)    { return folder.isDirectory() && ! folder.isSymbolicLink(); }
bool isRegularFile (const juce::File& file)      { return file.existsAsFile(); }

juce::Result renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (from.getParentDirectory() != to.getParentDirectory())
        return juce::Result::fail ("The new name must stay in the same folder.");

    // A target whose full path equals the source's does not count as existing, so the move is
    // attempted.
    if (to.exists() && to.getFullPathName() != from.getFullPathName())
        return juce::Result::fail ("Something named " + to.getFileName() + " exists already.");

    return from.moveFileTo (to) ? juce::Result::ok() : juce::Result::fail ("The rename failed.");
}
#endif
}
