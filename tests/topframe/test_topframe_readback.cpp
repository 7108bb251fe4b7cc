// A long conversation read in its open chat window: bob, on a plain XMPP
// client through the suite's prosody, writes 1,000 numbered lines (pictures
// among them); alice's window holds only its newest lines, and every line is
// reached in order by keys, wheel and scroll bar, back to the first and
// forward to the last again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <wx/richtext/richtextctrl.h>

#include "ChatConfig.h"
#include "ConversationScrollBar.h"
#include "DaxChatRoom.h"
#include "DaxJabberEventCenter.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "FileOfferBar.h"
#include "FileTransferManager.h"
#include "HistoryLinesView.h"
#include "MessageManager.h"
#include "MsgManager.h"
#include "MsgMgrFrame.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "event_pump.h"
#include "signed_in_topframe.h"
#include "wxXml2.h"

using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

constexpr int kLines = 1000;
constexpr int kPictureEvery = 97;  // some lines show a picture

/// Line `n` as bob writes it: a picture line carries a picture by reference.
std::string LineMessage(int n) {
    const std::string words = "line " + std::to_string(n);
    if (n % kPictureEvery != 0)
        return "<message to='alice@localhost/DAXJABBER' type='chat'><body>" + words + "</body></message>";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
        "<paragraphlayout><paragraph><text>" + words + " </text><animation><animationface><facemd5>"
        "0123456789ABCDEF0123456789ABCDEF</facemd5></animationface><animationType>13</animationType></animation>"
        "</paragraph></paragraphlayout></richtext>";
    return "<message to='alice@localhost/DAXJABBER' type='chat'><body>" + words +
           "</body><richtext xmlns='urn:talvix:richtext'>" + std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) +
           "</richtext></message>";
}

/// The numbers of the lines in view: first and last (0, 0 when none).
std::pair<int, int> NumbersInView(const DaxChatRoom& room) {
    int first = 0, last = 0;
    for (const ChatLine& line : room.GetLinesInView()) {
        long n = 0;
        if (!line.text.StartsWith("line ") || !line.text.Mid(5).BeforeFirst(' ').ToLong(&n)) continue;
        if (first == 0) first = static_cast<int>(n);
        last = static_cast<int>(n);
    }
    return {first, last};
}

}  // namespace

class TopFrameReadBack : public talvix::test::SignedInTopFrame<TopFrameReadBack> {
public:
    static ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob"}, talvix::test::kFixture);
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        m_bob = Peer("bob");
        ASSERT_TRUE(m_bob);
        std::string burst;
        for (int n = 1; n <= kLines; ++n) burst += LineMessage(n);
        m_bob->Send(burst);
        const wxString last = wxString::Format("line %d", kLines);
        ASSERT_TRUE(PumpUntil([&] {
            DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
            return room && !room->GetLines().empty() && room->GetLines().back().text == last;
        }, 4 * kSlowWaitMs));
        ASSERT_TRUE(PumpUntil([] {
            return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 2 * kLines).size() == size_t(kLines);
        }, kSlowWaitMs));
        m_room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
        m_room->ShowRoom();
        ASSERT_TRUE(PumpUntil([&] { return m_room->IsShownOnScreen() && !m_room->HasPendingText() && Settle(); },
                              kSlowWaitMs));
        ASSERT_EQ(NumbersInView(*m_room).second, kLines);
    }

    /// Waits until the window has read and written what a move asked for.
    bool Settle() {
        return PumpUntil([&] { return !m_room->IsReading(); }, kSlowWaitMs);
    }
    void Key(int code, bool control = false) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetControlDown(control);
        key.SetEventObject(static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl()));
        m_room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(key);
    }
    void Wheel(int notches) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = 120 * notches;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        wheel.SetEventObject(static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl()));
        m_room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(wheel);
    }
    /// What the window's scroll bar sends when it is used (`position` for the thumb).
    void Bar(wxEventType type, int position = 0) {
        ConversationScrollBar* bar = m_room->GetScrollBarCtrl();
        wxScrollEvent event(type, bar->GetId(), position, wxVERTICAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    }
    /// Whether the scroll bar stands where the lines in view stand in the
    /// whole conversation: at the first line in view, as long as those in view.
    /// The bar's last update after a read comes with the check of the view's
    /// edges the read queued: waited for, as the view is.
    ::testing::AssertionResult BarStandsAtView() {
        PumpUntil([&] { return BarStandsAtViewNow(); }, kSlowWaitMs);
        return BarStandsAtViewNow();
    }
    ::testing::AssertionResult BarStandsAtViewNow() {
        const std::pair<int, int> view = NumbersInView(*m_room);
        const ConversationScrollBar* bar = m_room->GetScrollBarCtrl();
        const int records = static_cast<int>(DaxRecordManager::GetInstance()->CountRecords("bob@localhost"));
        if (bar->GetRange() == records && bar->GetThumbPosition() == view.first - 1 &&
            bar->GetThumbSize() == view.second - view.first + 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "lines " << view.first << "-" << view.second << " of " << records
                                             << " in view, the bar at " << bar->GetThumbPosition() << " + "
                                             << bar->GetThumbSize() << " of " << bar->GetRange();
    }

    /// The number of the line the control itself finds at the middle of its
    /// view (or a little below, past a header line); 0 when none.
    int NumberAtViewMiddle() {
        wxRichTextCtrl* transcript = static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl());
        const wxSize size = transcript->GetClientSize();
        for (int y = size.y / 2; y < size.y; y += 4) {
            long pos = 0;
            if (transcript->HitTest(wxPoint(10, y), &pos) == wxTE_HT_UNKNOWN) continue;
            wxRichTextParagraph* paragraph = transcript->GetBuffer().GetParagraphAtPosition(pos);
            if (!paragraph) continue;
            const wxString text = paragraph->GetTextForRange(paragraph->GetRange());
            long n = 0;
            if (text.StartsWith("line ") && text.Mid(5).BeforeFirst(' ').ToLong(&n)) return static_cast<int>(n);
        }
        return 0;
    }

    /// Moves step by step towards the first line (`back`) or the last: every
    /// view touches the one before it, and every line 1..kLines shows on the
    /// way. `mostLinesPerStep` bounds how far one step may move.
    ::testing::AssertionResult Walk(const std::function<void()>& step, bool back, int mostLinesPerStep) {
        std::vector<bool> seen(kLines + 1, false);
        std::pair<int, int> view = NumbersInView(*m_room);
        for (int n = view.first; n >= 1 && n <= view.second; ++n) seen[n] = true;
        int still = 0;
        for (int i = 0; i < 20 * kLines; ++i) {
            if (back ? view.first == 1 : view.second == kLines) break;
            step();
            if (!Settle()) return ::testing::AssertionFailure() << "still reading at step " << i;
            const std::pair<int, int> now = NumbersInView(*m_room);
            if (now.first == 0) return ::testing::AssertionFailure() << "no line in view at step " << i;
            // In order: the new view joins the old one, in the direction asked.
            const bool joins = back ? now.second + 1 >= view.first && now.first <= view.first
                                    : now.first <= view.second + 1 && now.second >= view.second;
            if (!joins)
                return ::testing::AssertionFailure() << "step " << i << " went from " << view.first << "-"
                                                     << view.second << " to " << now.first << "-" << now.second;
            const int moved = back ? view.first - now.first : now.second - view.second;
            if (moved > mostLinesPerStep)
                return ::testing::AssertionFailure() << "one step moved " << moved << " lines, at " << now.first;
            // What the control shows there agrees with the lines counted in view.
            const int middle = NumberAtViewMiddle();
            if (middle != 0) {
                ++m_middlesSeen;
                if (middle < now.first || middle > now.second)
                    return ::testing::AssertionFailure() << "the control shows line " << middle << " in the view of "
                                                         << now.first << "-" << now.second;
            }
            still = moved == 0 ? still + 1 : 0;
            if (still > 8) return ::testing::AssertionFailure() << "stuck at " << now.first << "-" << now.second;
            for (int n = now.first; n <= now.second; ++n) seen[n] = true;
            view = now;
        }
        for (int n = 1; n <= kLines; ++n)
            if (!seen[n]) return ::testing::AssertionFailure() << "line " << n << " never showed";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<talvix::test::BareXmppClient> m_bob;
    DaxChatRoom* m_room = nullptr;
    int m_middlesSeen = 0;  // steps whose middle line the control named
};

TEST_F(TopFrameReadBack, EveryLineIsReachedInOrderBothWaysByKeysWheelAndScrollBar) {
    struct Way {
        const char* name;
        std::function<void()> back, forward;
        int mostLinesPerStep;  // a wheel notch moves a few lines, not a page
    };
    const Way ways[] = {
        {"page keys", [&] { Key(WXK_PAGEUP); }, [&] { Key(WXK_PAGEDOWN); }, 20},
        {"wheel", [&] { Wheel(1); }, [&] { Wheel(-1); }, 3},
        {"scroll bar", [&] { Bar(wxEVT_SCROLL_PAGEUP); }, [&] { Bar(wxEVT_SCROLL_PAGEDOWN); }, 20},
        {"scroll bar arrows", [&] { Bar(wxEVT_SCROLL_LINEUP); }, [&] { Bar(wxEVT_SCROLL_LINEDOWN); }, 3},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(Walk(way.back, true, way.mostLinesPerStep));
        EXPECT_LE(m_room->GetLines().size(), 2 * DaxChatRoom::kMaxLines) << "the window keeps its bound";
        EXPECT_TRUE(m_room->HasNewerInRecords());
        ASSERT_TRUE(Walk(way.forward, false, way.mostLinesPerStep));
        EXPECT_LE(m_room->GetLines().size(), 2 * DaxChatRoom::kMaxLines);
        EXPECT_FALSE(m_room->HasNewerInRecords()) << "back at the conversation's end";
    }
    EXPECT_GT(m_middlesSeen, kLines) << "the control's own view was hardly ever compared";
    // Back at the end the window follows new lines again.
    Key(WXK_END, true);
    ASSERT_TRUE(Settle());
    m_bob->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>line 1001</body></message>");
    EXPECT_TRUE(PumpUntil([&] { return Settle() && NumbersInView(*m_room).second == 1001; }, kSlowWaitMs));
}

TEST_F(TopFrameReadBack, ArrowsCrossTheHeldLinesEdgesAndCtrlHomeAndEndReachTheEnds) {
    // Line by line across several pages read back, and forward across them again.
    const std::pair<int, int> start = NumbersInView(*m_room);
    int first = start.first;
    for (int i = 0; i < 4000 && first > start.first - 180; ++i) {
        Key(WXK_UP);
        ASSERT_TRUE(Settle());
        const int now = NumbersInView(*m_room).first;
        ASSERT_GE(now, first - 1) << "an arrow skipped lines";
        ASSERT_LE(now, first);
        first = now;
    }
    ASSERT_LE(first, start.first - 180);
    int last = NumbersInView(*m_room).second;
    for (int i = 0; i < 4000 && last < kLines; ++i) {
        Key(WXK_DOWN);
        ASSERT_TRUE(Settle());
        const int now = NumbersInView(*m_room).second;
        ASSERT_LE(now, last + 1) << "an arrow skipped lines";
        ASSERT_GE(now, last);
        last = now;
    }
    EXPECT_EQ(last, kLines);

    // Ctrl+Home: the conversation's first line; from there PageDown goes on in order.
    Key(WXK_HOME, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NumbersInView(*m_room).first, 1);
    EXPECT_TRUE(m_room->HasNewerInRecords());
    Key(WXK_PAGEDOWN);
    ASSERT_TRUE(Settle());
    EXPECT_GT(NumbersInView(*m_room).first, 1);
    // A line arriving meanwhile waits in the records; Ctrl+End shows the end with it.
    m_bob->Send("<message to='alice@localhost/DAXJABBER' type='chat'><body>line 1001</body></message>");
    ASSERT_TRUE(PumpUntil([] {
        return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1).front().body == "line 1001";
    }, kSlowWaitMs));
    EXPECT_LT(NumbersInView(*m_room).second, 200);
    EXPECT_TRUE(m_room->HasNewLinesBelow());
    Key(WXK_END, true);
    EXPECT_TRUE(PumpUntil([&] { return Settle() && NumbersInView(*m_room).second == 1001; }, kSlowWaitMs));
    EXPECT_FALSE(m_room->HasNewerInRecords());
    EXPECT_LE(m_room->GetLines().size(), DaxChatRoom::kMaxLines);

    // Read back again, the user's own line goes in at the end, and the view with it.
    Key(WXK_HOME, true);
    ASSERT_TRUE(Settle());
    m_room->SetInput("my answer");
    ASSERT_TRUE(m_room->SendInput());
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(m_room->HasNewerInRecords());
    ASSERT_FALSE(m_room->GetLinesInView().empty());
    EXPECT_EQ(m_room->GetLinesInView().back().text, "my answer");
}

namespace {
/// The numbers of the numbered lines the window holds, in order; a notice as -1.
std::vector<int> HeldNumbers(const DaxChatRoom& room, const wxString& noticeMark) {
    std::vector<int> numbers;
    for (const ChatLine& line : room.GetLines()) {
        long n = 0;
        if (line.text.StartsWith("line ") && line.text.Mid(5).BeforeFirst(' ').ToLong(&n))
            numbers.push_back(static_cast<int>(n));
        else if (line.text.Contains(noticeMark))
            numbers.push_back(-1);
    }
    return numbers;
}
}  // namespace

// A file offer accepted while the user reads at the conversation's start,
// and its stream that never comes: the offer is a record of its own, its two
// notices have none, and all three show after Ctrl+End where they happened,
// between line 1000 and the lines that came after them, and again on the way
// there page by page.
TEST_F(TopFrameReadBack, NoticesThatCameWhileReadingBackShowInTheirPlace) {
    SetConfig_("file", "StreamStallSeconds", "1");
    Key(WXK_HOME, true);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(NumbersInView(*m_room).first, 1);
    m_bob->Send("<iq type='set' id='offer-r' to='alice@localhost/DAXJABBER'><si xmlns='http://jabber.org/protocol/si' "
                "id='s-readback' profile='http://jabber.org/protocol/si/profile/file-transfer'>"
                "<file xmlns='http://jabber.org/protocol/si/profile/file-transfer' name='kept.txt' size='2048'/>"
                "<feature xmlns='http://jabber.org/protocol/feature-neg'><x xmlns='jabber:x:data' type='form'>"
                "<field var='stream-method' type='list-single'><option><value>http://jabber.org/protocol/bytestreams"
                "</value></option></field></x></feature></si></iq>");
    FileOfferBar* bar = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (bar = FileOfferBar::Find(m_room, "s-readback")) != nullptr; }, kSlowWaitMs));
    bar->Answer(true);  // "You accepted the file", then no stream: "was not received"
    ASSERT_TRUE(PumpUntil([] { return FileTransferManager::GetInstance()->GetTransferFromSession("s-readback"); },
                          kSlowWaitMs));
    ASSERT_TRUE(PumpUntil([] { return !FileTransferManager::GetInstance()->GetTransferFromSession("s-readback"); },
                          kSlowWaitMs));
    for (int n = 1001; n <= 1005; ++n)
        m_bob->Send(LineMessage(n));
    ASSERT_TRUE(PumpUntil([] {
        return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1).front().body == "line 1005";
    }, kSlowWaitMs));
    ASSERT_TRUE(Settle());
    EXPECT_LT(NumbersInView(*m_room).second, 200) << "the reader stayed at the start";

    const auto noticesInPlace = [&] {
        const std::vector<int> held = HeldNumbers(*m_room, "kept.txt");
        const auto at = std::find(held.begin(), held.end(), 1000);
        // The offer's own record (a request of bob's), then its two notices.
        const std::vector<int> expected{1000, -1, -1, -1, 1001};
        return at != held.end() && held.end() - at >= 5 && std::equal(expected.begin(), expected.end(), at);
    };
    Key(WXK_END, true);
    ASSERT_TRUE(PumpUntil([&] { return Settle() && NumbersInView(*m_room).second == 1005; }, kSlowWaitMs));
    EXPECT_TRUE(noticesInPlace());
    wxString texts;
    for (const ChatLine& line : m_room->GetLines())
        if (line.text.Contains("kept.txt")) texts << line.text << "\n";
    EXPECT_NE(texts.Find("You accepted the file \"kept.txt\"."), wxNOT_FOUND) << texts;
    EXPECT_NE(texts.Find("The file \"kept.txt\" was not received: the sender did not open the stream."), wxNOT_FOUND)
        << texts;

    // Back to the start and forward page by page: they show on the way, in their place.
    Key(WXK_HOME, true);
    ASSERT_TRUE(Settle());
    ASSERT_FALSE(noticesInPlace());
    bool seen = false;
    for (int i = 0; i < 400 && NumbersInView(*m_room).second != 1005; ++i) {
        Key(WXK_PAGEDOWN);
        ASSERT_TRUE(Settle());
        for (const ChatLine& line : m_room->GetLinesInView()) seen = seen || line.text.Contains("kept.txt");
    }
    EXPECT_EQ(NumbersInView(*m_room).second, 1005);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(noticesInPlace());
    EXPECT_LE(m_room->GetLines().size(), 2 * DaxChatRoom::kMaxLines);
}

// Lines that come while the reader is further up, within the lines the
// window holds or far beyond them (read there page by page): the first
// Ctrl+End shows the newest of them.
TEST_F(TopFrameReadBack, CtrlEndAfterNewLinesFurtherUpReachesTheNewestInOnePress) {
    struct Case {
        int linesBack;  // how far up the reader is
        int newLines;
    };
    int newest = kLines;
    for (const Case& c : {Case{150, 30}, Case{400, 30}, Case{120, 150}}) {
        SCOPED_TRACE(c.linesBack);
        for (int i = 0; i < 400 && NumbersInView(*m_room).first > newest - c.linesBack; ++i) {
            Key(WXK_PAGEUP);
            ASSERT_TRUE(Settle());
        }
        ASSERT_LE(NumbersInView(*m_room).first, newest - c.linesBack);
        std::string burst;
        // Long lines: the newest page takes several turns to write.
        for (int n = newest + 1; n <= newest + c.newLines; ++n)
            burst += "<message to='alice@localhost/DAXJABBER' type='chat'><body>line " + std::to_string(n) + " " +
                     std::string(400, 'x') + "</body></message>";
        m_bob->Send(burst);
        newest += c.newLines;
        const wxString last = wxString::Format("line %d ", newest);
        ASSERT_TRUE(PumpUntil([&] {
            return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1).front().body.StartsWith(last);
        }, kSlowWaitMs));
        ASSERT_TRUE(Settle());
        EXPECT_TRUE(m_room->HasNewLinesBelow());
        // As a key press comes: down, its character, up.
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP}) {
            wxKeyEvent key(type);
            key.m_keyCode = WXK_END;
            key.SetControlDown(true);
            key.SetEventObject(static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl()));
            m_room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(key);
        }
        EXPECT_TRUE(PumpUntil([&] { return Settle() && NumbersInView(*m_room).second == newest; }, kSlowWaitMs))
            << "stopped at " << NumbersInView(*m_room).second << " of " << newest;
        EXPECT_FALSE(m_room->HasNewerInRecords());
        EXPECT_FALSE(m_room->HasNewLinesBelow());
    }
}

// A window opened again on the conversation (as after a restart: nothing
// unread, no window) shows its newest page at once, and reads back from there.
TEST_F(TopFrameReadBack, AWindowOpenedOnAReadConversationShowsItsNewestPage) {
    m_room->CloseRoom();
    ASSERT_TRUE(PumpUntil([] { return !MessageManager::GetInstance()->FindSingleRoom("bob@localhost"); }, kSlowWaitMs));
    talvix::test::PumpPending();
    m_room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(m_room, nullptr);
    ASSERT_TRUE(m_room->GetLines().empty());
    m_room->ShowRoom();
    ASSERT_TRUE(PumpUntil([&] { return m_room->IsShownOnScreen() && Settle() && !m_room->GetLines().empty(); },
                          kSlowWaitMs));
    EXPECT_EQ(NumbersInView(*m_room).second, kLines);
    EXPECT_LE(m_room->GetLines().size(), DaxChatRoom::kMaxLines);
    const int first = NumbersInView(*m_room).first;
    Key(WXK_PAGEUP);
    ASSERT_TRUE(Settle());
    EXPECT_LT(NumbersInView(*m_room).first, first);
}

namespace {
/// The numbers of the rows in the history view, first and last in view.
std::pair<int, int> RowNumbersInView(const HistoryLinesView& view) {
    const std::pair<long, long> rows = view.RowsInView();
    int first = 0, last = 0;
    for (long row = rows.first; row < rows.second; ++row) {
        const MessageRecord* record = view.RecordAt(row);
        long n = 0;
        if (!record || !record->body.StartsWith("line ") || !record->body.Mid(5).BeforeFirst(' ').ToLong(&n)) continue;
        if (first == 0) first = static_cast<int>(n);
        last = static_cast<int>(n);
    }
    return {first, last};
}
}  // namespace

// The history window reaches every record of the conversation, the first
// of 1,000 and back to the last, row by row in view; its scroll bar stands
// where the rows in view stand in the whole conversation.
TEST_F(TopFrameReadBack, HistoryWindowReachesEveryRecordBothWays) {
    HistoryViewRequest request{0, "bob@localhost"};
    wxCommandEvent event(talEVT_SHOW_SELECTED_HISTROYMSG, 0);
    event.SetClientData(&request);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    MsgMgrFrame* window = MsgManager::GetInstance()->GetFrame();
    ASSERT_NE(window, nullptr);
    HistoryLinesView* view = window->GetLinesView();
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen() && RowNumbersInView(*view).second == kLines; },
                          kSlowWaitMs));
    EXPECT_EQ(view->GetItemCount(), kLines);
    EXPECT_NE(window->GetShownText().Find(wxString::Format("line %d", kLines)), wxNOT_FOUND);

    // The list's rows are a window of their own below its header: that one takes the keys.
    wxWindow* rows = nullptr;
    for (wxWindow* child : view->GetChildren())
        if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
    ASSERT_NE(rows, nullptr);
    const auto press = [&](int code) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(key);
        talvix::test::PumpPending();
    };
    const auto barStandsAt = [&](int firstNumber) {
        // One unit a row: the bar's place is the first row's in the conversation.
        const int range = view->GetScrollRange(wxVERTICAL);
        const int position = view->GetScrollPos(wxVERTICAL);
        return range == kLines && position == firstNumber - 1;
    };
    EXPECT_TRUE(barStandsAt(RowNumbersInView(*view).first));
    const auto walk = [&](int key, bool back) {
        std::pair<int, int> now = RowNumbersInView(*view);
        std::vector<bool> seen(kLines + 1, false);
        for (int n = now.first; n > 0 && n <= now.second; ++n) seen[n] = true;
        for (int i = 0; i < 2 * kLines && (back ? now.first != 1 : now.second != kLines); ++i) {
            press(key);
            const std::pair<int, int> next = RowNumbersInView(*view);
            if (back ? next.second + 1 < now.first : next.first > now.second + 1) return false;  // rows skipped
            for (int n = next.first; n > 0 && n <= next.second; ++n) seen[n] = true;
            now = next;
            if (!barStandsAt(now.first)) return false;
        }
        return std::count(seen.begin() + 1, seen.end(), true) == kLines;
    };
    press(WXK_END);
    EXPECT_TRUE(walk(WXK_PAGEUP, true));
    EXPECT_EQ(RowNumbersInView(*view).first, 1);
    EXPECT_NE(window->GetShownText().Find("line 1\n"), wxNOT_FOUND);
    EXPECT_TRUE(walk(WXK_PAGEDOWN, false));
    EXPECT_EQ(RowNumbersInView(*view).second, kLines);
    press(WXK_HOME);
    EXPECT_EQ(RowNumbersInView(*view).first, 1);
    EXPECT_TRUE(barStandsAt(1));
    press(WXK_END);
    EXPECT_EQ(RowNumbersInView(*view).second, kLines);
    window->Destroy();
}

// The scroll bar counts the whole conversation: it stands where the lines
// in view stand in it at the end, at the start and far back, and its thumb
// dragged anywhere shows the lines there.
TEST_F(TopFrameReadBack, ScrollBarStandsWhereTheViewStandsInTheWholeConversation) {
    EXPECT_TRUE(BarStandsAtView());
    for (int i = 0; i < 400 && NumbersInView(*m_room).first > 500; ++i) {
        Key(WXK_PAGEUP);
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(BarStandsAtView()) << "step " << i;
    }
    Key(WXK_HOME, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NumbersInView(*m_room).first, 1);
    EXPECT_TRUE(BarStandsAtView());

    // Dragged: to lines held (the view follows at once) and to lines far
    // from them (read once let go), then to the very end and start.
    for (int line : {20, 250, 731, 980, 1}) {
        SCOPED_TRACE(line);
        Bar(wxEVT_SCROLL_THUMBTRACK, line - 1);
        Bar(wxEVT_SCROLL_THUMBRELEASE, line - 1);
        ASSERT_TRUE(Settle());
        const std::pair<int, int> view = NumbersInView(*m_room);
        EXPECT_LE(view.first, line);
        EXPECT_GE(view.second, line);
        EXPECT_TRUE(BarStandsAtView());
    }
    // Its ends reach the conversation's.
    Bar(wxEVT_SCROLL_BOTTOM);
    EXPECT_TRUE(PumpUntil([&] { return Settle() && NumbersInView(*m_room).second == kLines; }, kSlowWaitMs));
    EXPECT_TRUE(BarStandsAtView());
    Bar(wxEVT_SCROLL_TOP);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(NumbersInView(*m_room).first, 1);
    // A line arriving while read back counts at once.
    m_bob->Send(LineMessage(kLines + 1));
    EXPECT_TRUE(PumpUntil([&] { return m_room->GetScrollBarCtrl()->GetRange() == kLines + 1; }, kSlowWaitMs));
}
