// What bob writes costs alice's chat window a bounded amount whatever its
// characters are: line ends, one long grapheme cluster, many paragraphs, one
// unbroken word, each near the server's stanza bound, as a rich line and as
// a plain one, on arrival and again when the window is opened anew on the
// records. The window lays out the first lines and a link to the rest; the
// records keep the line whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "PeerTextBounds.h"
#include "WholeTextFrame.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "signed_in_topframe.h"
#include "wait_limits.h"
#include "wxXml2.h"

using namespace talvix::test;

namespace {

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kAcute = "\xCC\x81";  // U+0301, a combining mark

/// One hostile shape: what a rich line carries inside its paragraph, and
/// what a plain line's body is. Each stanza stays under the server's bound.
struct Shape {
    const char* name;
    std::string richInner;
    std::string plainBody;
};

std::vector<Shape> Shapes() {
    return {
        {"line ends", "<text>" + Repeat("a\n", 120000) + "</text>", Repeat("a\n", 120000)},
        {"one cluster", "<text>a" + Repeat(kAcute, 110000) + "</text>", "a" + Repeat(kAcute, 110000)},
        // As many paragraphs as the stanza holds in our writer's markup; plain: 80,000 of them.
        {"paragraphs", "<text>p</text>" + Repeat("</paragraph><paragraph><text>p</text>", 4000),
         Repeat("p\r\n", 80000)},
        {"unbroken word", "<text>" + std::string(240000, 'w') + "</text>", std::string(240000, 'w')},
    };
}

std::string RichStanza(const std::string& words, const std::string& inner) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph>" +
                            inner + "</paragraph></paragraphlayout></richtext>";
    return "<message to='alice@localhost' type='chat'><body>" + words +
           "</body><richtext xmlns='urn:talvix:richtext'>" +
           std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) + "</richtext></message>";
}

std::string PlainStanza(const std::string& body) {
    return "<message to='alice@localhost' type='chat'><body>" +
           std::string(wxXml2Escape(wxString::FromUTF8(body)).utf8_str()) + "</body></message>";
}

}  // namespace

class RichTextShapes : public SignedInTopFrame<RichTextShapes> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob"}, kFixture); }

protected:
    void ClosePages() override {
        SignedInTopFrame::ClosePages();
        PumpPending();
        DaxFaceLoader::Release();
    }

    /// bob's chat window, open and shown.
    static DaxChatRoom* OpenRoom() {
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        return room;
    }
    static void CloseRoom() {
        if (DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost")) room->CloseRoom();
        PumpUntil([] { return !MessageManager::GetInstance()->FindSingleRoom("bob@localhost"); }, kSlowWaitMs);
        PumpPending();
    }
    /// Waits until the window holds a line whose text is `text`, written
    /// whole, blocking between events: a polling wait would add its own CPU
    /// time to what the line costs.
    static bool Written(DaxChatRoom* room, const wxString& text) {
        return BlockUntil([&] {
            const std::vector<ChatLine>& lines = room->GetLines();
            return !lines.empty() && lines.back().text == text && !room->HasPendingText();
        }, kSlowWaitMs);
    }

    /// A first line shown and closed: the fonts and styles a window makes once are not the shapes' cost.
    static void WarmUp(BareXmppClient& bob) {
        DaxChatRoom* room = OpenRoom();
        ASSERT_NE(room, nullptr);
        bob.Send(PlainStanza("warm up"));
        ASSERT_TRUE(Written(room, "warm up"));
        CloseRoom();
    }

    /// Sends `stanza` from bob and checks what showing it cost, on arrival
    /// and again in a window opened anew on the records.
    void CheckShape(BareXmppClient& bob, const std::string& stanza, const wxString& lineText) {
        const double limitMs = 250.0 * kStallLimitScale;
        const long startKb = ResidentKb();
        DaxChatRoom* room = OpenRoom();
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return room->IsShownOnScreen(); }, kSlowWaitMs));
        PumpPending();
        double start = ThreadCpuMs();
        bob.Send(stanza);
        ASSERT_TRUE(Written(room, lineText));
        room->GetTranscriptCtrl()->Update();
        const double arrivalMs = ThreadCpuMs() - start;
        ExpectCut(room);

        CloseRoom();
        start = ThreadCpuMs();
        room = OpenRoom();
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(Written(room, lineText));
        room->GetTranscriptCtrl()->Update();
        const double reopenMs = ThreadCpuMs() - start;
        ExpectCut(room);
        const long grownKb = ResidentKb() - startKb;
        std::printf("GUI thread: %.0f ms on arrival, %.0f ms reopened; grown %ld kB\n", arrivalMs, reopenMs, grownKb);
        EXPECT_LT(arrivalMs, limitMs);
        EXPECT_LT(reopenMs, limitMs);
        EXPECT_LT(grownKb, 50 * 1024 * kMemoryLimitScale);

        // The records keep the line whole, and the link opens it whole.
        const std::vector<MessageRecord> kept = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.back().body, lineText);
        CloseRoom();
    }

    /// The transcript shows the line cut or folded: a link to the rest, or a
    /// long cluster's count, never the whole line.
    static void ExpectCut(DaxChatRoom* room) {
        const wxString shown = room->GetTranscript();
        EXPECT_LT(shown.length(), 20000u);
        EXPECT_TRUE(shown.Contains(" more line") || shown.Contains(" more character") || shown.Contains(" marks>"))
            << shown.Right(300);
    }
};

TEST_F(RichTextShapes, EachHostileRichLineCostsTheWindowABoundedAmount) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_NO_FATAL_FAILURE(WarmUp(*bob));
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::string words = std::string("rich ") + shape.name;
        CheckShape(*bob, RichStanza(words, shape.richInner), wxString::FromUTF8(words));
    }
}

TEST_F(RichTextShapes, EachHostilePlainLineCostsTheWindowABoundedAmount) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_NO_FATAL_FAILURE(WarmUp(*bob));
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        // The records keep line ends as the client read them from the stanza.
        wxString text = wxString::FromUTF8(shape.plainBody);
        text.Replace("\r\n", "\n");
        CheckShape(*bob, PlainStanza(shape.plainBody), text);
    }
}

// The link under a cut line opens its whole text in a window that lays out
// only the rows in view: every line of it is there.
TEST_F(RichTextShapes, TheLinkUnderACutLineOpensTheWholeText) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    std::string body;
    for (int i = 1; i <= 3000; ++i) body += "row " + std::to_string(i) + "\n";
    body += "last";
    bob->Send(PlainStanza(body));
    ASSERT_TRUE(Written(room, wxString::FromUTF8(body)));
    DaxRichText* transcript = room->GetTranscriptCtrl();
    const wxString shown = transcript->GetValue();
    const int at = shown.Find("2950 more lines");
    ASSERT_NE(at, wxNOT_FOUND) << shown.Right(200);
    // A click on the link, as the control reports it.
    wxTextUrlEvent click(transcript->GetId(), wxMouseEvent(wxEVT_LEFT_UP), at, at + 1);
    click.SetString(glyphpad::WholeTextUrl());
    click.SetEventObject(static_cast<wxRichTextCtrl*>(transcript));
    transcript->GetEventHandler()->ProcessEvent(click);
    WholeTextFrame* whole = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (!whole) whole = dynamic_cast<WholeTextFrame*>(w);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->GetRowCount(), 3001u);
    EXPECT_EQ(whole->GetRowText(0), "row 1");
    EXPECT_EQ(whole->GetRowText(2999), "row 3000");
    EXPECT_EQ(whole->GetRowText(3000), "last");
    whole->Destroy();
}
