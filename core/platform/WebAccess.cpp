#include "core/platform/WebAccess.h"

#include <juce_events/juce_events.h>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{
namespace
{
struct Transfer
{
    HttpResponse* response = nullptr;
    size_t maxBytes = 0;
    const std::atomic<bool>* cancel = nullptr;
};

size_t keepBody (char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    const size_t bytes = size * count;

    if (transfer.response->body.getSize() + bytes > transfer.maxBytes)
    {
        transfer.response->tooLarge = true;
        return 0;   // ends the transfer
    }

    transfer.response->body.append (data, bytes);
    return bytes;
}

int checkCancel (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*> (user);
    return transfer.cancel != nullptr && transfer.cancel->load() ? 1 : 0;
}

// The network library's process-wide state (with it the TLS library's): made by the first
// transfer, freed when JUCE's GUI shuts down. In the plug-in that is when its last instance and
// its factory go, before a host unloads the library: state left there would be lost with it.
// Every transfer has ended by then (the update check waits for its own).
class NetworkLibrary : public juce::DeletedAtShutdown
{
public:
    static void initialise()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (instance == nullptr)
            instance = new NetworkLibrary();
    }

    ~NetworkLibrary() override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        curl_global_cleanup();
        instance = nullptr;
    }

private:
    NetworkLibrary() { curl_global_init (CURL_GLOBAL_DEFAULT); }

    static inline std::mutex mutex;
    static inline NetworkLibrary* instance = nullptr;
};
}

HttpResponse httpGet (const juce::String& address, int timeoutMs, size_t maxBytes, const std::atomic<bool>* cancel)
{
    HttpResponse response;
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (scheme != "https" && scheme != "http")
    {
        response.error = "Only http and https addresses can be fetched.";
        return response;
    }

    NetworkLibrary::initialise();
    std::unique_ptr<CURL, void (*) (CURL*)> curl (curl_easy_init(), curl_easy_cleanup);

    if (curl == nullptr)
    {
        response.error = "The network library could not start.";
        return response;
    }

    Transfer transfer { &response, maxBytes, cancel };
    const auto protocols = scheme.toStdString();
    auto* handle = curl.get();

    curl_easy_setopt (handle, CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, (long) juce::jmax (1, timeoutMs));
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) juce::jmax (1, timeoutMs));
    curl_easy_setopt (handle, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBytes);
    // A proxy from the environment has no business with the machine's own loopback address.
    curl_easy_setopt (handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);

    const auto result = curl_easy_perform (handle);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = (int) status;
    response.answered = status > 0;

    if (result == CURLE_FILESIZE_EXCEEDED)
        response.tooLarge = true;

    if (response.tooLarge)
        response.error = "The answer is larger than " + juce::String ((juce::int64) maxBytes) + " bytes.";
    else if (result != CURLE_OK)
        response.error = juce::String (curl_easy_strerror (result));

    return response;
}

// The programs started and not yet seen to end: each one is waited for, so none is left as a
// zombie. Deleted with the other shutdown objects (the programs themselves keep running).
struct StartedPrograms : juce::DeletedAtShutdown
{
    ~StartedPrograms() override { instance = nullptr; }

    static StartedPrograms& get()
    {
        if (instance == nullptr)
            instance = new StartedPrograms();
        return *instance;
    }

    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    static inline StartedPrograms* instance = nullptr;
};

bool startProgram (const juce::StringArray& arguments)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    auto& processes = StartedPrograms::get().processes;
    processes.erase (std::remove_if (processes.begin(), processes.end(),
                                     [] (const std::unique_ptr<juce::ChildProcess>& p) { return ! p->isRunning(); }),
                     processes.end());

    auto process = std::make_unique<juce::ChildProcess>();

    if (! process->start (arguments, 0))
        return false;

    processes.push_back (std::move (process));
    return true;
}
}
