/*
 * Decides whether a newer release of the running product exists, using a product list fetched over
 * HTTP and cached as an XML file in the maker's folder. A fetched answer is checked, stamped with
 * its download time and written to the cache. readUpdateCache then picks the entry with the
 * product's name and the running major version, and isCacheCurrent decides from its age whether it
 * can be used without fetching. isNewerVersionAvailable does all of this on the calling thread.
 * BackgroundCheck fetches on its own thread, then stores and reports on the message thread through
 * a shared State that its destructor marks cancelled.
 */
#include "ui/UpdateCheck.h"

#include "core/TrevantDocument.h"
#include "core/files/XmlReader.h"
#include "core/files/XmlText.h"
#include "core/platform/Platform.h"

#include <cstdio>

namespace UpdateCheck
{
namespace
{
// Letters, digits and the URL characters that mean nothing to a shell or a launcher.
bool isPlainUrlCharacter (juce::juce_wchar c)
{
    // The list holds '%', so percent escapes pass, but not blanks, quotes, backslash, '$', '<' or
    // '>'; anything outside ASCII is refused as well.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || juce::String ("-._~:/?#[]@!&*+,;=%").containsChar (c);
}

bool hasOnlyPlainUrlCharacters (const juce::String& text)
{
    // Empty text passes here, so callers also require a host before they accept an address.
    for (auto c : text)
        if (! isPlainUrlCharacter (c))
            return false;

    return true;
}

// The host of an address "scheme://host[:port]/...", empty when it has none or carries a user.
juce::String hostOf (const juce::String& address)
{
    const auto afterScheme = address.fromFirstOccurrenceOf ("://", false, false);
    const auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                                      .upToFirstOccurrenceOf ("?", false, false)
                                      .upToFirstOccurrenceOf ("#", false, false);

    // A user part such as "u@h" gives no host, so every caller refuses the address.
    if (authority.containsChar ('@'))
        return {};

    // An IPv6 literal keeps its brackets: "[::1]:8080" gives "[::1]", the form isLoopbackHost
    // compares against.
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);

    return authority.upToFirstOccurrenceOf (":", false, false);
}

bool isLoopbackHost (const juce::String& host)
{
    // Only these three spellings count; any other address is treated as remote.
    return host == "127.0.0.1" || host == "[::1]" || host.equalsIgnoreCase ("localhost");
}

// Standard output only: these lines reach neither the log nor the screen. Text from the
// network is shortened and stripped of control characters first.
void printLine (const juce::String& text)
{
    juce::String line;
    line.preallocateBytes (juce::jmin ((size_t) 2048, text.getNumBytesAsUTF8()));

    // At most 2000 characters, with control characters and DEL turned into blanks, so network text
    // cannot break the output into extra lines.
    for (auto c : text.substring (0, 2000))
        line << (c < 0x20 || c == 0x7f ? juce::juce_wchar (' ') : c);

    // Passing the text through "%s" means any '%' it contains is printed as is and never read as a
    // format.
    std::fprintf (stdout, "%s\n", line.toRawUTF8());
    std::fflush (stdout);
}

// Returns the response unchanged, so callers judge it; printing is the only thing added.
Platform::HttpResponse fetchAndReport (const juce::String& address, const Settings& settings, const Fetcher& fetch,
                                       const std::atomic<bool>* cancel = nullptr)
{
    printLine ("Connecting to " + address);
    // The timeout and byte limit come from the settings, and cancel lets the fetch end early.
    auto response = fetch (address, settings.timeoutMs, settings.maxBytes, cancel);

    if (! response.answered)
    {
        printLine ("Failed to Connected");
        return response;
    }

    printLine ("Connected");
    printLine ("thread : " + juce::String::toHexString ((juce::pointer_sized_int) juce::Thread::getCurrentThread()));
    printLine ("Reponse : " + XmlReader::textFromBytes (static_cast<const char*> (response.body.getData()), response.body.getSize()));
    return response;
}
}

//==============================================================================
int VersionTriple::compare (const VersionTriple& other) const noexcept
{
    // Compares numbers, not text: 1.6.1 against 1.10.0 stops at minor, 6 < 10, and gives -1.
    if (major != other.major) return major < other.major ? -1 : 1;
    if (minor != other.minor) return minor < other.minor ? -1 : 1;
    if (patch != other.patch) return patch < other.patch ? -1 : 1;
    return 0;
}

VersionTriple parseVersion (const juce::String& text)
{
    juce::StringArray tokens;
    // Dots split the tokens, except inside double quotes. Missing tokens read as empty and give 0,
    // so "2" parses as 2.0.0.
    tokens.addTokens (text, ".", "\"");

    auto number = [&tokens] (int index)
    {
        // Leading digits after optional blanks and a sign; 0 when there are none.
        const auto token = tokens[index].trimStart();
        const bool negative = token.startsWithChar ('-');
        // At most nine digits, so the value always fits in an int. " -3x" gives -3, and "v1" gives
        // 0 because no digits lead.
        const auto digits = (token.startsWithChar ('-') || token.startsWithChar ('+') ? token.substring (1) : token)
                                .initialSectionContainingOnly ("0123456789")
                                .substring (0, 9);
        const int value = digits.getIntValue();
        return negative ? -value : value;
    };

    return { number (0), number (1), number (2) };
}

//==============================================================================
juce::int64 Settings::now() const
{
    // A clock, when one is set, replaces the system time, so ages and request addresses can be
    // fixed.
    return clock != nullptr ? clock() : Platform::currentTimeMillis();
}

Settings Settings::standard()
{
    Settings settings;
    settings.cacheFile = getMakerFolder().getChildFile (cacheFileName);
    settings.endpoint = readEndpointSetting (TrevantDocument::getSettingsFile());
    return settings;
}

juce::File getMakerFolder()
{
    // The product's own folder sits inside the maker's; asking for it creates both.
    return Platform::getProgramDataFolder().getParentDirectory();
}

juce::String readEndpointSetting (const juce::File& settingsFile)
{
    // The file is parsed with the settings' size limit. No file, no UpdateCheck element or an
    // unusable endpoint all fall back to defaultEndpoint.
    if (auto root = XmlText::parseFile (settingsFile, TrevantDocument::maxSettingsBytes))
        if (auto* element = root->getChildByName ("UpdateCheck"))
        {
            const auto endpoint = element->getStringAttribute ("endpoint").trim();

            if (isUsableEndpoint (endpoint))
                return endpoint;
        }

    return defaultEndpoint;
}

bool isUsableEndpoint (const juce::String& address)
{
    // A query or fragment is refused because makeRequestAddress appends its own "?d=" part.
    if (! hasOnlyPlainUrlCharacters (address) || address.containsChar ('?') || address.containsChar ('#'))
        return false;

    const auto host = hostOf (address);

    if (host.isEmpty())
        return false;

    // https may name any host; plain http is accepted only for a loopback host.
    if (address.startsWith ("https://"))
        return true;

    return address.startsWith ("http://") && isLoopbackHost (host);
}

juce::String makeRequestAddress (const Settings& settings)
{
    return settings.endpoint + "?d=" + juce::String (settings.now());
}

Platform::HttpResponse fetchWithPlatform (const juce::String& address, int timeoutMs, size_t maxBytes,
                                          const std::atomic<bool>* cancel)
{
    return Platform::httpGet (address, timeoutMs, maxBytes, cancel);
}

//==============================================================================
bool storeUpdateList (const Settings& settings, const Platform::HttpResponse& response, juce::String& errorMessage)
{
    // Checks run in this order: no answer, a status other than 200, then too large or an error.
    // Any failure leaves the existing cache file untouched.
    if (! response.answered)
    {
        errorMessage = "Filed to connect the server.";
        return false;
    }

    if (response.status != 200)
    {
        errorMessage = "The server answered with status " + juce::String (response.status) + ".";
        return false;
    }

    if (response.tooLarge || response.error.isNotEmpty())
    {
        errorMessage = response.error.isNotEmpty() ? response.error : juce::String ("The answer is too large.");
        return false;
    }

    // When fetched through fetchAndReport, the body's size was already bounded by maxBytes.
    auto root = XmlText::parseBytes (response.body, XmlReader::noTreeLimit);

    if (root == nullptr || root->getChildByName ("Products") == nullptr)
    {
        errorMessage = "The answer is not a product list.";
        return false;
    }

    // The local time is stamped here; readUpdateCache reads it back so isCacheCurrent can work out
    // the age.
    root->setAttribute ("downloadtime", juce::String (settings.now()));

    if (! XmlText::writeToFile (*root, settings.cacheFile))
    {
        errorMessage = "The product list could not be written to " + settings.cacheFile.getFullPathName() + ".";
        return false;
    }

    return true;
}

bool downloadUpdateList (const Settings& settings, juce::String& errorMessage, const Fetcher& fetch)
{
    const auto response = fetchAndReport (makeRequestAddress (settings), settings, fetch);
    return storeUpdateList (settings, response, errorMessage);
}

bool readUpdateCache (const Settings& settings, const juce::String& productName,
                      const juce::String& runningVersion, UpdateInfo& info)
{
    // No cache makes ensureUpdateInfo download.
    if (! settings.cacheFile.existsAsFile())
        return false;

    const auto running = parseVersion (runningVersion);
    auto root = XmlText::parseFile (settings.cacheFile, (juce::int64) settings.maxBytes);

    if (root == nullptr)
        return false;

    // A missing stamp reads as 0, so the age becomes the whole clock value.
    info.downloadTime = root->getStringAttribute ("downloadtime").getLargeIntValue();

    auto* products = root->getChildByName ("Products");

    if (products == nullptr)
        return false;

    bool found = false;

    // When several entries match the name and running major, the last one wins. An entry of
    // another major only sets found, which can leave sameMajorVersion empty.
    for (auto* product : products->getChildIterator())
    {
        if (product->isTextElement() || product->getStringAttribute ("name") != productName)
            continue;

        found = true;
        const auto version = product->getStringAttribute ("ver");

        if (parseVersion (version).major == running.major)
        {
            info.sameMajorVersion = version;
            info.sameMajorDownloadPage = product->getStringAttribute ("downloadpage");
        }
    }

    return found;
}

bool isCacheCurrent (const Settings& settings, const UpdateInfo& info, const juce::String& runningVersion)
{
    const auto running = parseVersion (runningVersion);
    const auto cached = parseVersion (info.sameMajorVersion);
    const auto age = settings.now() - info.downloadTime;

    // An empty cached version parses as 0.0.0, which is below any release and so forces a
    // download. A negative age means the clock went back.
    if (cached < running || age < 0)
        return false;

    // A cached newer version and an equal one each have their own limit on how old they may be.
    return cached > running ? age <= newerVersionCacheMs : age <= sameVersionCacheMs;
}

bool ensureUpdateInfo (const Settings& settings, const juce::String& productName,
                       const juce::String& runningVersion, UpdateInfo& info, const Fetcher& fetch)
{
    // A fresh cache avoids the network entirely. After a download the cache is read again, so info
    // carries the new stamp.
    if (readUpdateCache (settings, productName, runningVersion, info)
        && isCacheCurrent (settings, info, runningVersion))
        return true;

    juce::String error;

    // The error text is dropped here; the caller only learns false.
    if (! downloadUpdateList (settings, error, fetch))
        return false;

    return readUpdateCache (settings, productName, runningVersion, info);
}

bool newerVersionFromInfo (const UpdateInfo& info, const juce::String& runningVersion, juce::String& downloadPage)
{
    // Only a strictly newer version counts; an equal one returns false and leaves downloadPage
    // alone.
    if (! (parseVersion (runningVersion) < parseVersion (info.sameMajorVersion)))
        return false;

    downloadPage = info.sameMajorDownloadPage;
    return true;
}

bool isNewerVersionAvailable (const Settings& settings, const juce::String& productName,
                              const juce::String& runningVersion, juce::String& downloadPage, const Fetcher& fetch)
{
    UpdateInfo info;

    if (! ensureUpdateInfo (settings, productName, runningVersion, info, fetch))
        return false;

    return newerVersionFromInfo (info, runningVersion, downloadPage);
}

//==============================================================================
bool isSafeDownloadPage (const juce::String& address)
{
    // Requires https, plain characters and a host with no user part.
    return address.startsWith ("https://") && hasOnlyPlainUrlCharacters (address) && hostOf (address).isNotEmpty();
}

bool openDownloadPage (const juce::String& address, const Launcher& launch)
{
    if (! isSafeDownloadPage (address) || launch == nullptr)
        return false;

    // The address is passed as its own argument, so nothing in it is parsed as options or shell
    // syntax.
    return launch (juce::StringArray { "xdg-open", address });
}

//==============================================================================
// What the download thread and the answer on the message thread share; it outlives both.
struct BackgroundCheck::State
{
    // State is shared with the thread and with any queued message, so it stays alive after the
    // BackgroundCheck is deleted. The owner pointer turns null when the component goes.
    juce::Component::SafePointer<juce::Component> owner;
    Settings settings;
    juce::String productName;
    juce::String runningVersion;
    std::function<void (const juce::String&)> onNewerVersion;
    Fetcher fetch;
    std::atomic<bool> cancelled { false };

    // Message thread: the cache now holds what it holds; tell the owner about a newer version.
    void report()
    {
        // cancelled is set by the destructor, so a deleted check never calls back.
        if (cancelled.load() || owner == nullptr)
            return;

        UpdateInfo info;
        juce::String page;

        if (readUpdateCache (settings, productName, runningVersion, info)
            && newerVersionFromInfo (info, runningVersion, page) && onNewerVersion != nullptr)
            onNewerVersion (page);
    }
};

class BackgroundCheck::DownloadThread : public juce::Thread
{
public:
    explicit DownloadThread (std::shared_ptr<State> s) : juce::Thread ("Update check"), state (std::move (s)) {}

    void run() override
    {
        const auto address = makeRequestAddress (state->settings);
        // Passing the cancel flag lets the destructor cut a slow fetch short.
        auto response = fetchAndReport (address, state->settings, state->fetch, &state->cancelled);

        if (state->cancelled.load())
            return;

        // The cache file is written, and the owner told, only on the message thread; the lambda
        // holds its own reference to the state.
        juce::MessageManager::callAsync ([s = state, r = std::move (response)]
        {
            // The check or its owner may be deleted between posting this and running it.
            if (s->cancelled.load() || s->owner == nullptr)
                return;

            juce::String error;
            if (storeUpdateList (s->settings, r, error))
                s->report();
        });
    }

private:
    std::shared_ptr<State> state;
};

BackgroundCheck::BackgroundCheck (juce::Component& owner, Settings settings, juce::String productName,
                                  juce::String runningVersion, std::function<void (const juce::String&)> onNewerVersion,
                                  Fetcher fetch)
    : state (std::make_shared<State>())
{
    state->owner = &owner;
    state->settings = std::move (settings);
    state->productName = std::move (productName);
    state->runningVersion = std::move (runningVersion);
    state->onNewerVersion = std::move (onNewerVersion);
    state->fetch = std::move (fetch);
}

BackgroundCheck::~BackgroundCheck()
{
    // Set before waiting, so both the fetch and any queued message see it.
    state->cancelled.store (true);

    // -1 waits without a time limit.
    if (thread != nullptr)
        thread->waitForThreadToExit (-1);   // the fetch ends by its own deadline at the latest
}

void BackgroundCheck::start()
{
    // Must run on the message thread. Once a thread exists, later calls do nothing, even after it
    // has ended.
    JUCE_ASSERT_MESSAGE_THREAD

    if (thread != nullptr)
        return;

    UpdateInfo info;

    // With a fresh cache the owner is told at once, and no thread starts.
    if (readUpdateCache (state->settings, state->productName, state->runningVersion, info)
        && isCacheCurrent (state->settings, info, state->runningVersion))
    {
        state->report();
        return;
    }

    thread = std::make_unique<DownloadThread> (state);
    thread->startThread();
}

bool BackgroundCheck::isDownloading() const
{
    // False before start, and again once the thread has ended.
    return thread != nullptr && thread->isThreadRunning();
}
}
