#pragma once
// The canned-reply HTTP server (canned_http_server.py) run by a test: it
// answers fixed bytes and keeps every request it got.
//
//   CannedSoapServer server;
//   ASSERT_TRUE(server.Start()) << server.Error();
//   server.SetReply(CannedSoapServer::Http200(envelope));
//   ... call server.Url() ...
//   std::string request = server.Request(1);
#include <sys/types.h>

#include <string>

class CannedSoapServer {
public:
    CannedSoapServer();
    ~CannedSoapServer();
    CannedSoapServer(const CannedSoapServer&) = delete;
    CannedSoapServer& operator=(const CannedSoapServer&) = delete;

    /// Starts the server and waits until it listens.
    bool Start();
    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }
    std::string Url() const;

    /// The bytes every following request is answered with.
    void SetReply(const std::string& bytes);
    /// Following requests get no answer at all (true) or the reply (false).
    void SetSilent(bool silent);
    /// Following replies go out one byte every `ms` milliseconds (0: at once).
    void SetDrip(int ms);
    /// The n-th request received (from 1), whole; empty when there was none.
    std::string Request(int n) const;
    /// How many requests arrived so far.
    int RequestCount() const;

    /// An HTTP 200 reply of the SOAP content type around `body`.
    static std::string Http200(const std::string& body);
    /// A SOAP 1.1 envelope around `bodyContent` (with `header` as SOAP header when not empty),
    /// its namespace bound to `prefix`.
    static std::string Envelope(const std::string& bodyContent, const std::string& header = "",
                                const std::string& prefix = "SOAP-ENV");

private:
    std::string m_dir;
    std::string m_error;
    int m_port = 0;
    pid_t m_pid = -1;
};
