// A colleague who sends what breaks the stream limits, through the real
// server: a chat message whose XHTML-IM body nests 70 elements. It costs
// that message only: alice stays signed in, later messages arrive, offline
// messages that came with it are all stored, and the sender is logged once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DaxChatRoom.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "JabberEventTypes.h"
#include "MessageManager.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "signed_in_topframe.h"

using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::LossWatch;
using talvix::test::PumpUntil;

namespace {

/// A chat from bob to alice whose XHTML-IM body nests `depth` elements, the
/// message itself counted as the first.
std::string NestedChat(int depth, const std::string& body) {
    std::string xhtml = "<html xmlns='http://jabber.org/protocol/xhtml-im'><body xmlns='http://www.w3.org/1999/xhtml'>";
    const int spans = depth - 3;  // message, html and body are the first three levels
    for (int i = 0; i < spans; ++i) xhtml += "<span>";
    xhtml += body;
    for (int i = 0; i < spans; ++i) xhtml += "</span>";
    xhtml += "</body></html>";
    return "<message to='alice@localhost' type='chat'><body>" + body + "</body>" + xhtml + "</message>";
}

std::string Chat(const std::string& body) {
    return "<message to='alice@localhost' type='chat'><body>" + body + "</body></message>";
}


/// Standard error of this process, copied to a file while it lives.
class StderrCapture {
public:
    StderrCapture() : m_path(std::string(P_tmpdir) + "/talvix-hostile-peer-XXXXXX") {
        m_fd = mkstemp(&m_path[0]);
        fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_fd, STDERR_FILENO);
    }
    ~StderrCapture() {
        Restore();
        close(m_fd);
        unlink(m_path.c_str());
    }
    std::string Text() {
        fflush(stderr);
        std::ifstream in(m_path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void Restore() {
        if (m_saved < 0) return;
        fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

private:
    std::string m_path;
    int m_fd = -1;
    int m_saved = -1;
};

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

class TopFrameHostilePeer : public talvix::test::SignedInTopFrame<TopFrameHostilePeer> {
public:
    static ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob"}, talvix::test::kFixture);
    }

protected:
    static bool HasLine(const wxString& text) {
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
        if (!room) return false;
        for (const ChatLine& line : room->GetLines())
            if (line.text == text) return true;
        return false;
    }
    static bool Stored(const wxString& text) {
        for (const MessageRecord& r : DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 50))
            if (r.body == text) return true;
        return false;
    }
};

TEST_F(TopFrameHostilePeer, DeepMessagesFromBobCostThoseMessagesOnly) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    LossWatch watch;
    StderrCapture log;
    // Six in a row: the attack that kept alice offline a quarter of the time.
    for (int i = 0; i < 6; ++i) bob->Send(NestedChat(70, "deep " + std::to_string(i)));
    bob->Send(NestedChat(62, "deep but allowed"));
    bob->Send(Chat("after the deep ones"));
    ASSERT_TRUE(PumpUntil([] { return HasLine("after the deep ones"); }, kSlowWaitMs));
    const std::string text = log.Text();
    log.Restore();
    EXPECT_EQ(watch.losses, 0);
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
    EXPECT_TRUE(HasLine("deep but allowed"));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Stored("deep " + std::to_string(i))) << i;
    // Told once for bob, with the limit he broke.
    EXPECT_EQ(Count(text, "bob@localhost/desk' skipped"), 1) << text;
    EXPECT_NE(text.find("nested more than 64"), std::string::npos) << text;

    // The session is whole: alice's messages still reach bob.
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_TRUE(room);
    room->SetInput("still here");
    ASSERT_TRUE(room->SendInput());
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        got = bob->WaitForMessage([](const std::string& m) { return talvix::test::Has(m, "still here"); }, 0);
        return !got.empty();
    }, kSlowWaitMs));
}

TEST_F(TopFrameHostilePeer, OfflineMessagesWithADeepOneAmongThemAllArriveButIt) {
    DaxJabberJob::Release();  // alice goes offline
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    bob->Send(Chat("offline one"));
    bob->Send(Chat("offline two"));
    bob->Send(NestedChat(70, "offline deep"));
    bob->Send(Chat("offline four"));
    ASSERT_TRUE(bob->Sync(kSlowWaitMs));  // the server has stored all four

    LossWatch watch;
    ASSERT_TRUE(SignInAlice());
    ASSERT_TRUE(PumpUntil([] { return Stored("offline one") && Stored("offline two") && Stored("offline four"); },
                          kSlowWaitMs));
    EXPECT_FALSE(Stored("offline deep"));
    EXPECT_EQ(watch.losses, 0);
    EXPECT_TRUE(DaxJabberJob::GetInstance()->IsConnected());
}
