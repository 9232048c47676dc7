// Reading and writing files safely: only regular files of a bounded size are read, writes go
// through a temporary file moved over the target, and the log is never written through a link.

#include "core/platform/Platform.h"

#include "core/files/StrictNumbers.h"
#include "core/files/XmlReader.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdlib>
 #include <csignal>
 #include <cstring>
 #include <cstdio>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Platform
{
namespace
{
const juce::String temporaryPrefix { ".tolvane-save-" };
const juce::String temporarySuffix { ".tmp" };

#if ! JUCE_WINDOWS
// A path the system gives, byte for byte, whatever its bytes: a string keeps them, and reads
// each byte that is no UTF-8 as a character of its own (cmake/TolvaneJuceStrings.cmake).
juce::File pathFromSystem (const char* bytes, size_t size)
{
    return juce::File (juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size)));
}

// Whether a process of that id runs (or exists at all: a process we may not signal counts).
bool processExists (int pid)
{
    return pid > 0 && (::kill (pid, 0) == 0 || errno != ESRCH);
}

// The temporaries of processes that no longer run, in the opened folder.
void removeStaleTemporaries (int folder)
{
    // A folder that cannot be listed keeps what it holds.
    const int listing = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir (listing) : nullptr;

    if (entries == nullptr)
    {
        if (listing >= 0)
            ::close (listing);
        return;
    }

    while (const auto* entry = ::readdir (entries))
    {
        // Our temporaries are named in plain ASCII: a name that is no UTF-8 is someone else's.
        const auto name = XmlReader::wellFormedText (entry->d_name, std::strlen (entry->d_name));

        if (! name || ! isTemporaryFileName (*name))
            continue;

        const auto pidText = name->fromFirstOccurrenceOf (temporaryPrefix, false, false).upToFirstOccurrenceOf ("-", false, false);
        const auto pid = StrictNumbers::parseInt (pidText.toRawUTF8(), pidText.getNumBytesAsUTF8());

        if (! processExists (pid.value_or (0)))
            ::unlinkat (folder, entry->d_name, 0);
    }

    ::closedir (entries);
}

// Where the opened folder really is, with every link followed; empty when that cannot be told
// (a folder removed since). The kernel's own record of the opened folder where it keeps one;
// elsewhere its resolved path, taken only while that still names the folder that was opened.
juce::File realPathOf (int folder, const juce::File& path)
{
    struct stat opened {};

    if (::fstat (folder, &opened) != 0 || opened.st_nlink == 0)
        return {};

   #if JUCE_LINUX
    char buffer[4096];
    const auto length = ::readlink (("/proc/self/fd/" + juce::String (folder)).toRawUTF8(), buffer, sizeof (buffer) - 1);

    // A path that fills the buffer may have been cut short: the other way then.
    if (length > 0 && (size_t) length < sizeof (buffer) - 1 && buffer[0] == '/')
        return pathFromSystem (buffer, (size_t) length);
   #endif

    const auto real = resolvedPath (path);
    struct stat named {};

    if (real == juce::File() || ::lstat (real.getFullPathName().toRawUTF8(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return {};

    return real;
}

// Whether the opened folder is one of the folders or lies inside one, all with their links
// followed.
bool liesWithin (int folder, const juce::File& path, const juce::Array<juce::File>& within)
{
    const auto real = realPathOf (folder, path);

    if (real == juce::File())
        return false;

    for (const auto& root : within)
    {
        const auto realRoot = resolvedPath (root);

        if (realRoot != juce::File() && (real == realRoot || real.isAChildOf (realRoot)))
            return true;
    }

    return false;
}

bool isInGroup (gid_t group)
{
    if (group == ::getegid())
        return true;

    gid_t groups[256];
    const int count = ::getgroups (256, groups);

    for (int i = 0; i < count; ++i)
        if (groups[i] == group)
            return true;

    return false;
}

// Decided on the file's own permission bits, the owner's for root too: root passes every
// permission check, and a file its owner made read-only must still not be replaced.
bool personMayWrite (const struct stat& info)
{
    const auto user = ::geteuid();

    if (user == 0 || user == info.st_uid)
        return (info.st_mode & S_IWUSR) != 0;

    if (isInGroup (info.st_gid))
        return (info.st_mode & S_IWGRP) != 0;

    return (info.st_mode & S_IWOTH) != 0;
}

bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}
#endif
}

namespace
{
FileRead readRegular (const juce::File& file, juce::int64 maxBytes, bool onlyTheStart)
{
    FileRead result;

   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return result;

    if (file.getSize() > maxBytes && ! onlyTheStart)
    {
        result.status = FileRead::tooLarge;
        return result;
    }

    result.status = file.loadFileAsData (result.data) ? FileRead::read : FileRead::unreadable;
    return result;
   #else
    // Non-blocking, so a FIFO without a writer does not hold the open; the type is checked on
    // what was opened, so it cannot change in between.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? FileRead::missing : FileRead::unreadable;
        return result;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        result.status = FileRead::notRegular;
    else if (info.st_size > maxBytes && ! onlyTheStart)
        result.status = FileRead::tooLarge;
    else
        result.status = FileRead::read;

    if (result.status == FileRead::read)
    {
        juce::MemoryOutputStream bytes (result.data, false);
        char buffer[65536];

        for (;;)
        {
            const auto count = ::read (fd, buffer, sizeof (buffer));

            if (count < 0 && errno == EINTR)
                continue;

            if (count < 0)
            {
                result.status = FileRead::unreadable;
                break;
            }

            if (count == 0)
                break;

            if ((juce::int64) (bytes.getDataSize() + (size_t) count) > maxBytes)
            {
                if (onlyTheStart)
                    bytes.write (buffer, (size_t) (maxBytes - (juce::int64) bytes.getDataSize()));
                else
                    result.status = FileRead::tooLarge;
                break;
            }

            bytes.write (buffer, (size_t) count);
        }
    }

    ::close (fd);

    if (result.status != FileRead::read)
        result.data.reset();

    return result;
   #endif
}
}

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    return readRegular (file, maxBytes, false);
}

FileRead readRegularFileStart (const juce::File& file, juce::int64 maxBytes)
{
    return readRegular (file, maxBytes, true);
}

juce::File resolvedPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.exists() ? file : juce::File();
   #else
    std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (file.getFullPathName().toRawUTF8(), nullptr), &std::free);
    return resolved != nullptr ? pathFromSystem (resolved.get(), std::strlen (resolved.get())) : juce::File();
   #endif
}

bool renameReplacing (const juce::File& from, const juce::File& to)
{
   #if JUCE_WINDOWS
    return from.moveFileTo (to);
   #else
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
   #endif
}

bool isTemporaryFileName (const juce::String& fileName)
{
    if (! fileName.startsWith (temporaryPrefix) || ! fileName.endsWith (temporarySuffix))
        return false;

    // ".tolvane-save-<pid>-<random>.tmp"
    const auto middle = fileName.substring (temporaryPrefix.length(), fileName.length() - temporarySuffix.length());
    const auto pid = middle.upToFirstOccurrenceOf ("-", false, false);
    const auto random = middle.fromFirstOccurrenceOf ("-", false, false);
    return pid.isNotEmpty() && pid.containsOnly ("0123456789") && random.isNotEmpty() && random.containsOnly ("0123456789abcdef");
}

bool replaceFileAtomically (const juce::File& target, const void* data, size_t size, const juce::Array<juce::File>& within)
{
    const auto folder = target.getParentDirectory();

   #if JUCE_WINDOWS
    if (! within.isEmpty())
    {
        const auto real = resolvedPath (folder);
        bool inside = false;

        for (const auto& root : within)
            inside = inside || (real != juce::File() && (real == resolvedPath (root) || real.isAChildOf (resolvedPath (root))));

        if (! inside)
            return false;
    }

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return temporary.getFile().replaceWithData (data, size) && temporary.overwriteTargetFileWithTemporary();
   #else
    // Opened once, links followed; every step below names its files relative to it. (Only to
    // name them: a folder the person may write but not list is written as before.)
   #ifdef O_PATH
    const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
   #else
    const int dir = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
   #endif

    if (dir < 0)
        return false;

    const juce::ScopeGuard closeFolder { [dir] { ::close (dir); } };

    if (! within.isEmpty() && ! liesWithin (dir, folder, within))
        return false;

    const auto name = target.getFileName();

    // A file the person may not write is not replaced; one they may keeps its permissions and,
    // where this process may give them, its owner and group. (A link at the target is replaced
    // by the file, as a new file would be.)
    mode_t mode = 0;
    struct stat existing {};
    const bool replacesFile = ::fstatat (dir, name.toRawUTF8(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (existing.st_mode);

    if (replacesFile)
    {
        if (! personMayWrite (existing))
            return false;

        mode = existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    }
    else
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        mode = (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH) & ~mask;
    }

    removeStaleTemporaries (dir);

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto temporary = temporaryPrefix + juce::String (::getpid()) + "-"
                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16)
                             + temporarySuffix;

        // New, never through a link, owner-only until it is in place (then as a new file would
        // be), so no other program reads or swaps it half-written.
        const int fd = ::openat (dir, temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return false;
        }

        bool ok = writeAll (fd, data, size) && ::fsync (fd) == 0;

        // Only root, or an owner giving the file to another group of theirs, may; anyone else
        // gets EPERM and the file becomes theirs, as a new file would.
        if (ok && replacesFile && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
            ok = ::fchown (fd, existing.st_uid, existing.st_gid) == 0 || errno == EPERM;

        ok = ok && ::fchmod (fd, mode) == 0;
        ok = ::close (fd) == 0 && ok;

        // The rename replaces whatever stands at the target, a link included, without
        // following it.
        if (ok && ::renameat (dir, temporary.toRawUTF8(), dir, name.toRawUTF8()) == 0)
        {
            // The new name is in the folder, which is flushed too: after a power cut the
            // rename could otherwise be lost. The file is in place whatever this returns.
            ::fsync (dir);
            return true;
        }

        ::unlinkat (dir, temporary.toRawUTF8(), 0);
        return false;
    }

    return false;
   #endif
}

//==============================================================================
AppendFile::~AppendFile()
{
   #if ! JUCE_WINDOWS
    ::close (fd);
   #endif
}

std::unique_ptr<AppendFile> AppendFile::open (const juce::File& file)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return nullptr;
   #else
    const int fd = ::open (file.getFullPathName().toRawUTF8(),
                           O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return nullptr;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return nullptr;
    }

    return std::unique_ptr<AppendFile> (new AppendFile (fd));
   #endif
}

void AppendFile::keepTail (juce::int64 maxBytes)
{
   #if ! JUCE_WINDOWS
    struct stat info {};

    if (::fstat (fd, &info) != 0 || info.st_size <= maxBytes)
        return;

    // The last maxBytes from the first line start in them, as JUCE's file logger trims.
    juce::HeapBlock<char> tail ((size_t) maxBytes);
    const auto count = ::pread (fd, tail.get(), (size_t) maxBytes, info.st_size - maxBytes);

    if (count <= 0)
        return;

    size_t start = 0;
    while (start < (size_t) count && tail[start] != '\n' && tail[start] != '\r')
        ++start;

    if (::ftruncate (fd, 0) == 0 && start < (size_t) count)
        writeAll (fd, tail.get() + start, (size_t) count - start);
   #else
    juce::ignoreUnused (maxBytes);
   #endif
}

void AppendFile::append (const void* data, size_t size)
{
   #if ! JUCE_WINDOWS
    writeAll (fd, data, size);
   #else
    juce::ignoreUnused (data, size);
   #endif
}
}
