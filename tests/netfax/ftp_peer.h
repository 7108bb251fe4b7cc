#pragma once
// A private FTP store on loopback for the fax tests and benchmark
// (pyftpdlib, tests/netfax/ftp_peer.py): one account, a temporary root,
// a free port, plain or TLS with the localhost certificate of the test CA.
#include <sys/types.h>

#include <string>

namespace talvix::test {

class FtpPeer {
public:
    struct Options {
        bool tls = true;
        std::string user = "fax";
        std::string password = "store-pass";
    };

    explicit FtpPeer(Options options);
    FtpPeer() : FtpPeer(Options{}) {}
    ~FtpPeer();
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    /// Starts the store and waits until it listens; false (see Error()) otherwise.
    bool Start();
    void Stop();

    int Port() const { return m_port; }
    /// "ftp://localhost:<port>/".
    std::string Url() const;
    const std::string& Root() const { return m_root; }
    /// The CA that signed the store's certificate (empty without TLS).
    const std::string& CaFile() const { return m_caFile; }
    const std::string& Error() const { return m_error; }
    /// The bytes of a file in the root ("" when missing).
    std::string ReadStored(const std::string& name) const;

private:
    Options m_options;
    std::string m_dir;   // root and ready file live here
    std::string m_root;
    std::string m_caFile;
    std::string m_error;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace talvix::test
