# JUCE 7.0.5's listing of a folder (DirectoryContentsList, what a file chooser's list shows) sorts
# its whole list again after every entry it adds, and first looks through the whole list for the
# entry's name: listing n files costs n squared comparisons of names and more (a folder of 20,000
# MIDI files took ten minutes). It does so holding the list's lock, which the list shown takes
# for every entry it reads: the chooser's list and its keys wait for the sorts.
#
# The copy below reads a turn's entries into a batch of their own, sorts the batch and merges it
# into the sorted list at once, looking names up by binary search: n log n in all. A turn reads a
# quarter as many entries as are listed already (at least a hundred, as before), so the merges add
# up to a few passes over the whole list; a turn still ends after 150 ms, for the list to show what
# was read. Only the listing's thread changes the list while it reads the folder (clear and
# refresh stop its turn first), so it reads the list without the lock and takes the lock to put
# the merged list in place, and around each call of the filter, which another thread may replace.
# The folder counts as read whole once the last batch is in the list.
# A JUCE without the fault is compiled as it is (cmake/TolvaneJucePatch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")

tolvane_patch_juce_file(tolvane_directory_listing_text
    "${JUCE_MODULES_DIR}/juce_gui_basics/filebrowser/juce_DirectoryContentsList.cpp"
    "A folder is listed in n log n"
    [=[
//==============================================================================
int DirectoryContentsList::useTimeSlice()
{
    auto startTime = Time::getApproximateMillisecondCounter();
    bool hasChanged = false;

    for (int i = 100; --i >= 0;)
    {
        if (! checkNextFile (hasChanged))
        {
            if (hasChanged)
                changed();

            return 500;
        }

        if (shouldStop || (Time::getApproximateMillisecondCounter() > startTime + 150))
            break;
    }

    if (hasChanged)
        changed();

    return 0;
}

bool DirectoryContentsList::checkNextFile (bool& hasChanged)
{
    if (fileFindHandle == nullptr)
        return false;

    if (*fileFindHandle == RangedDirectoryIterator())
    {
        fileFindHandle = nullptr;
        isSearching = false;
        hasChanged = true;
        return false;
    }

    const auto entry = *(*fileFindHandle)++;

    hasChanged |= addFile (entry.getFile(),
                           entry.isDirectory(),
                           entry.getFileSize(),
                           entry.getModificationTime(),
                           entry.getCreationTime(),
                           entry.isReadOnly());

    return true;
}

bool DirectoryContentsList::addFile (const File& file, const bool isDir,
                                     const int64 fileSize,
                                     Time modTime, Time creationTime,
                                     const bool isReadOnly)
{
    const ScopedLock sl (fileListLock);

    if (fileFilter == nullptr
         || ((! isDir) && fileFilter->isFileSuitable (file))
         || (isDir && fileFilter->isDirectorySuitable (file)))
    {
        auto info = std::make_unique<FileInfo>();

        info->filename         = file.getFileName();
        info->fileSize         = fileSize;
        info->modificationTime = modTime;
        info->creationTime     = creationTime;
        info->isDirectory      = isDir;
        info->isReadOnly       = isReadOnly;

        for (int i = files.size(); --i >= 0;)
            if (files.getUnchecked(i)->filename == info->filename)
                return false;

        files.add (std::move (info));

        std::sort (files.begin(), files.end(), [] (const FileInfo* a, const FileInfo* b)
        {
           #if JUCE_WINDOWS
            if (a->isDirectory != b->isDirectory)
                return a->isDirectory;
           #endif

            return a->filename.compareNatural (b->filename) < 0;
        });

        return true;
    }

    return false;
}
]=] [=[
//==============================================================================
// The list's order (as JUCE sorted it).
static bool listedBefore (const DirectoryContentsList::FileInfo& a, const DirectoryContentsList::FileInfo& b)
{
   #if JUCE_WINDOWS
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
   #endif

    return a.filename.compareNatural (b.filename) < 0;
}

// Whether entries sorted in the list's order hold an entry of that name already.
static bool holdsName (const OwnedArray<DirectoryContentsList::FileInfo>& sorted, const DirectoryContentsList::FileInfo& info)
{
    auto* entry = std::lower_bound (sorted.begin(), sorted.end(), &info,
                                    [] (const auto* a, const auto* b) { return listedBefore (*a, *b); });

    // Names that differ may stand level in the order ("a.mid", "A.mid").
    for (; entry != sorted.end() && ! listedBefore (info, **entry); ++entry)
        if ((*entry)->filename == info.filename)
            return true;

    return false;
}

// The batch's entries whose names are not listed yet, merged into the sorted list, put in its
// place under the lock. False when there were none.
static bool mergeIntoList (OwnedArray<DirectoryContentsList::FileInfo>& files, CriticalSection& lock,
                           std::vector<std::unique_ptr<DirectoryContentsList::FileInfo>>& batch)
{
    using FileInfo = DirectoryContentsList::FileInfo;

    std::sort (batch.begin(), batch.end(), [] (const auto& a, const auto& b) { return listedBefore (*a, *b); });

    OwnedArray<FileInfo> arrived;

    for (auto& info : batch)
        if (! holdsName (files, *info) && ! holdsName (arrived, *info))
            arrived.add (info.release());

    if (arrived.isEmpty())
        return false;

    OwnedArray<FileInfo> merged;
    merged.ensureStorageAllocated (files.size() + arrived.size());

    auto* listed = files.begin();
    auto* next = arrived.begin();

    while (listed != files.end() || next != arrived.end())
    {
        // Among entries that stand level, those listed before come first.
        const bool takeListed = next == arrived.end() || (listed != files.end() && ! listedBefore (**next, **listed));
        merged.add (takeListed ? *listed++ : *next++);
    }

    arrived.clearQuick (false);   // they are the merged list's now

    {
        const ScopedLock sl (lock);
        files.swapWith (merged);
    }

    merged.clearQuick (false);    // the entries listed before are in the list still
    return true;
}

// Reads a turn's batch of entries, then merges it into the list (checkNextFile and addFile, which
// added and sorted one entry at a time, are no longer used).
int DirectoryContentsList::useTimeSlice()
{
    if (fileFindHandle == nullptr)
        return 500;

    const auto startTime = Time::getApproximateMillisecondCounter();
    const auto turnEntries = jmax (100, files.size() / 4);
    std::vector<std::unique_ptr<FileInfo>> batch;
    bool readWhole = false;

    for (int i = 0; i < turnEntries; ++i)
    {
        if (*fileFindHandle == RangedDirectoryIterator())
        {
            readWhole = true;
            break;
        }

        const auto entry = *(*fileFindHandle)++;
        const auto file = entry.getFile();
        const auto isDir = entry.isDirectory();
        bool suitable = false;

        {
            const ScopedLock sl (fileListLock);
            suitable = fileFilter == nullptr
                        || ((! isDir) && fileFilter->isFileSuitable (file))
                        || (isDir && fileFilter->isDirectorySuitable (file));
        }

        if (suitable)
        {
            auto info = std::make_unique<FileInfo>();

            info->filename         = file.getFileName();
            info->fileSize         = entry.getFileSize();
            info->modificationTime = entry.getModificationTime();
            info->creationTime     = entry.getCreationTime();
            info->isDirectory      = isDir;
            info->isReadOnly       = entry.isReadOnly();

            batch.push_back (std::move (info));
        }

        if (shouldStop || (Time::getApproximateMillisecondCounter() > startTime + 150))
            break;
    }

    bool hasChanged = mergeIntoList (files, fileListLock, batch);

    if (readWhole)
    {
        fileFindHandle = nullptr;
        isSearching = false;
        hasChanged = true;
    }

    if (hasChanged)
        changed();

    return readWhole ? 500 : 0;
}
]=])

if(tolvane_directory_listing_text)
    tolvane_use_juce_copy(juce_gui_basics "filebrowser/juce_DirectoryContentsList.cpp" "${tolvane_directory_listing_text}")
endif()
