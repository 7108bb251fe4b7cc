// Contacts' presence through the real server into a signed-in client: one
// colleague flipping between available and away, one address with
// thousands of resources, many contacts changing at once, and the quit
// while notices wait. The notices stay within their bounds and show the
// latest state, the roster shows it too, and the GUI keeps answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <wx/timer.h>

#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "PresenceNotices.h"
#include "RosterContacts.h"
#include "ToasterBox.h"
#include "event_pump.h"
#include "signed_in_topframe.h"

using talvix::test::kSanitizerSlowdown;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

// The longest the GUI may go without answering: a freeze lasts seconds to
// minutes; a loaded test machine preempts the GUI thread now and then.
constexpr double kLongestAnswerMs = 2000.0 * kSanitizerSlowdown;
constexpr int kContacts = 40;  // alice's contacts without an account, announced by the server

std::string Contact(int i) {
    return "c" + std::to_string(i) + "@localhost";
}

/// Toasters open: alive and not closed (a closed one waits for the next idle time to be deleted).
int OpenToasters() {
    int open = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<ToasterBox*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) ++open;
    return open;
}

/// The longest the GUI thread went without turning, the most toasters alive
/// at once and every notice window one person had, seen by a short timer.
class NoticeWatch : public wxEvtHandler {
public:
    NoticeWatch(PresenceNotices& notices, wxString person) : m_notices(notices), m_person(std::move(person)) {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = std::chrono::steady_clock::now();
            if (m_last != std::chrono::steady_clock::time_point())
                longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
            mostToasters = std::max(mostToasters, OpenToasters());
            if (ToasterBox* notice = m_notices.NoticeOf(m_person)) personNotices.insert(notice);
        });
        m_timer.SetOwner(this);
        m_timer.Start(20);
    }
    ~NoticeWatch() override { m_timer.Stop(); }
    double longestMs = 0;
    int mostToasters = 0;
    std::set<ToasterBox*> personNotices;

private:
    PresenceNotices& m_notices;
    wxString m_person;
    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
};

/// The texts of the toasters alive, for a failure's message.
std::string ToasterTexts() {
    std::string texts;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<ToasterBox*>(w))
            texts += t->GetText().utf8_string() + (t->IsBeingDeleted() ? " (deleted)" : "") + "\n";
    return texts;
}

/// A push through the server's test service: `presence` goes out as the server sends it.
std::string Pushed(int id, const std::string& presence) {
    return "<iq type='set' id='push" + std::to_string(id) + "' to='localhost'><push xmlns='urn:talvix:push'>" +
           presence + "</push></iq>";
}

}  // namespace

class NoticesPresence : public talvix::test::SignedInTopFrame<NoticesPresence> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob", "carol"}, talvix::test::kFixture);
        std::vector<talvix::test::RosterEntry>& alice = o.rosters["alice"];
        alice.push_back({"bob@localhost", "Bob", "", "both"});
        for (int i = 0; i < kContacts; ++i) alice.push_back({Contact(i), "Contact " + std::to_string(i), "", "both"});
        o.rosters["bob"] = {{"alice@localhost", "Alice", "", "both"}};
        o.pushers = {"carol@localhost"};  // the server's own announcements, made in the test
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        RosterContacts* roster = RosterContacts::GetInstance();
        ASSERT_TRUE(PumpUntil([&] { return roster->IsLoaded() && roster->IsContact("bob@localhost"); }, kSlowWaitMs));
        m_alice = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();
        ASSERT_NE(m_alice.find('/'), std::string::npos) << m_alice;
    }
    static PresenceNotices& Notices() { return DaxMainFrame::GetTopFrame()->GetPresenceNotices(); }
    /// Bob on a plain client, online as alice sees him.
    std::unique_ptr<talvix::test::BareXmppClient> OnlineBob() {
        auto bob = Peer("bob");
        if (bob && !PumpUntil([] { return RosterContacts::GetInstance()->GetPresence("bob@localhost") == PTYPE_AVAILABLE; },
                              kSlowWaitMs))
            bob.reset();
        return bob;
    }
    /// Waits until the client has handled everything the server sent before:
    /// contact c0's presence, pushed last, shows as `marker`.
    bool PushMarker(talvix::test::BareXmppClient& carol, PTYPE marker) {
        const std::string show = marker == PTYPE_AWAY ? "<show>away</show>" : "";
        carol.Send(Pushed(999999, "<presence from='" + Contact(0) + "/marker' to='" + m_alice + "'>" + show +
                                      "</presence>"));
        return PumpUntil([&] { return RosterContacts::GetInstance()->GetPresence(Contact(0)) == marker; },
                         kSlowWaitMs * kSanitizerSlowdown);
    }

    std::string m_alice;  // the client's full JID
};

// 50 switches a second between available and away by directed presence,
// then offline: one notice window for bob, rewritten as he changes, ending
// on his latest state; the roster shows it too, and the GUI answers throughout.
TEST_F(NoticesPresence, AColleagueFlippingHasOneNoticeShowingTheLatestState) {
    auto bob = OnlineBob();
    ASSERT_TRUE(bob);
    NoticeWatch watch(Notices(), "bob@localhost");
    constexpr int kFlips = 150;  // three seconds at 50 a second
    std::atomic<bool> sent{false};
    const std::string to = "<presence to='" + m_alice + "'";
    std::thread flipper([&] {
        for (int i = 0; i < kFlips; ++i) {
            bob->Send(i % 2 ? to + "><show>away</show></presence>" : to + "/>");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        bob->Send(to + " type='unavailable'/>");
        sent = true;
    });
    const bool latestShown = PumpUntil(
        [&] {
            ToasterBox* notice = Notices().NoticeOf("bob@localhost");
            return sent && notice && notice->GetText() == "bob@localhost: Offline";
        },
        kSlowWaitMs * kSanitizerSlowdown);
    flipper.join();
    ASSERT_TRUE(latestShown) << (Notices().NoticeOf("bob@localhost")
                                     ? Notices().NoticeOf("bob@localhost")->GetText().utf8_string()
                                     : std::string("no notice open for bob"));
    EXPECT_EQ(RosterContacts::GetInstance()->GetPresence("bob@localhost"), PTYPE_OFFLINE);
    RecordProperty("gui_longest_ms", static_cast<int>(watch.longestMs));
    EXPECT_LT(watch.longestMs, kLongestAnswerMs);
    EXPECT_LE(watch.mostToasters, static_cast<int>(PresenceNotices::kMaxOpen));
    // One window, two if the machine held the flood past the first's life.
    EXPECT_LE(watch.personNotices.size(), 2u);
}

// 20,000 resources of one address announced by the server: the roster keeps
// a bounded number of them, a later one beyond the bound changes nothing,
// and a kept one still speaks for bob.
TEST_F(NoticesPresence, ThousandsOfResourcesOfOneAddressCostABoundedAmount) {
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    NoticeWatch watch(Notices(), "bob@localhost");
    constexpr int kResources = 20000;
    std::string burst;
    for (int i = 0; i < kResources; ++i) {
        burst += Pushed(i, "<presence from='bob@localhost/r" + std::to_string(i) + "' to='" + m_alice + "'/>");
        if (burst.size() > 64 * 1024 || i + 1 == kResources) {
            carol->Send(burst);
            burst.clear();
        }
    }
    // A kept resource goes away with the highest priority; the last one,
    // beyond the bound, claims a higher one still and is not heard.
    carol->Send(Pushed(kResources, "<presence from='bob@localhost/r3' to='" + m_alice +
                                       "'><show>away</show><priority>50</priority></presence>"));
    carol->Send(Pushed(kResources + 1, "<presence from='bob@localhost/r" + std::to_string(kResources - 1) + "' to='" +
                                           m_alice + "'><priority>100</priority></presence>"));
    ASSERT_TRUE(PushMarker(*carol, PTYPE_AVAILABLE));
    EXPECT_EQ(RosterContacts::GetInstance()->GetPresence("bob@localhost"), PTYPE_AWAY);
    RecordProperty("gui_longest_ms", static_cast<int>(watch.longestMs));
    EXPECT_LT(watch.longestMs, kLongestAnswerMs);
    EXPECT_LE(watch.mostToasters, static_cast<int>(PresenceNotices::kMaxOpen));
    // One window, two if the machine held the burst past the first's life.
    EXPECT_LE(watch.personNotices.size(), 2u);
}

// Every contact online at once, then away: at most the cap of notice windows,
// the last of them counting the people beyond; then the quit's first step
// closes them all and drops what waits, and nothing new opens.
TEST_F(NoticesPresence, ManyContactsFoldIntoOneCountingNoticeAndTheQuitEndsThemAll) {
    auto carol = Peer("carol");
    ASSERT_TRUE(carol);
    NoticeWatch watch(Notices(), Contact(1));
    std::string burst;
    for (int i = 1; i < kContacts; ++i)
        burst += Pushed(i, "<presence from='" + Contact(i) + "/desk' to='" + m_alice + "'/>");
    carol->Send(burst);
    ASSERT_TRUE(PushMarker(*carol, PTYPE_AVAILABLE));
    ASSERT_TRUE(PumpUntil([] { return Notices().FoldedNotice() != nullptr; }, kSlowWaitMs));
    // "N more contacts ...": the people past the single notices, each once.
    long counted = 0;
    ASSERT_TRUE(Notices().FoldedNotice()->GetText().BeforeFirst(' ').ToLong(&counted))
        << Notices().FoldedNotice()->GetText();
    EXPECT_GE(counted, kContacts - static_cast<long>(PresenceNotices::kMaxOpen));
    EXPECT_LE(counted, kContacts);
    EXPECT_LE(OpenToasters(), static_cast<int>(PresenceNotices::kMaxOpen)) << ToasterTexts();

    // Everyone away: each change waits for its person's quiet time.
    burst.clear();
    for (int i = 1; i < kContacts; ++i)
        burst += Pushed(kContacts + i, "<presence from='" + Contact(i) + "/desk' to='" + m_alice +
                                           "'><show>away</show></presence>");
    carol->Send(burst);
    ASSERT_TRUE(PushMarker(*carol, PTYPE_AWAY));
    EXPECT_GT(Notices().Waiting(), 0u);
    EXPECT_LE(watch.mostToasters, static_cast<int>(PresenceNotices::kMaxOpen));

    Notices().Stop();
    ASSERT_TRUE(PumpUntil([] { return OpenToasters() == 0; }, kSlowWaitMs)) << ToasterTexts();
    EXPECT_EQ(Notices().Waiting(), 0u);
    // Stopped, a change makes no notice.
    carol->Send(Pushed(3 * kContacts, "<presence from='" + Contact(1) + "/desk' to='" + m_alice +
                                          "' type='unavailable'/>"));
    ASSERT_TRUE(PushMarker(*carol, PTYPE_AVAILABLE));
    talvix::test::PumpPending();
    EXPECT_EQ(OpenToasters(), 0);
    EXPECT_EQ(Notices().NoticeOf(Contact(1)), nullptr);
}
