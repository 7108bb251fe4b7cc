#pragma once
// Runs talvix-testpeer (another user, a process of its own) for a test and
// talks to it line by line.
//
//   talvix::test::TestPeerProcess bob(server, "bob", "secret");
//   ASSERT_TRUE(bob.Start()) << bob.Error();
//   bob.Send("accept 20000");             // answer comes later
//   ... PumpUntil([&] { return bob.ReadLine(0, &answer); }) ...
//   EXPECT_EQ(bob.Command("chat alice@localhost hi"), "ok");
#include <sys/types.h>

#include <string>

namespace talvix::test {

class ProsodyServer;

class TestPeerProcess {
public:
    TestPeerProcess(const ProsodyServer& server, std::string user, std::string password);
    ~TestPeerProcess();
    TestPeerProcess(const TestPeerProcess&) = delete;
    TestPeerProcess& operator=(const TestPeerProcess&) = delete;

    /// Starts the peer and waits until it is signed in.
    bool Start(int timeoutMs = 20000);
    /// Writes one command line.
    void Send(const std::string& line);
    /// One answer line; with 0 ms it only takes a line already there. False when none came.
    bool ReadLine(int timeoutMs, std::string* line);
    /// Send and wait for the answer ("" when none came in time).
    std::string Command(const std::string& line, int timeoutMs = 20000);
    /// The peer's full JID once started.
    const std::string& Jid() const { return m_jid; }
    /// The folder its downloads go to.
    const std::string& Downloads() const { return m_downloads; }
    /// Its chat picture cache (the pictures it inserted and fetched).
    std::string PictureCache() const { return m_downloads + "/ImageCache"; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_user, m_password, m_domain, m_ca, m_jid, m_downloads, m_error, m_buffer;
    int m_port = 0;
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
};

/// The talvix-testpeer program of this build.
std::string TestPeerProgram();

}  // namespace talvix::test
