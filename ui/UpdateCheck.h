#pragma once

#include "core/platform/WebAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// Whether the maker offers a newer version of the product with the same major number. The list
// "updates.xml" is cached in the maker's folder and fetched again only when the cache is
// missing, stale or older than the running version. Everything runs on the message thread except
// the download itself, which a BackgroundCheck runs on its own thread.
namespace UpdateCheck
{
    struct VersionTriple
    {
        int major = 0, minor = 0, patch = 0;

        int compare (const VersionTriple& other) const noexcept;
        bool operator<  (const VersionTriple& o) const noexcept { return compare (o) < 0; }
        bool operator>  (const VersionTriple& o) const noexcept { return compare (o) > 0; }
        bool operator== (const VersionTriple& o) const noexcept { return compare (o) == 0; }
        bool operator>= (const VersionTriple& o) const noexcept { return compare (o) >= 0; }
    };

    // "major.minor.patch"; each part read from its leading digits, 0 when missing.
    VersionTriple parseVersion (const juce::String& text);

    // What the cache says about the product.
    struct UpdateInfo
    {
        juce::int64 downloadTime = 0;
        juce::String sameMajorVersion { "0.0.0" };
        juce::String sameMajorDownloadPage;
    };

    inline constexpr const char* defaultEndpoint = "https://lumr-audio.com/updates.xml";
    inline constexpr const char* cacheFileName = "updates.xml";
    inline constexpr int defaultTimeoutMs = 5000;
    inline constexpr size_t defaultMaxBytes = 256 * 1024;
    inline constexpr juce::int64 newerVersionCacheMs = 2592000000;   // 30 days
    inline constexpr juce::int64 sameVersionCacheMs = 86400000;      // 1 day

    // Where the list comes from and goes to, and the clock that stamps it.
    struct Settings
    {
        juce::File cacheFile;
        juce::String endpoint { defaultEndpoint };
        int timeoutMs = defaultTimeoutMs;
        size_t maxBytes = defaultMaxBytes;
        std::function<juce::int64()> clock;     // wall-clock ms since 1970; the system's when empty

        juce::int64 now() const;

        // The cache in the maker's folder; the endpoint from the settings file's
        // <UpdateCheck endpoint="..."/> when it is usable, else the default.
        static Settings standard();
    };

    // The folder "LUMR AUDIO" of the per-user application data, created when missing.
    juce::File getMakerFolder();

    // The endpoint of a settings file: its "UpdateCheck" element's "endpoint" when usable, else
    // the default.
    juce::String readEndpointSetting (const juce::File& settingsFile);

    // An https address of plain characters; plain http only to this machine (127.0.0.1, ::1,
    // localhost), for tests and local mirrors.
    bool isUsableEndpoint (const juce::String& address);

    // The endpoint with the query "d" = the current time, so no cache on the way answers.
    juce::String makeRequestAddress (const Settings& settings);

    // The fetch that the check runs; the real one is Platform::httpGet.
    // `cancel`, when set, asks it to stop early.
    using Fetcher = std::function<Platform::HttpResponse (const juce::String& address, int timeoutMs, size_t maxBytes,
                                                          const std::atomic<bool>* cancel)>;
    Platform::HttpResponse fetchWithPlatform (const juce::String& address, int timeoutMs, size_t maxBytes,
                                              const std::atomic<bool>* cancel);

    // Takes a downloaded answer as the new cache when it is a product list: status 200, within
    // the size limit, XML whose root has a "Products" child. It is stamped with "downloadtime"
    // and written through a temporary file, so a failure leaves the old cache. False (with the
    // reason) otherwise; nothing is written then.
    bool storeUpdateList (const Settings& settings, const Platform::HttpResponse& response,
                          juce::String& errorMessage);

    // Fetches and stores the list at once (the BackgroundCheck does the two halves apart).
    bool downloadUpdateList (const Settings& settings, juce::String& errorMessage,
                             const Fetcher& fetch = fetchWithPlatform);

    // True when the cache exists and lists the product (name compared with letter case).
    bool readUpdateCache (const Settings& settings, const juce::String& productName,
                          const juce::String& runningVersion, UpdateInfo& info);

    // Whether a cache that read well can be used without a download: it lists a version not
    // older than the running one, and is at most 30 days old for a newer version, 1 day for the
    // same one. A download time in the future counts as stale.
    bool isCacheCurrent (const Settings& settings, const UpdateInfo& info, const juce::String& runningVersion);

    bool ensureUpdateInfo (const Settings& settings, const juce::String& productName,
                           const juce::String& runningVersion, UpdateInfo& info,
                           const Fetcher& fetch = fetchWithPlatform);

    // True, with the page, when the cache lists a newer version of the running major number.
    bool newerVersionFromInfo (const UpdateInfo& info, const juce::String& runningVersion, juce::String& downloadPage);

    bool isNewerVersionAvailable (const Settings& settings, const juce::String& productName,
                                  const juce::String& runningVersion, juce::String& downloadPage,
                                  const Fetcher& fetch = fetchWithPlatform);

    // An "https://" address of plain URL characters, with a host: the only kind of page the
    // check ever opens (it comes from a server and from a file the user can edit).
    bool isSafeDownloadPage (const juce::String& address);

    // Starts a program from an argument list, without a shell.
    using Launcher = std::function<bool (const juce::StringArray& arguments)>;

    // Opens a safe page in the desktop's browser: "xdg-open" with the address as its one
    // argument. False, and nothing started, for any other text.
    bool openDownloadPage (const juce::String& address, const Launcher& launch = Platform::startProgram);

    // One check for a window: the cache is read on the message thread; a download, when due,
    // runs on a thread of its own; its answer comes back to the message thread, is stored, and
    // onNewerVersion runs there with the download page when a newer version is listed, provided
    // the owner component still exists and this object was not deleted. Deleting it stops a
    // download in progress and waits for its thread.
    class BackgroundCheck
    {
    public:
        BackgroundCheck (juce::Component& owner, Settings settings, juce::String productName,
                         juce::String runningVersion, std::function<void (const juce::String& page)> onNewerVersion,
                         Fetcher fetch = fetchWithPlatform);
        ~BackgroundCheck();

        // Reads the cache and, when due, starts the download. Call once.
        void start();

        bool isDownloading() const;

    private:
        struct State;
        class DownloadThread;

        std::shared_ptr<State> state;
        std::unique_ptr<DownloadThread> thread;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundCheck)
    };
}
