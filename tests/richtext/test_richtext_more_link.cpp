// The "N more lines" link under a line cut for layout, clicked as the mouse
// clicks it in alice's chat window, with bob's lines coming through the
// suite's prosody: the link opens the line's text (a rich line's own text,
// not its plain body), and only the link is one: what is written after the
// click, and what is written anew when the user reads back, is plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/richtext/richtextctrl.h>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "WholeTextFrame.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "signed_in_topframe.h"
#include "wxXml2.h"

using namespace talvix::test;

namespace {

std::string Rows(int from, int to) {
    std::string rows;
    for (int i = from; i <= to; ++i) rows += (i > from ? "\n" : "") + ("row " + std::to_string(i));
    return rows;
}

std::string PlainStanza(const std::string& body) {
    return "<message to='alice@localhost' type='chat'><body>" +
           std::string(wxXml2Escape(wxString::FromUTF8(body)).utf8_str()) + "</body></message>";
}

/// A rich line of bob's: `body` as its plain text, `paragraphs` (the inside
/// of each paragraph element) as its rich text.
std::string RichStanza(const std::string& body, const std::vector<std::string>& paragraphs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                      "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout>";
    for (const std::string& p : paragraphs) xml += "<paragraph>" + p + "</paragraph>";
    xml += "</paragraphlayout></richtext>";
    return "<message to='alice@localhost' type='chat'><body>" + body + "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

/// The whole-text window shown (one destroyed is hidden at once, deleted when the loop is idle).
WholeTextFrame* OpenWholeText() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* whole = dynamic_cast<WholeTextFrame*>(w); whole && whole->IsShown()) return whole;
    return nullptr;
}

/// Every run of the transcript that is a link (or looks like one) other than
/// a "more line(s)" label: empty when the link style stayed on the links.
std::vector<std::string> RunsStyledAsLinks(wxRichTextCtrl& transcript) {
    std::vector<std::string> wrong;
    for (auto p = transcript.GetBuffer().GetChildren().GetFirst(); p; p = p->GetNext()) {
        const auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData());
        if (!paragraph) continue;
        for (auto c = paragraph->GetChildren().GetFirst(); c; c = c->GetNext()) {
            const auto* run = dynamic_cast<wxRichTextPlainText*>(c->GetData());
            if (!run || run->GetText().empty()) continue;
            wxRichTextAttr style;
            transcript.GetStyle(run->GetRange().GetStart(), style);
            const bool link = style.HasURL() || (style.HasFontUnderlined() && style.GetFontUnderlined()) ||
                              (style.HasTextColour() && style.GetTextColour() == wxColour(0, 0, 238));
            const bool label = run->GetText().Contains(" more line") || run->GetText().Contains(" more character");
            if (link && !label) wrong.push_back(std::string(run->GetText().utf8_str()));
        }
    }
    return wrong;
}

}  // namespace

class RichTextMoreLink : public SignedInTopFrame<RichTextMoreLink> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob"}, kFixture); }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedInTopFrame::SetUp());
        m_bob = Peer("bob");
        ASSERT_TRUE(m_bob);
        m_room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        ASSERT_NE(m_room, nullptr);
        m_room->ShowRoom();
        ASSERT_TRUE(PumpUntil([&] { return m_room->IsShownOnScreen() && !m_room->IsReading(); }, kSlowWaitMs));
    }
    void ClosePages() override {
        if (WholeTextFrame* whole = OpenWholeText()) whole->Destroy();
        SignedInTopFrame::ClosePages();
        PumpPending();
        DaxFaceLoader::Release();
    }

    /// Sends `stanza` from bob and waits until the window has written the line whose body is `body`.
    ::testing::AssertionResult Arrives(const std::string& stanza, const std::string& body) {
        m_bob->Send(stanza);
        const wxString text = wxString::FromUTF8(body);
        if (!PumpUntil([&] {
                const std::vector<ChatLine>& lines = m_room->GetLines();
                return !lines.empty() && lines.back().text == text && !m_room->HasPendingText() &&
                       !m_room->IsReading();
            }, kSlowWaitMs))
            return ::testing::AssertionFailure() << "\"" << body.substr(0, 40) << "\" never written";
        return ::testing::AssertionSuccess();
    }

    /// Clicks the last "N more lines" link of the transcript as the mouse
    /// does (down and up on it, the caret left in it); the whole-text window it opened.
    WholeTextFrame* ClickLastLink() {
        DaxRichText* transcript = m_room->GetTranscriptCtrl();
        const long at = static_cast<long>(transcript->GetValue().rfind(" more line"));
        if (at < 0) return nullptr;
        transcript->ShowPosition(at);
        transcript->LayoutContent();
        wxRect caret;
        if (!transcript->GetCaretPositionForIndex(at + 3, caret)) return nullptr;
        const wxPoint point = transcript->GetPhysicalPoint(caret.GetPosition()) + wxPoint(1, caret.height / 2);
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent mouse(type);
            mouse.m_x = point.x;
            mouse.m_y = point.y;
            mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
            mouse.SetEventObject(static_cast<wxRichTextCtrl*>(transcript));
            transcript->GetEventHandler()->ProcessEvent(mouse);
        }
        WholeTextFrame* whole = nullptr;
        PumpUntil([&] { return (whole = OpenWholeText()) != nullptr; }, kSlowWaitMs);
        return whole;
    }

    static void CloseWholeText(WholeTextFrame* whole) {
        whole->Destroy();
        ASSERT_EQ(OpenWholeText(), nullptr);
        wxTheApp->ProcessIdle();
    }

    void Key(int code, bool control) {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
            wxKeyEvent key(type);
            key.m_keyCode = code;
            key.SetControlDown(control);
            key.SetEventObject(static_cast<wxRichTextCtrl*>(m_room->GetTranscriptCtrl()));
            m_room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(key);
        }
        ASSERT_TRUE(PumpUntil([&] { return !m_room->IsReading() && !m_room->HasPendingText(); }, kSlowWaitMs));
    }

    std::unique_ptr<BareXmppClient> m_bob;
    DaxChatRoom* m_room = nullptr;
};

// Clicked once, the link leaves its style nowhere else: not on the lines that
// come after (short, cut, plain or rich), nor on the lines written anew when
// the user reads back to the start and returns to the end.
TEST_F(RichTextMoreLink, OnlyTheLinkIsALinkAfterItWasClicked) {
    const std::string cut = Rows(1, 3000);
    ASSERT_TRUE(Arrives(PlainStanza(cut), cut));
    WholeTextFrame* whole = ClickLastLink();
    ASSERT_NE(whole, nullptr) << "the click on the link opened nothing";
    EXPECT_EQ(whole->GetRowCount(), 3000u);
    CloseWholeText(whole);

    const struct {
        const char* name;
        std::string stanza;
        std::string body;
    } after[] = {
        {"short plain line", PlainStanza("short after the click"), "short after the click"},
        {"cut plain line", PlainStanza(Rows(1, 200)), Rows(1, 200)},
        {"cut rich line", RichStanza("rich and cut", {"<text>" + Rows(1, 200) + "</text>"}), "rich and cut"},
        {"short line after the rich one", PlainStanza("short after the rich one"), "short after the rich one"},
    };
    for (const auto& line : after) {
        SCOPED_TRACE(line.name);
        ASSERT_TRUE(Arrives(line.stanza, line.body));
        EXPECT_EQ(RunsStyledAsLinks(*m_room->GetTranscriptCtrl()), std::vector<std::string>{});
    }

    // Clicked again, then read back to the start and forward to the end: each written anew.
    whole = ClickLastLink();
    ASSERT_NE(whole, nullptr);
    CloseWholeText(whole);
    Key(WXK_HOME, true);
    EXPECT_EQ(RunsStyledAsLinks(*m_room->GetTranscriptCtrl()), std::vector<std::string>{}) << "read from the start";
    Key(WXK_END, true);
    ASSERT_TRUE(Arrives(PlainStanza("last"), "last"));
    EXPECT_EQ(RunsStyledAsLinks(*m_room->GetTranscriptCtrl()), std::vector<std::string>{}) << "back at the end";
}

// A rich line cut for layout opens its rich text, as the window shows it
// (paragraphs, symbols, quoted runs), not the plain body it came with.
TEST_F(RichTextMoreLink, TheLinkOfACutRichLineOpensItsText) {
    const std::string body = "the plain body";
    ASSERT_TRUE(Arrives(RichStanza(body, {"<text>" + Rows(1, 1500) + "</text><symbol>34</symbol><text>quoted</text>",
                                          "<text>\" second paragraph \"</text>"}),
                        body));
    WholeTextFrame* whole = ClickLastLink();
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetRowCount(), 1501u) << whole->GetRowText(0);
    EXPECT_EQ(whole->GetRowText(0), "row 1");
    EXPECT_EQ(whole->GetRowText(1498), "row 1499");
    EXPECT_EQ(whole->GetRowText(1499), "row 1500\"quoted");
    EXPECT_EQ(whole->GetRowText(1500), " second paragraph ");
    CloseWholeText(whole);
}
