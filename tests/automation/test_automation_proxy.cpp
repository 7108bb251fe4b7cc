// A proxy document set through the automation reader routes a real sign-in
// through a real proxy (HTTP CONNECT and SOCKS5, with credentials), TLS still
// checked against the XMPP domain; a proxy that refuses the credentials lets
// no sign-in pass by it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AutomationDocuments.h"
#include "DaxJabberJob.h"
#include "event_pump.h"
#include "imcore_fixture.h"
#include "prosody_server.h"
#include "wait_limits.h"
#include "xmpp_signin.h"

namespace fs = std::filesystem;
using talvix::test::ProsodyServer;

namespace {

/// tunnel_proxy.py on a free loopback port, ended by its pid.
class TunnelProxy {
public:
    // Starts the script, then polls the ready file until it holds a port. If the fork fails or the
    // deadline passes, the port stays 0, which the tests check before they go on.
    explicit TunnelProxy(const std::string& dir) : m_log(dir + "/tunnels.log"), m_ready(dir + "/proxy.port") {
        std::vector<std::string> args{"/usr/bin/python3", TALVIX_TUNNEL_PROXY, "--ready", m_ready, "--log", m_log,
                                      "--user", "proxy-user", "--password", "proxy-pw"};
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<char*> argv;
            // The pointers lead into the child's own copy of the strings, which stays alive until
            // execv replaces the process; execv needs the closing null.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers the
            // child inherited from the test process.
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(talvix::test::kSlowWaitMs);
        while (m_pid > 0 && m_port == 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_ready);
            // A missing or still empty file leaves the port at 0, so the loop tries again after 20
            // ms.
            if (!(in >> m_port)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~TunnelProxy() {
        // After a failed fork the pid is -1, and kill with -1 would signal every process the test
        // may signal.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        // Reaps the child, so the proxy has ended before the test goes on and no zombie is left.
        waitpid(m_pid, nullptr, 0);
    }
    int Port() const { return m_port; }
    // Reads the whole log afresh on each call; a log that is missing or empty gives an empty
    // string.
    std::string Tunnels() const {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_log;
    std::string m_ready;
    pid_t m_pid = -1;
    int m_port = 0;
};

class AutomationProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}};
        s_server = std::make_unique<ProsodyServer>(options);
        // A null pointer records the failed start, and SetUp then fails each test before it can
        // use the server.
        if (!s_server->Start()) s_server.reset();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override { ASSERT_TRUE(s_server) << "prosody did not start"; }
    void TearDown() override { DaxJabberJob::Release(); }

    static std::unique_ptr<ProsodyServer> s_server;
};
std::unique_ptr<ProsodyServer> AutomationProxy::s_server;

// The values go in unescaped, so a password must not hold an apostrophe, an ampersand or a
// less-than sign.
std::string ProxyDocument(int type, int port, const char* password) {
    return "<proxy>\n<type>" + std::to_string(type) + "</type><address addr='127.0.0.1' port='" +
           std::to_string(port) + "'/><auth username='proxy-user' password='" + password + "'/></proxy>";
}

}  // namespace

TEST_F(AutomationProxy, SignInGoesThroughTheProxyTheDocumentNames) {
    const struct {
        const char* name;
        int type;
        const char* tunnel;
    } cases[] = {{"http", 4, "http proxy-user 127.0.0.1:"}, {"socks5", 1, "socks5 proxy-user 127.0.0.1:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the logs apart: a tunnel of the http case cannot
        // satisfy the socks5 one. The proxy is declared later, so it ends before its folder object
        // goes.
        talvix::test::TempAppHome home;
        TunnelProxy proxy(home.Dir());
        ASSERT_NE(proxy.Port(), 0) << "the proxy did not start";
        ASSERT_TRUE(talvix::automation::ApplyProxyDocument(ProxyDocument(c.type, proxy.Port(), "proxy-pw")));
        EXPECT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret", talvix::test::kSlowWaitMs)) << s_server->Log();
        // The sign-in alone would also succeed over a direct connection; the logged tunnel to the
        // server's port shows that it went through the proxy.
        EXPECT_NE(proxy.Tunnels().find(c.tunnel + std::to_string(s_server->Port())), std::string::npos)
            << proxy.Tunnels();
        // TearDown runs only after the whole loop, so the job is released here too, between the
        // cases.
        DaxJabberJob::Release();
    }
}

TEST_F(AutomationProxy, AProxyRefusingTheCredentialsStopsTheSignIn) {
    talvix::test::TempAppHome home;
    TunnelProxy proxy(home.Dir());
    ASSERT_NE(proxy.Port(), 0) << "the proxy did not start";
    // Stands before the sign-in starts, so that the first event cannot be missed.
    talvix::test::EventRecorder recorder;
    ASSERT_TRUE(talvix::automation::ApplyProxyDocument(ProxyDocument(4, proxy.Port(), "wrong")));
    ASSERT_TRUE(talvix::test::StartSignIn(*s_server, "alice", "secret"));
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return !recorder.records.empty(); }, talvix::test::kSlowWaitMs));
    // The way to the server never opened: the attempt failed to connect.
    EXPECT_EQ(recorder.records[0].type, jabEVT_JABBER_CONNECTION_LOST);
    EXPECT_EQ(recorder.records[0].text, "loginfailed");
    EXPECT_FALSE(DaxJabberJob::GetInstance()->IsConnected());
    // No tunnel was logged. An absent log reads the same, so this counts only because the port
    // check above showed the proxy running.
    EXPECT_EQ(proxy.Tunnels(), "");
}
