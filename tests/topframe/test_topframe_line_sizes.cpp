// Long lines against the server's stanza limit (prosody's 256 KiB), through
// the real server: the user's own line beyond it stays in the input box with a
// word in the chat, and nothing is shown, stored or sent of it, so the stream
// stays up; a colleague's line within it is stored whole however the XML
// library writes it out again (each "'" as "&apos;": six times longer).
#include <gtest/gtest.h>

#include <string>

#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "IncomingMessage.h"
#include "MessageManager.h"
#include "MessageRecord.h"
#include "StanzaSize.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "signed_in_topframe.h"

using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;

namespace {

/// `text` escaped as little as XML allows in element text: quotes stay as they are.
std::string LeastEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

/// A rich line of `n` apostrophes as bob's client writes it: the body, and
/// the message XML of the same text in our extension.
std::string RichApostrophes(size_t n) {
    const std::string text(n, '\'');
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                            "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>" +
                            text + "</text></paragraph></paragraphlayout></richtext>";
    return "<message to='alice@localhost' type='chat' id='rich-1'><body>" + text +
           "</body><richtext xmlns='urn:talvix:richtext'>" + LeastEscaped(xml) + "</richtext></message>";
}

}  // namespace

class TopFrameLineSizes : public talvix::test::SignedInTopFrame<TopFrameLineSizes> {
public:
    static ProsodyOptions ServerOptions() { return talvix::test::SuiteServerOptions({"alice", "bob"}); }
};

TEST_F(TopFrameLineSizes, OwnLineBeyondTheServersLimitStaysInTheBoxAndNothingOfItGoesOut) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    MessageManager* rooms = MessageManager::GetInstance();
    DaxChatRoom* room = rooms->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    const size_t limit = chatkernel::StanzaLimit();
    ASSERT_EQ(limit, chatkernel::kDefaultStanzaLimit);

    // Each is measured as it would travel: escapes and UTF-8 count.
    const struct {
        const char* what;
        wxString text;
    } beyond[] = {
        {"a pasted text of 331,999 characters", wxString('x', 331999)},
        {"70,000 '<', each four bytes escaped", wxString('<', 70000)},
        {"90,000 euro signs, three bytes each", wxString(wxUniChar(0x20AC), 90000)},
    };
    for (const auto& row : beyond) {
        SCOPED_TRACE(row.what);
        ASSERT_LT(row.text.length(), 2 * limit);
        room->SetInput(row.text);
        EXPECT_FALSE(room->SendInput());
        EXPECT_TRUE(room->GetInput() == row.text) << "the text left the box";
        ASSERT_FALSE(room->GetLines().empty());
        const ChatLine& said = room->GetLines().back();
        EXPECT_FALSE(said.outgoing);
        EXPECT_TRUE(said.text.StartsWith("This line was not sent: it takes")) << said.text;
        for (const ChatLine& line : room->GetLines()) EXPECT_FALSE(line.outgoing && line.text == row.text);
    }
    // Nor does such a stanza leave by any other way: it would end the stream.
    EXPECT_FALSE(DaxJabberJob::GetInstance()->StringSend("<message to='bob@localhost' type='chat'><body>" +
                                                         wxString('y', limit) + "</body></message>"));

    // A line just within the limit goes out whole on the same stream, and it
    // is the only one bob and the records have.
    const size_t envelope = MessageManager::LineBytes(room->GetRoomId(), false, wxString(), wxString());
    const std::string fits(limit - envelope - 1024, 'a');
    room->SetInput(wxString(fits));
    ASSERT_TRUE(room->SendInput());
    EXPECT_TRUE(room->GetInput().empty());
    ASSERT_TRUE(bob->WaitForMessageCount(1, kSlowWaitMs)) << s_server->Log();
    ASSERT_TRUE(bob->Sync(kSlowWaitMs));
    const std::vector<std::string> got = bob->Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(fits + "</body>"), std::string::npos);
    ASSERT_TRUE(PumpUntil([&] { return DaxRecordManager::GetInstance()->CountRecords("bob@localhost") >= 1; }));
    const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 10);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].outgoing);
    EXPECT_EQ(stored[0].body.length(), fits.size());
}

TEST_F(TopFrameLineSizes, ColleaguesLineWithinTheServersLimitIsStoredWholeHoweverItIsWrittenAgain) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const struct {
        const char* what;
        std::string stanza;
        size_t apostrophes;
        bool rich;
    } rows[] = {
        {"a 238 KB rich line of apostrophes", RichApostrophes(119000), 119000, true},
        {"a 238 KB plain line of apostrophes",
         "<message to='alice@localhost' type='chat' id='plain-1'><body>" + std::string(238000, '\'') +
             "</body></message>",
         238000, false},
    };
    size_t expected = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_LT(row.stanza.size(), chatkernel::kDefaultStanzaLimit);
        bob->Send(row.stanza);
        ASSERT_TRUE(bob->Sync(kSlowWaitMs)) << "the server refused it\n" << s_server->Log();
        ++expected;
        ASSERT_TRUE(PumpUntil(
            [&] { return DaxRecordManager::GetInstance()->CountRecords("bob@localhost") >= int64_t(expected); },
            kSlowWaitMs));
        const std::vector<MessageRecord> stored = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored[0].body == wxString('\'', row.apostrophes)) << stored[0].body.length();
        EXPECT_EQ(stored[0].extension.Find("urn:talvix:richtext") != wxNOT_FOUND, row.rich);
        // The window shows it (cut for the layout); the record keeps it whole.
        DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("bob@localhost");
        ASSERT_NE(room, nullptr);
        ASSERT_FALSE(room->GetLines().empty());
        EXPECT_FALSE(room->GetLines().back().outgoing);
    }
}
