// Two talvix-testpeer processes against the test server's upload service:
// chat lines and a file from one user to the other, same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "prosody_server.h"
#include "test_peer_process.h"

namespace {

using talvix::test::ProsodyServer;
using talvix::test::TestPeerProcess;

// One server is started for the whole suite and shared through s_server, while each test starts
// its own peer processes against it. Messages and files therefore cross between real processes and
// not within the test.
class TestPeerTransfer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"bob", "secret"}};
        o.upload = true;
        s_server = std::make_unique<ProsodyServer>(o);
        ASSERT_TRUE(s_server->Start()) << s_server->Error();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    static std::unique_ptr<ProsodyServer> s_server;
};
std::unique_ptr<ProsodyServer> TestPeerTransfer::s_server;

TEST_F(TestPeerTransfer, ChatAndFileReachTheOtherPeer) {
    TestPeerProcess alice(*s_server, "alice", "secret");
    TestPeerProcess bob(*s_server, "bob", "secret");
    ASSERT_TRUE(alice.Start()) << alice.Error();
    ASSERT_TRUE(bob.Start()) << bob.Error();

    EXPECT_EQ(alice.Command("chat bob@localhost hello there"), "ok");
    EXPECT_EQ(bob.Command("wait-chat 10000"), "ok " + alice.Jid() + " hello there");

    // The space in the name checks that the peer reads the rest of the command line as the path
    // and that the name arrives whole on the other side.
    const std::string path = alice.Downloads() + "/data file.bin";
    // 300 KiB plus 7 is 307207 bytes, which fills no power-of-two block evenly, so a lost short
    // tail would show. The fixed seed gives the same bytes in each run.
    std::string bytes(300 * 1024 + 7, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the peer is told to send it.
    std::ofstream(path, std::ios::binary) << bytes;

    EXPECT_EQ(alice.Command("send bob@localhost " + path).rfind("ok sid-", 0), 0u);
    const std::string answer = bob.Command("accept 20000");
    ASSERT_EQ(answer.rfind("ok data file.bin ", 0), 0u) << answer;
    // The spaces on both sides make the size match as a whole field, not as digits inside a longer
    // number.
    EXPECT_NE(answer.find(" " + std::to_string(bytes.size()) + " "), std::string::npos) << answer;
    std::ifstream got(bob.Downloads() + "/data file.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), bytes);
}

TEST_F(TestPeerTransfer, BadCommandsAnswerAnError) {
    TestPeerProcess bob(*s_server, "bob", "secret");
    ASSERT_TRUE(bob.Start()) << bob.Error();
    // An unknown word, a file that does not exist, a command without its arguments and an accept
    // with nothing offered. One process answers all four, so each error must leave it ready for
    // the next line.
    for (const char* line : {"frobnicate", "send bob@localhost /no/such/file", "chat", "accept 100"})
        EXPECT_EQ(bob.Command(line).rfind("error ", 0), 0u) << line;
}

}  // namespace
