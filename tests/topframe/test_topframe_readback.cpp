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

#include "DaxChatRoom.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "MessageManager.h"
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
    void Bar(wxEventType type) {
        wxScrollWinEvent bar(type, 0, wxVERTICAL);
        bar.SetEventObject(static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl()));
        m_room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(bar);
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
        {"scroll bar", [&] { Bar(wxEVT_SCROLLWIN_PAGEUP); }, [&] { Bar(wxEVT_SCROLLWIN_PAGEDOWN); }, 20},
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
