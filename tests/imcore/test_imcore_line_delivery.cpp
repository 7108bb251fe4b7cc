// The user's lines on their way, counted as the server counts the stream:
// each is reported delivered once the server confirmed it (its acknowledgement
// count with stream management, the answer to a later ping without), among
// stanzas of every other kind this client sends: its own requests and
// presences written as text, and what gloox answers by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JabberSession.h"
#include "bare_xmpp_client.h"
#include "prosody_server.h"
#include "wait_limits.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::ProsodyServer;

namespace {

/// What the session reports, taken off its backlog at once.
class Reports {
public:
    chatkernel::JabberSession::ResultFn Callback() {
        return [this](chatkernel::SessionResult&& r) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_backlog) m_backlog->Take(chatkernel::ReceiveBacklog::SizeOf(r));
            if (r.kind == chatkernel::SessionResult::SignedIn) ++m_signedIn;
            if (r.kind == chatkernel::SessionResult::LineDelivered) m_delivered.insert(r.text);
            if (r.kind == chatkernel::SessionResult::LineNotDelivered) ++m_notDelivered;
            r.ticket.Finish();
        };
    }
    void Attach(std::shared_ptr<chatkernel::ReceiveBacklog> backlog) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_backlog = std::move(backlog);
    }
    int SignedIn() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signedIn;
    }
    std::set<std::string> Delivered() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_delivered;
    }
    int NotDelivered() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notDelivered;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<chatkernel::ReceiveBacklog> m_backlog;
    int m_signedIn = 0;
    std::set<std::string> m_delivered;
    int m_notDelivered = 0;
};

template <class Pred>
bool WaitFor(Pred done, int timeoutMs = kSlowWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class LineDelivery : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(LineDelivery, EachLineIsReportedOnceTheServerConfirmedIt) {
    ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"bob", "secret"}};
    o.offline = true;
    o.streamManagement = GetParam();
    ProsodyServer server(o);
    ASSERT_TRUE(server.Start()) << server.Error();

    Reports reports;
    chatkernel::JabberSession session(reports.Callback());
    reports.Attach(session.Backlog());
    chatkernel::SessionParams p;
    p.user = "alice";
    p.domain = "localhost";
    p.host = "127.0.0.1";
    p.port = server.Port();
    p.resource = "core";
    p.password = "secret";
    p.caFiles = {server.CaFile()};
    session.Connect(p, 1);
    ASSERT_TRUE(WaitFor([&] { return reports.SignedIn() == 1; })) << server.Log();

    BareXmppClient bob("bob", "localhost", "secret", "peer", "127.0.0.1", server.Port(), server.CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    constexpr int kLines = 30;
    std::vector<std::string> ids;
    for (int i = 0; i < kLines; ++i) {
        const std::string id = "line-" + std::to_string(i);
        ids.push_back(id);
        ASSERT_TRUE(session.SendLine("<message to='bob@localhost' type='chat' id='" + id + "'><body>line " +
                                         std::to_string(i) + "</body></message>",
                                     id));
        // Stanzas of other kinds between the lines: a presence and a request
        // written as text, and a request gloox answers by itself (counted by gloox).
        if (i % 3 == 0) session.Send("<presence><status>" + std::to_string(i) + "</status></presence>");
        if (i % 5 == 0) session.Send("<iq type='get' id='ping-" + std::to_string(i) + "' to='localhost'><ping xmlns='urn:xmpp:ping'/></iq>");
        if (i % 7 == 0)
            bob.Send("<iq type='get' id='disco-" + std::to_string(i) +
                     "' to='alice@localhost/core'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>");
    }
    ASSERT_TRUE(WaitFor([&] { return reports.Delivered().size() == ids.size(); }))
        << reports.Delivered().size() << " of " << kLines << " lines reported delivered\n" << server.Log();
    for (const std::string& id : ids) EXPECT_EQ(reports.Delivered().count(id), 1u) << id;
    EXPECT_EQ(reports.NotDelivered(), 0);
    // The colleague has them all.
    ASSERT_FALSE(bob.WaitForMessage([](const std::string& m) { return m.find("line 29<") != std::string::npos; },
                                    kSlowWaitMs)
                     .empty());
    session.Stop();
}

INSTANTIATE_TEST_SUITE_P(Server, LineDelivery, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "StreamManagement" : "NoStreamManagement");
                         });
