// What bob writes costs alice's chat window a bounded amount whatever its
// characters are: line ends, one long grapheme cluster (also marks parted by
// invisible characters), many paragraphs, one
// unbroken word, deep mixes of direction controls, runs each in a face of its
// own, line breaks written as symbols, each near the server's stanza bound, as a rich line and as
// a plain one, on arrival and again when the window is opened anew on the
// records. The window lays out the first lines and a link to the rest; the
// records keep the line whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "MessageManager.h"
#include "BidiControls.h"
#include "PeerTextBounds.h"
#include "RichLineExtension.h"
#include "WholeTextFrame.h"
#include "bare_xmpp_client.h"
#include "bidi_text.h"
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
    std::string plainBody;  // empty: a shape only rich text has
    bool cut = true;        // laid out cut or folded; else whole, with its controls balanced
};

std::string Fixture(const char* name) { return BidiFixture(TALVIX_BIDI_FIXTURES, name); }

/// Isolates, embeddings, overrides, right-to-left letters, blanks and joiners
/// in a random order, as UTF-8.
std::string RandomBidiMix(unsigned seed, size_t length) {
    static const char* const pool[] = {"\u2066", "\u2067", "\u2068", "\u2069", "\u202A", "\u202B", "\u202C",
                                       "\u202D", "\u202E", "\u05D0", "\u05D1", "\u0627", " ",      "w",
                                       "\u200D", "\u2066", "\u2067"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, sizeof(pool) / sizeof(pool[0]) - 1);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += pool[pick(random)];
    return text;
}

std::string InText(const std::string& text) {
    return "<text>" + std::string(wxXml2Escape(wxString::FromUTF8(text)).utf8_str()) + "</text>";
}

std::vector<Shape> Shapes() {
    const std::string bidi929 = Fixture("bidi-isolates-929.txt");
    const std::string mix = RandomBidiMix(101, 2000);
    // Marks parted by default-ignorables: one run to the shaper, which looks
    // back over all of them for each mark's base.
    const std::string hebrewMarks = "\u05D0" + Repeat("\u05B8\u200B", 4000);
    const std::string latinMarks = "a" + Repeat("\u0301\u2060", 4000);
    const std::string arabicMarks = "\u0628" + Repeat("\u064E\u00AD", 4000);
    std::string faces;
    for (int i = 0; i < 4500; ++i) faces += "<text fontface=\"Face " + std::to_string(i) + "\">x</text>";
    return {
        {"line ends", "<text>" + Repeat("a\n", 120000) + "</text>", Repeat("a\n", 120000)},
        {"one cluster", "<text>a" + Repeat(kAcute, 110000) + "</text>", "a" + Repeat(kAcute, 110000)},
        // As many paragraphs as the stanza holds in our writer's markup; plain: 80,000 of them.
        {"paragraphs", "<text>p</text>" + Repeat("</paragraph><paragraph><text>p</text>", 4000),
         Repeat("p\r\n", 80000)},
        {"unbroken word", "<text>" + std::string(240000, 'w') + "</text>", std::string(240000, 'w')},
        {"bidi isolates", InText(bidi929), bidi929, false},
        {"random bidi mix", InText(mix), mix, false},
        // Past the depth each opener shows as an eight-character code.
        {"isolate openers", InText(Repeat("\u2066", 80000)), Repeat("\u2066", 80000)},
        // Each run in a face of its own: the font matcher's work per face.
        {"faces", faces, "", false},
        {"text and line-break symbols", Repeat("<text>a</text><symbol>29</symbol>", 4400), ""},
        {"line-break symbols", Repeat("<symbol>29</symbol>", 8000), ""},
        {"hebrew marks parted by zero width spaces", InText(hebrewMarks), hebrewMarks},
        {"latin marks parted by word joiners", InText(latinMarks), latinMarks},
        {"arabic marks parted by soft hyphens", InText(arabicMarks), arabicMarks},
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

/// `count` distinct attributes of three letters, empty values, each after a blank.
std::string ManyAttributes(size_t count) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string out;
    out.reserve(count * 7);
    for (size_t i = 0; i < count; ++i) {
        out += ' ';
        for (size_t n = i, k = 0; k < 3; ++k, n /= letters.size()) out += letters[n % letters.size()];
        out += "=''";
    }
    return out;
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
    void CheckShape(BareXmppClient& bob, const std::string& stanza, const wxString& lineText, bool cut) {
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
        ExpectShaped(room, cut);

        CloseRoom();
        start = ThreadCpuMs();
        room = OpenRoom();
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(Written(room, lineText));
        room->GetTranscriptCtrl()->Update();
        const double reopenMs = ThreadCpuMs() - start;
        ExpectShaped(room, cut);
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
    /// long cluster's count, never the whole line. A line short enough to
    /// show whole keeps its direction controls at most 16 deep.
    static void ExpectShaped(DaxChatRoom* room, bool cut) {
        const wxString shown = room->GetTranscript();
        EXPECT_LT(shown.length(), 20000u);
        if (cut) {
            EXPECT_TRUE(shown.Contains(" more line") || shown.Contains(" more character") || shown.Contains(" marks>"))
                << shown.Right(300);
        }
        EXPECT_LE(BidiNestingOf(shown).deepest, glyphpad::kMaxBidiDepth);
    }
};

TEST_F(RichTextShapes, EachHostileRichLineCostsTheWindowABoundedAmount) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_NO_FATAL_FAILURE(WarmUp(*bob));
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::string words = std::string("rich ") + shape.name;
        CheckShape(*bob, RichStanza(words, shape.richInner), wxString::FromUTF8(words), shape.cut);
    }
}

TEST_F(RichTextShapes, EachHostilePlainLineCostsTheWindowABoundedAmount) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_NO_FATAL_FAILURE(WarmUp(*bob));
    for (const Shape& shape : Shapes()) {
        if (shape.plainBody.empty()) continue;
        SCOPED_TRACE(shape.name);
        // The records keep line ends as the client read them from the stanza.
        wxString text = wxString::FromUTF8(shape.plainBody);
        text.Replace("\r\n", "\n");
        CheckShape(*bob, PlainStanza(shape.plainBody), text, shape.cut);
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

// A line keeps beside its body only our rich text, as the window shows it:
// no other element of its stanza, nothing the window would not read. Read
// back from the records it costs the window no more than on arrival, and a
// record kept before with more is read back within the same bound.
TEST_F(RichTextShapes, ALineKeepsOnlyItsRichTextAndReadsItBackWithinItsBound) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    ASSERT_NO_FATAL_FAILURE(WarmUp(*bob));
    const double limitMs = 250.0 * kStallLimitScale;
    const std::string rich = RichStanza("plain words", "<text>formatted words</text>");
    const std::string blob = "<blob xmlns='urn:talvix:blob'>" + Repeat("<i>abcd</i>", 15000) + "</blob>";
    std::string richAndBlob = RichStanza("beside words", "<text>formatted beside</text>");
    richAndBlob.insert(richAndBlob.find("<richtext"), blob);
    const wxString ours = "<richtext xmlns=\"urn:talvix:richtext\">";
    const wxString inner =
        "&lt;richtext&gt;&lt;paragraphlayout&gt;&lt;paragraph&gt;&lt;text&gt;old formatted&lt;/text&gt;"
        "&lt;/paragraph&gt;&lt;/paragraphlayout&gt;&lt;/richtext&gt;";
    const wxString stored = ours + inner + "</richtext>";
    const wxString foreign = "<blob xmlns=\"urn:talvix:blob\"><i" + wxString(ManyAttributes(34000)) + "/></blob>";
    const struct {
        const char* name;
        std::string stanza;  // sent by bob; empty: `extension` stored as a line kept before
        wxString extension;
        const char* body;
        const char* shows;  // what the window shows of the line
        bool keepsRich;     // the record's extension is our element
    } cases[] = {
        {"a rich line", rich, {}, "plain words", "formatted words", true},
        {"a rich line beside a peer's element", richAndBlob, {}, "beside words", "formatted beside", true},
        {"a peer's element of ours alone", "<message to='alice@localhost' type='chat'><body>blob words</body>" + blob +
                                               "</message>", {}, "blob words", "blob words", false},
        // As many as the client reads: the server writes each quote as "&apos;".
        {"14,000 attributes in a rich text",
         RichStanza("attributed words", "<text" + ManyAttributes(14000) + ">shaped words</text>"), {}, "attributed words",
         "attributed words", false},
        {"kept before: a peer's element of 34,000 attributes", {}, foreign, "old foreign", "old foreign", false},
        {"kept before: our element after a peer's", {}, foreign + stored, "old plain", "old formatted", true},
        {"kept before: our element beyond the bound", {},
         ours + inner + wxString('x', richline::kMaxExtensionChars) + "</richtext>", "old long", "too long to show",
         false},
    };
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString body = c.body;
        double arrivalMs = 0;
        if (!c.stanza.empty()) {
            DaxChatRoom* room = OpenRoom();
            ASSERT_NE(room, nullptr);
            ASSERT_TRUE(PumpUntil([&] { return room->IsShownOnScreen(); }, kSlowWaitMs));
            PumpPending();
            const double start = ThreadCpuMs();
            bob->Send(c.stanza);
            ASSERT_TRUE(Written(room, body));
            room->GetTranscriptCtrl()->Update();
            arrivalMs = ThreadCpuMs() - start;
            EXPECT_TRUE(room->GetTranscript().Contains(c.shows)) << room->GetTranscript().Right(200);
        } else {
            MessageRecord record;
            record.peer = record.sender = "bob@localhost";
            record.time = "2026-01-02 03:04:05";
            record.body = body;
            record.extension = c.extension;
            records->AddRecord(record);
            records->CommitBatch();
        }
        CloseRoom();
        const double start = ThreadCpuMs();
        DaxChatRoom* room = OpenRoom();
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(Written(room, body));
        room->GetTranscriptCtrl()->Update();
        const double reopenMs = ThreadCpuMs() - start;
        std::printf("GUI thread: %.0f ms on arrival, %.0f ms reopened\n", arrivalMs, reopenMs);
        EXPECT_LT(arrivalMs, limitMs);
        EXPECT_LT(reopenMs, limitMs);
        EXPECT_TRUE(room->GetTranscript().Contains(c.shows)) << room->GetTranscript().Right(200);

        const std::vector<MessageRecord> kept = records->LoadRecords("bob@localhost", 1);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.back().body, body);
        if (!c.stanza.empty()) {
            // What arrived keeps our element alone, or nothing.
            EXPECT_EQ(kept.back().extension.StartsWith(ours), c.keepsRich) << kept.back().extension.Left(100);
            EXPECT_EQ(kept.back().extension.find("urn:talvix:blob"), wxString::npos);
            EXPECT_LE(kept.back().extension.length(), richline::kMaxExtensionChars);
        }
        EXPECT_EQ(room->GetLines().back().extension.StartsWith(ours), c.keepsRich);
        CloseRoom();
    }
}
