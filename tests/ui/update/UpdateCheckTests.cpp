#include "LoopbackServers.h"

#include "core/TrevantDocument.h"
#include "support/NotUtf8.h"
#include "support/TestWindow.h"
#include "core/files/XmlText.h"
#include "core/platform/WebAccess.h"
#include "ui/CommonBar.h"
#include "ui/TrevantMainComponent.h"
#include "ui/UpdateCheck.h"

#include <gtest/gtest.h>

using namespace UpdateCheck;

namespace
{
constexpr juce::int64 day = 86400000;
constexpr juce::int64 startOfTest = 1700000000000;   // the tests' clock, ms since 1970

std::string productList (const juce::String& version, const juce::String& page = "https://lumr-audio.com/tolvane")
{
    return ("<?xml version=\"1.0\"?><UpdateList><Products>"
            "<Product name=\"Other\" ver=\"9.9.9\" downloadpage=\"https://lumr-audio.com/other\"/>"
            "<Product name=\"Tolvane\" ver=\"" + version + "\" downloadpage=\"" + page + "\"/>"
            "</Products></UpdateList>").toStdString();
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = TestWindow::patientMs)
{
    return TestWindow::pumpUntil (condition, timeoutMs);
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("update-check");
        folder.createDirectory();
        settings.cacheFile = folder.getChildFile ("updates.xml");
        settings.endpoint = server.address();
        settings.timeoutMs = 1500;
        settings.clock = [this] { return now; };
    }

    void TearDown() override { folder.deleteRecursively(); }

    // A cache as a check would have written it, `age` ms ago.
    void writeCache (const juce::String& version, juce::int64 age)
    {
        auto root = XmlText::parse (juce::String (productList (version)));
        root->setAttribute ("downloadtime", juce::String (now - age));
        ASSERT_TRUE (XmlText::writeToFile (*root, settings.cacheFile));
    }

    void serve (const juce::String& statusLine, const std::string& body, juce::StringArray headers = {},
                LoopbackHttpServer::Behaviour behaviour = LoopbackHttpServer::Behaviour::answer)
    {
        server.setAnswer ({ statusLine, headers, body, behaviour });
    }

    juce::File folder;
    LoopbackHttpServer server;
    Settings settings;
    juce::int64 now = startOfTest;
};

//==============================================================================
TEST (UpdateVersions, ReadFromLeadingDigitsAndCompareNumerically)
{
    struct Case { const char* text; VersionTriple expected; };
    const Case cases[] = {
        { "1.6.1", { 1, 6, 1 } }, { "1.6", { 1, 6, 0 } }, { "1.6.1.4", { 1, 6, 1 } }, { "", { 0, 0, 0 } },
        { "v2.0", { 0, 0, 0 } }, { " 3.-2.+7x", { 3, -2, 7 } }, { "1.99999999999999.2", { 1, 999999999, 2 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_TRUE (parseVersion (c.text) == c.expected);
    }

    EXPECT_TRUE (parseVersion ("1.10.0") > parseVersion ("1.9.9"));
    EXPECT_TRUE (parseVersion ("1.6.1") < parseVersion ("1.7.0"));
    EXPECT_TRUE (parseVersion ("2.0.0") > parseVersion ("1.99.99"));
}

//==============================================================================
// When the cache is trusted and when it is fetched again; the fetch here counts and fails.
TEST_F (UpdateCheckTest, TheCacheIsUsedOnlyWhileItIsCurrent)
{
    struct Case
    {
        const char* listed;
        juce::int64 age;
        bool fetches;
        bool newer;
    };

    const Case cases[] = {
        { "1.7.0", 10 * day, false, true },
        { "1.7.0", 30 * day, false, true },
        { "1.7.0", 30 * day + 1, true, false },
        { "1.7.0", 31 * day, true, false },
        { "1.6.1", day, false, false },
        { "1.6.1", day + 1, true, false },
        { "1.6.1", 2 * day, true, false },
        { "1.5.9", 0, true, false },          // older than the running version
        { "2.0.0", 0, true, false },          // another major version only
        { "1.7.0", -1, true, false },         // stamped in the future: stale
        { "1.7.0", -400 * day, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.listed) + " aged " + juce::String (c.age));
        writeCache (c.listed, c.age);
        int fetches = 0;
        auto failing = [&fetches] (const juce::String&, int, size_t, const std::atomic<bool>*)
        {
            ++fetches;
            return Platform::HttpResponse {};
        };

        juce::String page;
        EXPECT_EQ (isNewerVersionAvailable (settings, "Tolvane", "1.6.1", page, failing), c.newer);
        EXPECT_EQ (fetches, c.fetches ? 1 : 0);
        EXPECT_EQ (page, c.newer ? "https://lumr-audio.com/tolvane" : "");
    }
}

TEST_F (UpdateCheckTest, TheCacheNamesTheProductWithItsExactCase)
{
    auto root = XmlText::parse ("<L><Products><P name=\"tolvane\" ver=\"1.9.0\" downloadpage=\"https://a.test/\"/>"
                                "<P name=\"Tolvane\" ver=\"2.1.0\"/></Products></L>");
    root->setAttribute ("downloadtime", juce::String (now));
    ASSERT_TRUE (XmlText::writeToFile (*root, settings.cacheFile));

    UpdateInfo info;
    EXPECT_TRUE (readUpdateCache (settings, "Tolvane", "1.6.1", info));
    EXPECT_EQ (info.sameMajorVersion, "0.0.0");
    EXPECT_EQ (info.downloadTime, now);

    // Not XML, no list, no entry: no usable cache, and nothing breaks.
    for (auto text : { "not xml <", "<L/>", "<L><Products/></L>" })
    {
        settings.cacheFile.replaceWithText (text);
        UpdateInfo other;
        EXPECT_FALSE (readUpdateCache (settings, "Tolvane", "1.6.1", other)) << text;
    }
}

//==============================================================================
// What the loopback server answers, and what becomes of the cache.
TEST_F (UpdateCheckTest, OnlyAProductListWithStatus200IsCached)
{
    const std::string good = productList ("1.8.0");
    const std::string big (UpdateCheck::defaultMaxBytes + 10, ' ');

    struct Case
    {
        const char* what;
        juce::String statusLine;
        std::string body;
        juce::StringArray headers;
        LoopbackHttpServer::Behaviour behaviour;
        bool cached;
    };

    const Case cases[] = {
        { "200 list", "HTTP/1.1 200 OK", good, {}, LoopbackHttpServer::Behaviour::answer, true },
        { "404 page that parses", "HTTP/1.1 404 Not Found", good, {}, LoopbackHttpServer::Behaviour::answer, false },
        { "500 page", "HTTP/1.1 500 Oops", good, {}, LoopbackHttpServer::Behaviour::answer, false },
        { "302 to a list", "HTTP/1.1 302 Found", "", { "Location: " + server.address ("/other.xml") },
          LoopbackHttpServer::Behaviour::answer, false },
        { "not XML", "HTTP/1.1 200 OK", "Products, but not XML <", {}, LoopbackHttpServer::Behaviour::answer, false },
        { "XML without Products", "HTTP/1.1 200 OK", "<UpdateList><Other/></UpdateList>", {},
          LoopbackHttpServer::Behaviour::answer, false },
        { "with a document type", "HTTP/1.1 200 OK", "<!DOCTYPE x [<!ENTITY e \"e\">]><L><Products/></L>", {},
          LoopbackHttpServer::Behaviour::answer, false },
        { "too big", "HTTP/1.1 200 OK", "<L><Products/>" + big + "</L>", {}, LoopbackHttpServer::Behaviour::answer, false },
        { "never answers", "", "", {}, LoopbackHttpServer::Behaviour::never, false },
        { "answers slowly", "", "", {}, LoopbackHttpServer::Behaviour::slowly, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settings.cacheFile.deleteFile();
        writeCache ("1.6.1", 2 * day);
        const auto before = settings.cacheFile.loadFileAsString();
        serve (c.statusLine, c.body, c.headers, c.behaviour);
        const int requestsBefore = (int) server.getRequestLines().size();

        juce::String error;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (downloadUpdateList (settings, error, fetchWithPlatform), c.cached);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        // Bounded by the deadline, whatever the server does.
        EXPECT_LT (elapsed, settings.timeoutMs + 1000.0);
        EXPECT_EQ ((int) server.getRequestLines().size(), requestsBefore + 1);   // no redirect followed
        EXPECT_EQ (error.isEmpty(), c.cached) << error;

        if (c.cached)
        {
            auto root = XmlText::parseFile (settings.cacheFile, (juce::int64) settings.maxBytes);
            ASSERT_NE (root, nullptr);
            EXPECT_EQ (root->getStringAttribute ("downloadtime"), juce::String (now));
            EXPECT_NE (root->getChildByName ("Products"), nullptr);
        }
        else
        {
            EXPECT_EQ (settings.cacheFile.loadFileAsString(), before);
        }
    }

    // Every request asked for the list with the time, so no cache on the way answers.
    for (auto& line : server.getRequestLines())
        EXPECT_EQ (line, "GET /updates.xml?d=" + juce::String (now) + " HTTP/1.1");
}

// A list holding bytes that are no UTF-8, of every family (in a product the check does not look
// for), is read as the program reads a file: cached, and the product looked for is found in it.
TEST_F (UpdateCheckTest, AListWithBytesThatAreNoUtf8IsReadAsAFileIs)
{
    for (const auto& sequence : NotUtf8::sequences())
    {
        SCOPED_TRACE (sequence.family);
        settings.cacheFile.deleteFile();
        auto list = productList ("1.8.0");
        list.insert (list.find ("Other") + 5, sequence.bytes);
        serve ("HTTP/1.1 200 OK", list);

        juce::String page;
        EXPECT_TRUE (isNewerVersionAvailable (settings, "Tolvane", "1.6.1", page));
        EXPECT_EQ (page, "https://lumr-audio.com/tolvane");
    }
}

TEST_F (UpdateCheckTest, AFreshListIsCachedWithHeaderAndWindowsLineEnds)
{
    serve ("HTTP/1.1 200 OK", productList ("1.8.0"));
    juce::String page;
    EXPECT_TRUE (isNewerVersionAvailable (settings, "Tolvane", "1.6.1", page));
    EXPECT_EQ (page, "https://lumr-audio.com/tolvane");

    const auto text = settings.cacheFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("downloadtime=\"" + juce::String (now) + "\""));

    // The next check a day later uses the cache: the server is not asked again.
    now += day;
    const auto requests = server.getRequestLines().size();
    page = {};
    EXPECT_TRUE (isNewerVersionAvailable (settings, "Tolvane", "1.6.1", page));
    EXPECT_EQ (server.getRequestLines().size(), requests);
}

TEST_F (UpdateCheckTest, ASelfSignedServerIsRefused)
{
    SelfSignedTlsServer tls;
    ASSERT_TRUE (tls.isReady());
    settings.endpoint = tls.address();

    juce::String error;
    EXPECT_FALSE (downloadUpdateList (settings, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_GE (tls.connections.load(), 1);          // it was asked
    EXPECT_EQ (tls.requestsReceived.load(), 0);     // and not trusted with the request
    EXPECT_FALSE (settings.cacheFile.exists());
}

//==============================================================================
TEST (UpdateEndpoint, ComesFromTheSettingsFileWhenUsable)
{
    struct Case { const char* endpoint; bool usable; };
    const Case cases[] = {
        { "https://updates.example.org/tolvane/updates.xml", true },
        { "https://updates.example.org:8443/updates.xml", true },
        { "http://127.0.0.1:8080/updates.xml", true },
        { "http://localhost:8080/updates.xml", true },
        { "http://[::1]:8080/updates.xml", true },
        { "http://updates.example.org/updates.xml", false },   // plain http leaves this machine
        { "http://127.0.0.1.example.org/updates.xml", false },
        { "ftp://updates.example.org/updates.xml", false },
        { "file:///etc/passwd", false },
        { "https://user@updates.example.org/updates.xml", false },
        { "https://updates.example.org/u pdates.xml", false },
        { "https://updates.example.org/updates.xml?x=1", false },
        { "https:///updates.xml", false },
        { "", false },
    };

    auto settingsFile = juce::File::createTempFile ("settings.xml");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.endpoint);
        EXPECT_EQ (isUsableEndpoint (c.endpoint), c.usable);

        juce::XmlElement root ("Tolvane");
        root.createNewChildElement ("UpdateCheck")->setAttribute ("endpoint", c.endpoint);
        ASSERT_TRUE (XmlText::writeToFile (root, settingsFile));
        EXPECT_EQ (readEndpointSetting (settingsFile), c.usable ? juce::String (c.endpoint) : juce::String (defaultEndpoint));
    }

    settingsFile.deleteFile();
    EXPECT_EQ (readEndpointSetting (settingsFile), juce::String (defaultEndpoint));
    EXPECT_TRUE (juce::String (defaultEndpoint).startsWith ("https://"));
}

TEST (UpdateEndpoint, SurvivesTheDocumentRewritingTheSettingsFile)
{
    const auto file = TrevantDocument::getSettingsFile();
    juce::XmlElement root ("Tolvane");
    root.createNewChildElement ("UpdateCheck")->setAttribute ("endpoint", "http://127.0.0.1:9/updates.xml");
    ASSERT_TRUE (XmlText::writeToFile (root, file));

    {
        TrevantDocument document;
        document.centreNoteNo = 50;
    }

    EXPECT_EQ (readEndpointSetting (file), "http://127.0.0.1:9/updates.xml");
    EXPECT_EQ (Settings::standard().endpoint, "http://127.0.0.1:9/updates.xml");
    EXPECT_EQ (Settings::standard().cacheFile, getMakerFolder().getChildFile ("updates.xml"));
    EXPECT_EQ (getMakerFolder().getFileName(), "LUMR AUDIO");
}

//==============================================================================
TEST (UpdatePage, OnlyPlainHttpsPagesReachTheLauncherAsOneArgument)
{
    std::vector<juce::StringArray> launched;
    auto record = [&launched] (const juce::StringArray& arguments) { launched.push_back (arguments); return true; };

    EXPECT_TRUE (openDownloadPage ("https://lumr-audio.com/products/tolvane?from=1.6.1#download", record));
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], juce::StringArray ({ "xdg-open", "https://lumr-audio.com/products/tolvane?from=1.6.1#download" }));

    const char* hostile[] = {
        "https://example.invalid/dl\"; touch /tmp/marker; echo \"",
        "https://example.invalid/$(touch /tmp/marker)",
        "https://example.invalid/`id`",
        "https://example.invalid/a b",
        "https://example.invalid/a'b",
        "https://example.invalid/\nx",
        "https://example.invalid/\\x",
        "http://example.invalid/",
        "file:///usr/bin/xterm",
        "/usr/bin/xterm",
        "--help",
        "javascript:alert(1)",
        "https://",
        "https://user@example.invalid/",
        "https://example.invalid/\xc3\xa9",
        "",
    };

    for (auto* page : hostile)
    {
        SCOPED_TRACE (page);
        EXPECT_FALSE (openDownloadPage (juce::String::fromUTF8 (page), record));
    }

    EXPECT_EQ (launched.size(), 1u);
}

TEST (UpdatePage, ProgramsStartWithoutAShell)
{
    const auto folder = juce::File::createTempFile ("launch");
    folder.createDirectory();
    const auto literal = folder.getChildFile ("page$(touch marker);x");

    ASSERT_TRUE (Platform::startProgram ({ "touch", literal.getFullPathName() }));
    ASSERT_TRUE (pumpUntil ([&] { return literal.existsAsFile(); }));
    EXPECT_FALSE (folder.getChildFile ("marker").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("marker").exists());
    EXPECT_FALSE (Platform::startProgram ({}));
    folder.deleteRecursively();
}

//==============================================================================
// The check as a window runs it: download on its own thread, answer on the message thread.
TEST_F (UpdateCheckTest, TheBackgroundCheckReportsANewerVersionOnTheMessageThread)
{
    serve ("HTTP/1.1 200 OK", productList ("1.7.2", "https://lumr-audio.com/get"));
    juce::Component owner;
    juce::String reported;
    bool onMessageThread = false;

    BackgroundCheck check (owner, settings, "Tolvane", "1.6.1", [&] (const juce::String& page)
    {
        reported = page;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    check.start();
    ASSERT_TRUE (pumpUntil ([&] { return reported.isNotEmpty(); }));
    EXPECT_EQ (reported, "https://lumr-audio.com/get");
    EXPECT_TRUE (onMessageThread);
    EXPECT_TRUE (settings.cacheFile.existsAsFile());

    // A second window finds the cache current and asks nobody.
    const auto requests = server.getRequestLines().size();
    juce::String again;
    BackgroundCheck second (owner, settings, "Tolvane", "1.6.1", [&] (const juce::String& page) { again = page; });
    second.start();
    EXPECT_FALSE (second.isDownloading());
    EXPECT_EQ (again, "https://lumr-audio.com/get");
    EXPECT_EQ (server.getRequestLines().size(), requests);
}

TEST_F (UpdateCheckTest, AnAnswerForAWindowThatIsGoneIsDropped)
{
    serve ("HTTP/1.1 200 OK", productList ("1.7.2"));
    bool called = false;
    auto owner = std::make_unique<juce::Component>();
    BackgroundCheck check (*owner, settings, "Tolvane", "1.6.1", [&] (const juce::String&) { called = true; });

    check.start();
    owner.reset();
    pumpUntil ([&] { return ! check.isDownloading(); });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (called);
    EXPECT_FALSE (settings.cacheFile.exists());
}

TEST_F (UpdateCheckTest, DeletingTheCheckStopsAHangingDownloadAtOnce)
{
    serve ("", "", {}, LoopbackHttpServer::Behaviour::never);
    settings.timeoutMs = 20000;
    juce::Component owner;
    bool called = false;

    auto check = std::make_unique<BackgroundCheck> (owner, settings, "Tolvane", "1.6.1",
                                                    [&] (const juce::String&) { called = true; });
    check->start();
    ASSERT_TRUE (pumpUntil ([&] { return server.connections.load() > 0; }));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    check.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (called);
}

//==============================================================================
// A window's check as the program runs it: the endpoint from the settings file, the cache in
// the maker's folder (none yet); both as they were again afterwards.
class WindowUpdateCheckTest : public UpdateCheckTest
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        settingsBefore = settingsFile.loadFileAsString();
        cacheBefore = cache.loadFileAsString();

        juce::XmlElement root ("Tolvane");
        root.createNewChildElement ("UpdateCheck")->setAttribute ("endpoint", server.address());
        ASSERT_TRUE (XmlText::writeToFile (root, settingsFile));
        cache.deleteFile();
    }

    void TearDown() override
    {
        settingsFile.replaceWithText (settingsBefore);
        cache.replaceWithText (cacheBefore);
        UpdateCheckTest::TearDown();
    }

    const juce::File settingsFile = TrevantDocument::getSettingsFile();
    const juce::File cache = getMakerFolder().getChildFile ("updates.xml");
    juce::String settingsBefore, cacheBefore;
};

// The whole road: the common bar shows "Update available", whose click opens the listed page.
TEST_F (WindowUpdateCheckTest, AWindowShowsUpdateAvailableForANewerVersion)
{
    serve ("HTTP/1.1 200 OK", productList ("1.7.0", "https://lumr-audio.com/tolvane/1.7.0"));

    {
        TrevantDocument document;
        TrevantMainComponent main (&document);
        juce::StringArray opened;
        main.openDownloadPage = [&opened] (const juce::String& page) { opened.add (page); };

        auto& button = main.getCommonBar().updateButton;
        ASSERT_TRUE (pumpUntil ([&] { return button.getButtonText().isNotEmpty(); }));
        EXPECT_EQ (button.getButtonText(), "Update available");
        EXPECT_FALSE (button.getBounds().isEmpty());
        EXPECT_EQ (server.getRequestLines().size(), 1u);

        button.triggerClick();
        pumpUntil ([&] { return ! opened.isEmpty(); });
        EXPECT_EQ (opened, juce::StringArray ("https://lumr-audio.com/tolvane/1.7.0"));
    }

    EXPECT_TRUE (cache.existsAsFile());
}

// A window closed while its check waits for a server that never answers: it goes at once, and
// the answer, had it come, would find nobody to tell.
TEST_F (WindowUpdateCheckTest, AWindowClosedDuringItsCheckGoesAtOnce)
{
    serve ("", "", {}, LoopbackHttpServer::Behaviour::never);
    const int connectionsBefore = server.connections.load();

    {
        TrevantDocument document;
        auto main = std::make_unique<TrevantMainComponent> (&document);
        ASSERT_TRUE (pumpUntil ([&] { return server.connections.load() > connectionsBefore; }));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        main.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    EXPECT_FALSE (cache.exists());
}
}
