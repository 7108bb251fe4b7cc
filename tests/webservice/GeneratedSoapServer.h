#pragma once
// The web service's server side, generated from the same contract and run
// in the test's process on 127.0.0.1 (one accept thread, one request at a
// time), for real round trips of the client binding.
//
//   GeneratedSoapServer server;                 // or GeneratedSoapServer(certs) for https
//   ASSERT_TRUE(server.Start()) << server.Error();
//   client.SetEndpoint(server.Url());
#include <atomic>
#include <memory>
#include <string>
#include <thread>

struct GeneratedSoapServerTls {
    /// PEM holding the server's key and then its certificate.
    std::string keyAndCertificate;
};

class GeneratedSoapServer {
public:
    GeneratedSoapServer();
    explicit GeneratedSoapServer(GeneratedSoapServerTls tls);
    ~GeneratedSoapServer();
    GeneratedSoapServer(const GeneratedSoapServer&) = delete;
    GeneratedSoapServer& operator=(const GeneratedSoapServer&) = delete;

    /// Binds `port` of `host` (a free port of 127.0.0.1 by default) and starts accepting.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }
    /// The endpoint on this server, reached through `host`.
    std::string Url(const std::string& host = "127.0.0.1") const;
    /// Requests served so far.
    int Served() const { return m_served.load(); }

    class Service;

private:
    void AcceptLoop();

    GeneratedSoapServerTls m_tls;
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_served{0};
    std::string m_error;
    int m_port = 0;
};
