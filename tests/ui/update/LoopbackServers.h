#pragma once

#include <juce_core/juce_core.h>

#include <gnutls/gnutls.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Servers on 127.0.0.1 for the update check's tests: no test ever reaches the network.

// Accepts connections on a free port of 127.0.0.1, one at a time, on a thread of its own.
class LoopbackListener : protected juce::Thread
{
public:
    std::atomic<int> connections { 0 };

    int getPort() const { return listener.getBoundPort(); }

protected:
    explicit LoopbackListener (const juce::String& name) : juce::Thread (name) {}

    // Starts accepting; false when no port could be had.
    bool listen()
    {
        if (! listener.createListener (0, "127.0.0.1"))
            return false;
        startThread();
        return true;
    }

    // Derived destructors call this first, so no connection is served by a half-deleted server.
    void stopListening()
    {
        signalThreadShouldExit();
        stopThread (10000);
    }

    virtual void serve (juce::StreamingSocket& client) = 0;

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
            {
                ++connections;
                serve (*client);
            }
        }
    }

    juce::StreamingSocket listener;
};

// A tiny HTTP server: answers every request with the answer set last, one connection at a time.
class LoopbackHttpServer : public LoopbackListener
{
public:
    enum class Behaviour
    {
        answer,     // the status line, headers and body at once
        never,      // reads the request and says nothing until the client gives up
        slowly      // a 200 with a huge length, then one byte every 50 ms
    };

    struct Answer
    {
        juce::String statusLine { "HTTP/1.1 200 OK" };
        juce::StringArray headers;
        std::string body;
        Behaviour behaviour = Behaviour::answer;
    };

    LoopbackHttpServer() : LoopbackListener ("Loopback HTTP") { listen(); }
    ~LoopbackHttpServer() override { stopListening(); }

    juce::String address (const juce::String& path = "/updates.xml") const
    {
        return "http://127.0.0.1:" + juce::String (getPort()) + path;
    }

    void setAnswer (Answer newAnswer)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answer = std::move (newAnswer);
    }

    std::vector<juce::String> getRequestLines() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requestLines;
    }

private:
    void serve (juce::StreamingSocket& client) override
    {
        std::string request;
        char buffer[1024];

        while (request.find ("\r\n\r\n") == std::string::npos && ! threadShouldExit())
        {
            if (client.waitUntilReady (true, 50) <= 0)
                continue;

            const int n = client.read (buffer, (int) sizeof (buffer), false);
            if (n <= 0)
                return;
            request.append (buffer, (size_t) n);
        }

        Answer current;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            requestLines.push_back (juce::String (request.substr (0, request.find ("\r\n"))));
            current = answer;
        }

        if (current.behaviour == Behaviour::never)
        {
            while (! threadShouldExit() && client.isConnected())
                if (client.waitUntilReady (true, 50) > 0 && client.read (buffer, 1, false) <= 0)
                    return;
            return;
        }

        juce::String head = current.statusLine + "\r\n";
        for (auto& header : current.headers)
            head << header << "\r\n";

        if (current.behaviour == Behaviour::slowly)
        {
            head << "Content-Length: 100000000\r\nConnection: close\r\n\r\n";
            send (client, head.toStdString());

            while (! threadShouldExit() && send (client, "<"))
                juce::Thread::sleep (50);
            return;
        }

        head << "Content-Length: " << (int) current.body.size() << "\r\nConnection: close\r\n\r\n";
        send (client, head.toStdString() + current.body);
    }

    static bool send (juce::StreamingSocket& client, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const int n = client.write (bytes.data() + done, (int) juce::jmin ((size_t) 65536, bytes.size() - done));
            if (n <= 0)
                return false;
            done += (size_t) n;
        }
        return true;
    }

    mutable std::mutex mutex;
    Answer answer;
    std::vector<juce::String> requestLines;
};

// A TLS server whose certificate is signed by nobody the system trusts: every handshake should
// be refused by a client that checks certificates.
class SelfSignedTlsServer : public LoopbackListener
{
public:
    SelfSignedTlsServer() : LoopbackListener ("Loopback TLS")
    {
        gnutls_global_init();
        gnutls_certificate_allocate_credentials (&credentials);

        const gnutls_datum_t cert { (unsigned char*) certificatePem, (unsigned int) std::strlen (certificatePem) };
        const gnutls_datum_t key { (unsigned char*) keyPem, (unsigned int) std::strlen (keyPem) };
        ready = gnutls_certificate_set_x509_key_mem (credentials, &cert, &key, GNUTLS_X509_FMT_PEM) >= 0 && listen();
    }

    ~SelfSignedTlsServer() override
    {
        stopListening();
        gnutls_certificate_free_credentials (credentials);
        gnutls_global_deinit();
    }

    bool isReady() const { return ready; }
    juce::String address() const { return "https://127.0.0.1:" + juce::String (getPort()) + "/updates.xml"; }

    std::atomic<int> requestsReceived { 0 };

private:
    void serve (juce::StreamingSocket& client) override
    {
        gnutls_session_t session = nullptr;
        gnutls_init (&session, GNUTLS_SERVER);
        gnutls_set_default_priority (session);
        gnutls_credentials_set (session, GNUTLS_CRD_CERTIFICATE, credentials);
        gnutls_transport_set_int (session, client.getRawSocketHandle());
        gnutls_handshake_set_timeout (session, 5000);
        gnutls_record_set_timeout (session, 5000);

        int result;
        do
            result = gnutls_handshake (session);
        while (result < 0 && gnutls_error_is_fatal (result) == 0);

        // A client that checks certificates may finish the handshake and only then look at
        // the certificate: what counts is whether it sends its request.
        char request[1024];
        if (result >= 0 && gnutls_record_recv (session, request, sizeof (request)) > 0)
        {
            ++requestsReceived;
            const std::string body = "<List><Products><P name=\"Tolvane\" ver=\"1.9.0\" downloadpage=\"https://x.test/\"/></Products></List>";
            const auto reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string (body.size())
                               + "\r\nConnection: close\r\n\r\n" + body;
            gnutls_record_send (session, reply.data(), reply.size());
            gnutls_bye (session, GNUTLS_SHUT_WR);
        }

        gnutls_deinit (session);
    }

    static constexpr const char* keyPem =
        "-----BEGIN PRIVATE KEY-----\n"
        "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgkl2h5sB+XqG3bR3A\n"
        "p46BPhcHaRtFtJbFWYVgjaOWp0KhRANCAAQTR0htlvqxhXFl3GwFrROwSNS22npX\n"
        "2e6AfnTrpco+yYS/mlbMteH0srvsFfIymWBmaDRJhw49GcIu5n5+deZ4\n"
        "-----END PRIVATE KEY-----\n";

    static constexpr const char* certificatePem =
        "-----BEGIN CERTIFICATE-----\n"
        "MIIBmjCCAUGgAwIBAgIUfHvcpN2D0G7NMHUkvFNR5zT/yvIwCgYIKoZIzj0EAwIw\n"
        "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzE0NTkzMVoYDzIxMjYxMTE5\n"
        "MTQ1OTMxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
        "PQMBBwNCAAQTR0htlvqxhXFl3GwFrROwSNS22npX2e6AfnTrpco+yYS/mlbMteH0\n"
        "srvsFfIymWBmaDRJhw49GcIu5n5+deZ4o28wbTAdBgNVHQ4EFgQUdmnqxOlbMzgl\n"
        "N2GeG6AENX1Jj0MwHwYDVR0jBBgwFoAUdmnqxOlbMzglN2GeG6AENX1Jj0MwDwYD\n"
        "VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI\n"
        "zj0EAwIDRwAwRAIgcoT9We1f5gnmy5C4IsV0JNU6E6lhvSXuLToD9vhn/VICIARl\n"
        "eEDd0T1JNLB7kQOvwpvuGXlictur7juf9DKBkmpM\n"
        "-----END CERTIFICATE-----\n";

    gnutls_certificate_credentials_t credentials = nullptr;
    bool ready = false;
};
