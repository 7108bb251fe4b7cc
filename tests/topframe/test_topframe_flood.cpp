// Floods from colleagues through the real server: large messages from one,
// short ones from hundreds at once. The GUI keeps answering, memory stays
// flat, one announcement speaks for a burst, no window is made for a
// conversation nobody opened, and every line is in the records, even those
// the GUI had not got to when the client quits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/timer.h>

#include "AnnouncedText.h"
#include "ArrivalAnnouncer.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "ReceiveBacklog.h"
#include "ToasterBox.h"
#include "event_pump.h"
#include "memory_peak.h"
#include "presence_crowd.h"
#include "signed_in_topframe.h"
#include "test_peer_process.h"

using talvix::test::kSanitizerSlowdown;
using talvix::test::kSlowWaitMs;
using talvix::test::kSuitePassword;
using talvix::test::MemoryPeak;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

constexpr size_t kSenders = 500;
// The longest the GUI may go without answering. A second as a target; a
// test machine loaded several times over its cores preempts the GUI thread
// for more than that now and then, while a freeze lasts minutes.
constexpr double kLongestAnswerMs = 2000.0 * talvix::test::kSanitizerSlowdown;
constexpr int kLinesEach = 20;
constexpr int kLargeCount = 200;
constexpr int kLargeChars = 240 * 1000;  // under the server's stanza limit, with the envelope

std::string Member(size_t i) {
    return "m" + std::to_string(i);
}

/// The longest the GUI thread went without turning, seen by a short timer.
class GuiAnswerWatch : public wxEvtHandler {
public:
    GuiAnswerWatch() {
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            const auto now = std::chrono::steady_clock::now();
            if (m_last != std::chrono::steady_clock::time_point())
                longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
            mostToasters = std::max(mostToasters, ToasterBox::GetLiveCount());
        });
        m_timer.SetOwner(this);
        m_timer.Start(20);
    }
    ~GuiAnswerWatch() override { m_timer.Stop(); }
    double longestMs = 0;
    int mostToasters = 0;  // toasters alive at once

private:
    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
};

/// Scrolls `transcript` to its top or end as the user's scroll bar does, the view first.
void UserScrolls(wxRichTextCtrl* transcript, wxEventType type) {
    if (type == wxEVT_SCROLLWIN_TOP) transcript->Scroll(0, 0);
    wxScrollWinEvent scroll(type, 0, wxVERTICAL);
    scroll.SetEventObject(transcript);
    transcript->ProcessWindowEvent(scroll);
}

/// The characters of the lines a window holds.
size_t HeldChars(const DaxChatRoom& room) {
    size_t chars = 0;
    for (const ChatLine& line : room.GetLines()) chars += line.text.length() + line.extension.length();
    return chars;
}

/// Waits for `done` with the GUI thread held: nothing queued to it runs.
bool WaitHoldingTheGui(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

class TopFrameFlood : public talvix::test::SignedInTopFrame<TopFrameFlood> {
public:
    static ProsodyOptions ServerOptions() {
        ProsodyOptions o = talvix::test::SuiteServerOptions({"alice", "bob"}, talvix::test::kFixture);
        for (size_t i = 0; i < kSenders; ++i) o.bulkUsers.push_back(Member(i));
        o.bulkPassword = kSuitePassword;
        o.plainClientsToo = true;  // the crowd's sessions
        return o;
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        // What would go to the desktop's notification server, counted.
        DaxTaskBarManager::GetInstance()->SetNotifier(
            [this](const wxString& summary, const wxString& body, const wxString&, int) {
                m_notices.push_back(summary + "|" + body);
            });
    }
    std::vector<wxString> m_notices;
};

TEST_F(TopFrameFlood, LargeMessagesLeaveTheGuiAnsweringMemoryFlatAndEveryLineRecorded) {
    talvix::test::TestPeerProcess bob(*s_server, "bob", kSuitePassword);
    ASSERT_TRUE(bob.Start()) << bob.Error();
    talvix::test::PumpPending();
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    // Counted by the index of unread lines: a count that reads the lines'
    // rows would itself stall the GUI thread it watches.
    const int storedBefore = records->CountUnreadConversationLines();
    const MemoryPeak memory;
    GuiAnswerWatch watch;
    bob.Send("flood alice@localhost " + std::to_string(kLargeCount) + " " + std::to_string(kLargeChars));
    ASSERT_TRUE(PumpUntil([&] { return records->CountUnreadConversationLines() - storedBefore == kLargeCount; },
                          4 * kSlowWaitMs * kSanitizerSlowdown))
        << records->CountUnreadConversationLines() - storedBefore;
    RecordProperty("gui_longest_ms", static_cast<int>(watch.longestMs));
    RecordProperty("peak_growth_mb", static_cast<int>(memory.GrowthMb()));
    EXPECT_LT(watch.longestMs, kLongestAnswerMs);
    EXPECT_LT(memory.GrowthMb(), 100.0 * talvix::test::kMemoryLimitScale);
    EXPECT_EQ(records->CountUnread("bob@localhost"), kLargeCount);
    // Whole in the records; the announcement shows a prefix only.
    const std::vector<MessageRecord> last = records->LoadRecords("bob@localhost", 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].body.length(), static_cast<size_t>(kLargeChars));
    EXPECT_TRUE(last[0].body.StartsWith(wxString::Format("large %d ", kLargeCount - 1)));
    const std::vector<ToasterBox*> toasters = Windows<ToasterBox>();
    EXPECT_LE(toasters.size(), 1u);
    for (ToasterBox* toaster : toasters) EXPECT_LE(toaster->GetText().length(), kAnnouncedChars + 1);
    EXPECT_LE(m_notices.size(), 2u);
    for (const wxString& notice : m_notices) EXPECT_LE(notice.length(), kAnnouncedChars + 64);

    // Opened, the window holds the newest lines.
    MessageManager::GetInstance()->OpenConversation("bob@localhost", TASK_FLASH_SINGLECHAT);
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    ASSERT_FALSE(room->GetLines().empty());
    EXPECT_TRUE(room->GetLines().back().text.StartsWith(wxString::Format("large %d ", kLargeCount - 1)));
    EXPECT_TRUE(room->IsShown());
}

TEST_F(TopFrameFlood, LargeMessagesIntoAnOpenWindowKeepItBoundedAndReadBackFromTheRecords) {
    talvix::test::TestPeerProcess bob(*s_server, "bob", kSuitePassword);
    ASSERT_TRUE(bob.Start()) << bob.Error();
    MessageManager* messages = MessageManager::GetInstance();
    DaxChatRoom* room = messages->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    room->ShowRoom();
    ASSERT_TRUE(PumpUntil([&] { return room->GetTranscriptCtrl()->IsShownOnScreen(); }, kSlowWaitMs));
    constexpr int kCount = 60;
    constexpr int kChars = 200 * 1000;
    const wxString lastStart = wxString::Format("large %d ", kCount - 1);
    const MemoryPeak memory;
    GuiAnswerWatch watch;
    bob.Send("flood alice@localhost " + std::to_string(kCount) + " " + std::to_string(kChars));
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !room->GetLines().empty() && room->GetLines().back().text.StartsWith(lastStart) &&
                   !room->HasPendingText();
        },
        4 * kSlowWaitMs * kSanitizerSlowdown));
    RecordProperty("gui_longest_ms", static_cast<int>(watch.longestMs));
    RecordProperty("peak_growth_mb", static_cast<int>(memory.GrowthMb()));
    EXPECT_LT(watch.longestMs, kLongestAnswerMs);
    EXPECT_LT(memory.GrowthMb(), 100.0 * talvix::test::kMemoryLimitScale);

    // The window holds its newest lines within its bounds, the transcript no more.
    EXPECT_LE(HeldChars(*room), std::max<size_t>(DaxChatRoom::kMaxKeptChars, kChars));
    const wxString transcript = room->GetTranscript();
    EXPECT_LE(transcript.length(), DaxChatRoom::kMaxKeptChars + 1024);
    EXPECT_NE(transcript.Find(lastStart), wxNOT_FOUND);
    EXPECT_EQ(transcript.Find("large 0 "), wxNOT_FOUND);

    // Every line is in the records, whole and in order.
    {
        const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * kCount);
        ASSERT_EQ(stored.size(), static_cast<size_t>(kCount));
        for (int i = 0; i < kCount; ++i) {
            EXPECT_EQ(stored[i].body.length(), static_cast<size_t>(kChars));
            EXPECT_TRUE(stored[i].body.StartsWith(wxString::Format("large %d ", i)));
        }
    }

    // Scrolled to the top, the line before the oldest held comes back from the records, at the top.
    long oldest = 0;
    ASSERT_TRUE(room->GetLines().front().text.AfterFirst(' ').BeforeFirst(' ').ToLong(&oldest));
    ASSERT_GT(oldest, 0);
    const wxString earlier = wxString::Format("large %ld ", oldest - 1);
    UserScrolls(room->GetTranscriptCtrl(), wxEVT_SCROLLWIN_TOP);
    ASSERT_TRUE(PumpUntil([&] { return room->GetLines().front().text.StartsWith(earlier); }, kSlowWaitMs));
    const wxString readBack = room->GetTranscript();
    EXPECT_EQ(readBack.Find(earlier), readBack.Find('\n') + 1) << "the line read back heads the transcript";
    EXPECT_NE(readBack.Find(lastStart), wxNOT_FOUND);
    // The view stays on the line it showed, the one read back comes above it.
    ASSERT_FALSE(room->GetLinesInView().empty());
    EXPECT_TRUE(room->GetLinesInView().front().text.StartsWith(wxString::Format("large %ld ", oldest)));
}

TEST_F(TopFrameFlood, AReaderFurtherUpKeepsThePlaceWhileLargeMessagesWaitBelowBounded) {
    talvix::test::TestPeerProcess bob(*s_server, "bob", kSuitePassword);
    ASSERT_TRUE(bob.Start()) << bob.Error();
    MessageManager* messages = MessageManager::GetInstance();
    DaxChatRoom* room = messages->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    room->ShowRoom();
    DaxRichText* transcript = room->GetTranscriptCtrl();
    ASSERT_TRUE(PumpUntil([&] { return transcript->IsShownOnScreen(); }, kSlowWaitMs));
    // Enough short lines to scroll, read from the top.
    ASSERT_EQ(bob.Command("flood alice@localhost 40 20"), "ok");
    ASSERT_TRUE(PumpUntil(
        [&] { return room->GetLines().size() == 40u && !room->HasPendingText(); }, kSlowWaitMs));
    UserScrolls(transcript, wxEVT_SCROLLWIN_TOP);
    talvix::test::PumpPending();
    ASSERT_EQ(transcript->GetViewStart().y, 0);
    ASSERT_FALSE(room->HasNewLinesBelow());
    const long firstInView = transcript->GetFirstVisiblePosition();

    constexpr int kCount = 30;
    constexpr int kChars = 200 * 1000;
    const MemoryPeak memory;
    bob.Send("flood alice@localhost " + std::to_string(kCount) + " " + std::to_string(kChars));
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    const wxString lastStart = wxString::Format("large %d ", kCount - 1);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::vector<MessageRecord> newest = records->LoadRecords("bob@localhost", 1);
            // Beyond the bounds the lines below a reader wait in the records only.
            return !newest.empty() && newest[0].body.StartsWith(lastStart) && !room->GetLines().empty() &&
                   (room->HasNewerInRecords() || (room->GetLines().back().text.StartsWith(lastStart) &&
                                                  room->GetLines().back().text.length() == static_cast<size_t>(kChars))) &&
                   !room->HasPendingText();
        },
        4 * kSlowWaitMs * kSanitizerSlowdown));
    talvix::test::PumpPending();
    // The reader stays on the lines being read; the new ones wait below, bounded.
    EXPECT_EQ(transcript->GetViewStart().y, 0);
    EXPECT_EQ(transcript->GetFirstVisiblePosition(), firstInView);
    EXPECT_TRUE(room->HasNewLinesBelow());
    EXPECT_LE(HeldChars(*room), 2 * DaxChatRoom::kMaxKeptChars);
    EXPECT_LE(transcript->GetLastPosition(), static_cast<long>(DaxChatRoom::kMaxKeptChars + 4096));
    EXPECT_LT(memory.GrowthMb(), 100.0 * talvix::test::kMemoryLimitScale);

    // Asked for the end (Ctrl+End, as the button below), the newest line
    // shows; the ones between come back from the records.
    wxKeyEvent toEnd(wxEVT_KEY_DOWN);
    toEnd.m_keyCode = WXK_END;
    toEnd.SetControlDown(true);
    toEnd.SetEventObject(static_cast<wxRichTextCtrl*>(transcript));
    transcript->GetEventHandler()->ProcessEvent(toEnd);
    ASSERT_TRUE(PumpUntil(
        [&] { return !room->HasNewLinesBelow() && room->GetTranscript().Contains(lastStart); }, kSlowWaitMs));
    EXPECT_LE(transcript->GetLastPosition(), static_cast<long>(DaxChatRoom::kMaxKeptChars + 4096));
    EXPECT_EQ(room->GetTranscript().Find("large 0 xxxxxxxxxxxx\n"), wxNOT_FOUND) << "the lines read before are gone";
    UserScrolls(transcript, wxEVT_SCROLLWIN_TOP);
    const wxString earlier = wxString::Format("large %d ", kCount - 2);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const ChatLine& front = room->GetLines().front();
            return front.text.StartsWith(earlier) && front.text.length() == static_cast<size_t>(kChars);
        },
        kSlowWaitMs));
}

TEST_F(TopFrameFlood, FiveHundredSendersMakeOneNoticeOneToasterAndNoWindowsUntilOpened) {
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar());  // notices go to the notifier
    std::vector<std::string> names;
    for (size_t i = 0; i < kSenders; ++i) names.push_back(Member(i));
    talvix::test::PresenceCrowd crowd;
    ASSERT_TRUE(crowd.SignIn(names, kSuitePassword, s_server->Domain(), s_server->Port(), 4 * kSlowWaitMs))
        << crowd.Error();
    talvix::test::PumpPending();
    MessageManager* messages = MessageManager::GetInstance();
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    const size_t roomsBefore = messages->GetRoomCount();
    const int storedBefore = records->CountUnreadConversationLines();
    m_notices.clear();
    const MemoryPeak memory;
    GuiAnswerWatch watch;
    for (size_t i = 0; i < kSenders; ++i) {
        std::string burst;
        for (int k = 0; k < kLinesEach; ++k)
            burst += "<message to='alice@localhost' type='chat'><body>line " + std::to_string(k) + " from " +
                     Member(i) + "</body></message>";
        crowd.Send(i, burst);
    }
    const int total = static_cast<int>(kSenders) * kLinesEach;
    ASSERT_TRUE(PumpUntil([&] { return records->CountUnreadConversationLines() - storedBefore == total; },
                          4 * kSlowWaitMs * kSanitizerSlowdown))
        << records->CountUnreadConversationLines() - storedBefore;
    talvix::test::PumpPending();
    RecordProperty("gui_longest_ms", static_cast<int>(watch.longestMs));
    RecordProperty("peak_growth_mb", static_cast<int>(memory.GrowthMb()));
    EXPECT_LT(watch.longestMs, kLongestAnswerMs);
    EXPECT_LT(memory.GrowthMb(), 100.0 * talvix::test::kMemoryLimitScale);

    // A few windows at most are made ready; the other conversations wait in
    // the records, the unread counter and the tray.
    EXPECT_LE(messages->GetRoomCount() - roomsBefore, MessageManager::kMaxPreparedRooms);
    EXPECT_GE(MsgUnreadManager::GetInstance()->GetUnreadNums(), total);
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetFlashTaskCount(), kSenders);
    // One announcement per burst, not one per sender: one toaster at a time,
    // counting messages and senders, and a notice or two (a pause in the
    // server's delivery may end a burst early).
    EXPECT_LE(watch.mostToasters, 1);
    ASSERT_TRUE(PumpUntil([&] { return !m_notices.empty(); }, kSlowWaitMs));
    RecordProperty("notices", static_cast<int>(m_notices.size()));
    EXPECT_LE(m_notices.size(), 2u) << m_notices.front() << "\n" << m_notices.back();
    EXPECT_EQ(ArrivalAnnouncer::Word(total, kSenders, "m1", "line").body,
              wxString::Format("%d new messages from %zu people", total, kSenders));

    // Opened from the tray, a conversation that had no window gets one with its lines.
    wxString waiting;
    for (size_t i = kSenders; i-- > 0 && waiting.empty();)
        if (!messages->FindSingleRoom(Member(i) + "@localhost")) waiting = Member(i) + "@localhost";
    ASSERT_FALSE(waiting.empty());
    DaxTaskBarManager::GetInstance()->OpenSession(waiting, TASK_FLASH_SINGLECHAT);
    ASSERT_TRUE(PumpUntil([&] {
        DaxChatRoom* room = messages->FindSingleRoom(waiting);
        return room && room->IsShown() && room->GetLines().size() == static_cast<size_t>(kLinesEach);
    }));
    EXPECT_TRUE(messages->FindSingleRoom(waiting)->GetLines().back().text.StartsWith(
        wxString::Format("line %d from", kLinesEach - 1)));
    EXPECT_EQ(records->CountUnread(waiting), 0);
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing(waiting));
}

TEST_F(TopFrameFlood, ABurstIsAnnouncedOnceThoughTheSignInsUnreadSearchRunsAfterIt) {
    // More senders than conversations get a window made ready: the others
    // wait in the records only, as the sign-in's unread search finds them.
    const size_t senders = MessageManager::kMaxPreparedRooms + 12;
    std::vector<std::string> names;
    for (size_t i = 0; i < senders; ++i) names.push_back(Member(i));
    talvix::test::PresenceCrowd crowd;
    ASSERT_TRUE(crowd.SignIn(names, kSuitePassword, s_server->Domain(), s_server->Port(), 4 * kSlowWaitMs))
        << crowd.Error();
    talvix::test::PumpPending();
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    const int storedBefore = records->CountUnreadConversationLines();
    m_notices.clear();
    for (size_t i = 0; i < senders; ++i)
        crowd.Send(i, "<message to='alice@localhost' type='chat'><body>first</body></message>"
                      "<message to='alice@localhost' type='chat'><body>second</body></message>");
    ASSERT_TRUE(PumpUntil([&] { return records->CountUnreadConversationLines() - storedBefore == 2 * int(senders); },
                          kSlowWaitMs));
    const auto flashing = [&] {
        size_t n = 0;
        for (size_t i = 0; i < senders; ++i) n += tray->IsFlashing(Member(i) + "@localhost", TASK_FLASH_SINGLECHAT);
        return n;
    };
    // (The burst's own notice may have left with an earlier burst's, a test
    // before this one: the announcer outlives a session.)
    ASSERT_TRUE(PumpUntil([&] { return flashing() == senders; }, kSlowWaitMs)) << flashing() << " flashing";

    // A conversation left unread by an earlier session: what the search is for.
    MessageRecord earlier;
    earlier.peer = earlier.sender = earlier.senderName = "bob@localhost";
    earlier.time = "2026-12-14 09:00:00";
    earlier.body = "left from yesterday";
    earlier.unread = true;
    earlier.kind = RECORD_CHAT;
    records->AddRecord(earlier);
    const size_t noticesBefore = m_notices.size();
    // The offline timer's work (twenty seconds after the load), now.
    wxTimerEvent tick(MainWindow()->GetOfflineTimer());
    MainWindow()->GetEventHandler()->ProcessEvent(tick);
    const auto noticed = [&](const wxString& part) {
        for (size_t i = noticesBefore; i < m_notices.size(); ++i)
            if (m_notices[i].Contains(part)) return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(
        [&] { return tray->IsFlashing("bob@localhost") && (noticed("bob@localhost|") || noticed("Unread messages")); },
        kSlowWaitMs));
    talvix::test::PumpPending();
    // Only the earlier conversation is news; the burst is not announced again.
    EXPECT_TRUE(noticed("bob@localhost|"));
    EXPECT_FALSE(noticed("Unread messages")) << m_notices.back();
}

TEST_F(TopFrameFlood, WhatTheServerDeliveredIsRecordedAtQuitThoughTheGuiNeverGotToIt) {
    talvix::test::TestPeerProcess bob(*s_server, "bob", kSuitePassword);
    ASSERT_TRUE(bob.Start()) << bob.Error();
    talvix::test::PumpPending();
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const chatkernel::ReceiveBacklog& backlog = job->GetReceiveBacklog();
    constexpr int kChars = 100000;
    // From here on the GUI thread does not turn: lines pile up as they do
    // behind a busy GUI, then the session stops reading and the server holds
    // the rest.
    const size_t pausesBefore = backlog.Pauses();
    ASSERT_EQ(bob.Command("flood alice@localhost 40 " + std::to_string(kChars)), "ok");
    ASSERT_TRUE(WaitHoldingTheGui([&] { return backlog.WaitingBytes() >= 40u * kChars; }, kSlowWaitMs));
    ASSERT_EQ(bob.Command("flood alice@localhost 200 " + std::to_string(kChars)), "ok");
    ASSERT_TRUE(WaitHoldingTheGui([&] { return backlog.Pauses() > pausesBefore; }, kSlowWaitMs));
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@localhost"), 0);
    // Every line reached the server before the quit: none is for later.
    ASSERT_EQ(bob.Command("sync 15000"), "ok");

    // The quit's first step.
    job->DeliverWaitingResults(std::chrono::milliseconds(kSlowWaitMs * talvix::test::kOwnCodeSlowdown));
    EXPECT_EQ(DaxRecordManager::GetInstance()->CountUnread("bob@localhost"), 240);
}
