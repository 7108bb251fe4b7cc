// A chat window whose reader follows its end keeps the newest line in view
// while the pictures above it get their size: bob, on a plain XMPP client
// through the suite's prosody, sends lines naming tall pictures (fetched
// from him in chunks) with a few text lines after each; alice's window is
// looked at once the pictures show, and again when it opens anew on the
// conversation with the client's picture state started afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <wx/richtext/richtextctrl.h>

#include "DaxChatRoom.h"
#include "DaxFaceLoader.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
#include "PeopleTreeChats.h"
#include "PicWire.h"
#include "PictureStore.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "signed_in_topframe.h"
#include "wxKespRichTextAnimation.h"
#include "wxXml2.h"

using namespace talvix::test;

namespace {

const char* const kAlice = "alice@localhost/DAXJABBER";

/// A line of bob's naming picture `md5` by reference, as our client writes it.
std::string PictureLine(const wxString& md5, const std::string& words) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
        "<paragraphlayout><paragraph><text>" + words + " </text><animation><animationface><facemd5>" +
        std::string(md5.ToAscii()) + "</facemd5></animationface><animationType>13</animationType></animation>"
        "</paragraph></paragraphlayout></richtext>";
    return std::string("<message to='") + kAlice + "' type='chat'><body>" + words +
           "</body><richtext xmlns='urn:talvix:richtext'>" + std::string(wxXml2Escape(wxString::FromUTF8(xml)).utf8_str()) +
           "</richtext></message>";
}

std::string TextLine(const std::string& words) {
    return std::string("<message to='") + kAlice + "' type='chat'><body>" + words + "</body></message>";
}

/// The text of the first <body> of a stanza.
std::string BodyOf(const std::string& stanza) {
    wxXml2Document doc;
    if (!doc.LoadFromString(wxString::FromUTF8(stanza))) return std::string();
    for (wxXml2Node c = doc.GetRoot().GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "body") return std::string(c.GetNodeContent().utf8_str());
    return std::string();
}

DaxChatRoom* Room() { return MessageManager::GetInstance()->FindSingleRoom("bob@localhost"); }

/// Where the last paragraph showing `text` stands against the view.
::testing::AssertionResult LineInView(DaxChatRoom& room, const wxString& text) {
    DaxRichText* transcript = room.GetTranscriptCtrl();
    const wxRichTextParagraph* found = nullptr;
    for (auto p = transcript->GetBuffer().GetChildren().GetLast(); p && !found; p = p->GetPrevious()) {
        const auto* paragraph = dynamic_cast<const wxRichTextParagraph*>(p->GetData());
        if (paragraph && paragraph->GetTextForRange(paragraph->GetRange()).Contains(text)) found = paragraph;
    }
    if (!found) return ::testing::AssertionFailure() << "no paragraph shows \"" << text << "\"";
    int unitX = 0, unitY = 0;
    transcript->GetScrollPixelsPerUnit(&unitX, &unitY);
    const int top = transcript->GetViewStart().y * std::max(unitY, 1);
    const int bottom = top + transcript->GetClientSize().y;
    const wxRect rect = found->GetRect();
    if (rect.GetTop() >= top && rect.GetBottom() < bottom) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at rows " << rect.GetTop() << "-" << rect.GetBottom()
                                         << ", the view at " << top << "-" << bottom << " of "
                                         << transcript->GetVirtualSize().y;
}

/// Whether the window has written `last` and every picture it holds shows.
bool PicturesShown(DaxChatRoom* room, const wxString& last) {
    if (!room || !room->IsShownOnScreen() || room->HasPendingText() || room->IsReading()) return false;
    if (room->GetLines().empty() || room->GetLines().back().text != last) return false;
    bool shown = true;
    room->GetTranscriptCtrl()->ForEachAnimation([&](wxKespRichTextAnimation& a) {
        shown &= a.IsLoaded() && !a.IsPending() && a.GetAnimationFile() != DaxFaceLoader::GetLoadingAniPath();
    });
    return shown;
}

}  // namespace

class TopFrameFollowEnd : public SignedInTopFrame<TopFrameFollowEnd> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob"}, kFixture); }

protected:
    void ClosePages() override {
        SignedInTopFrame::ClosePages();
        PumpPending();
        DaxFaceLoader::Release();
    }
    /// Bob answers alice's requests for his pictures with their chunks.
    void ServeRequests() {
        for (const std::string& stanza : m_bob->Messages()) {
            const std::string body = BodyOf(stanza);
            if (body.rfind(picwire::kGetPicPrefix, 0) != 0 || !m_served.insert(body).second) continue;
            const wxString md5 = wxString::FromUTF8(body.substr(std::string(picwire::kGetPicPrefix).size()));
            for (const auto& picture : m_pictures)
                if (Md5(picture) == md5)
                    for (const wxString& chunk : ChunksOf(picture))
                        m_bob->Send("<message to='" + std::string(kAlice) + "' type='chat'><body>" +
                                    std::string(wxXml2Escape(picwire::kPicDataPrefix + chunk).utf8_str()) +
                                    "</body></message>");
        }
    }
    /// Waits until the window shows `last` and its pictures, serving bob's
    /// pictures meanwhile; then whether `last` is in view. The view may move
    /// after the pictures show (a layout queued): waited for as well.
    ::testing::AssertionResult NewestInViewOnceShown(const std::string& last) {
        const wxString line = wxString::FromUTF8(last);
        if (!PumpUntil([&] {
                ServeRequests();
                return PicturesShown(Room(), line);
            }, kSlowWaitMs))
            return ::testing::AssertionFailure() << "the pictures before \"" << last << "\" never showed";
        PumpUntil([&] { return LineInView(*Room(), line); }, 10000 * kOwnCodeSlowdown);
        return LineInView(*Room(), line);
    }
    /// A tall picture, different for each `n`.
    std::string Picture(unsigned n) {
        m_pictures.push_back(MakeJpeg(120 + n, 220 + 10 * (n % 4), false));
        return m_pictures.back();
    }

    std::unique_ptr<BareXmppClient> m_bob;
    std::vector<std::string> m_pictures;  // what bob serves
    std::set<std::string> m_served;  // the requests bob answered
};

TEST_F(TopFrameFollowEnd, TheNewestLineIsInViewAfterPictureLinesArriveAndWhenTheWindowOpensAnew) {
    m_bob = Peer("bob");
    ASSERT_TRUE(m_bob);
    DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    room->ShowRoom();
    ASSERT_TRUE(PumpUntil([&] { return room->IsShownOnScreen() && !room->IsReading(); }));

    // Arrivals in the open window: a picture line alone, and with 1 to 4 lines after it.
    int sent = 0;
    std::string last;
    for (unsigned round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        m_bob->Send(PictureLine(Md5(Picture(round)), "picture " + std::to_string(round)));
        ++sent;
        last = "picture " + std::to_string(round);
        for (unsigned after = 0; after < round; ++after, ++sent) {
            last = "after " + std::to_string(round) + "." + std::to_string(after);
            m_bob->Send(TextLine(last));
        }
        EXPECT_TRUE(NewestInViewOnceShown(last));
    }

    // A reader further up keeps the place while a picture line arrives below.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120 * 8;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    wheel.SetEventObject(static_cast<wxRichTextCtrl*>(room->GetTranscriptCtrl()));
    room->GetTranscriptCtrl()->GetEventHandler()->ProcessEvent(wheel);
    ASSERT_TRUE(PumpUntil([&] { return !room->IsReading(); }));
    ASSERT_FALSE(LineInView(*room, wxString::FromUTF8(last))) << "the wheel moved the view up";
    const wxPoint place = room->GetTranscriptCtrl()->GetViewStart();
    const std::string below = "below the reader";
    m_bob->Send(PictureLine(Md5(Picture(9)), below));
    ++sent;
    ASSERT_TRUE(PumpUntil([&] {
        ServeRequests();
        return PicturesShown(room, wxString::FromUTF8(below));
    }, kSlowWaitMs));
    PumpPending();
    EXPECT_EQ(room->GetTranscriptCtrl()->GetViewStart(), place);
    EXPECT_TRUE(room->HasNewLinesBelow());

    // The chat opened anew from the records, the pictures read from the cache
    // by a picture state started afresh, as after a restart: the newest of
    // three lines after the last picture is in view.
    for (const char* words : {"after all 1", "after all 2", "after all 3"}) m_bob->Send(TextLine(words));
    sent += 3;
    ASSERT_TRUE(PumpUntil([&] {
        return DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 4 * sent).size() == size_t(sent);
    }, kSlowWaitMs));
    room->CloseRoom();
    ASSERT_TRUE(PumpUntil([] { return Room() == nullptr; }));
    PumpPending();
    ASSERT_TRUE(PumpUntil([] { return glyphpad::PictureStore::Get().Pending() == 0; }));
    DaxFaceLoader::Release();
    glyphpad::PictureStore::Release();
    room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
    ASSERT_NE(room, nullptr);
    room->ShowRoom();
    EXPECT_TRUE(NewestInViewOnceShown("after all 3"));
    EXPECT_EQ(m_served.size(), m_pictures.size()) << "opened anew, the pictures come from the cache";
}

// After a restart the sign-in prepares a window for a conversation that
// still holds unread lines; opened from the tree, it shows the conversation's
// newest lines in order and the newest in view. Here bob's burst came while
// alice had no window for him; she read its end, and a later line came.
TEST_F(TopFrameFollowEnd, AConversationLeftUnreadOpensOnItsNewestLinesAfterARestart) {
    m_bob = Peer("bob");
    ASSERT_TRUE(m_bob);
    constexpr int kBurst = 300;
    std::string burst;
    for (int n = 1; n <= kBurst; ++n) burst += TextLine("burst " + std::to_string(n));
    m_bob->Send(burst);
    DaxRecordManager* records = DaxRecordManager::GetInstance();
    ASSERT_TRUE(PumpUntil([&] { return records->LoadRecords("bob@localhost", 2 * kBurst).size() == size_t(kBurst); },
                          kSlowWaitMs));
    const auto settled = [](DaxChatRoom* room, const wxString& last) {
        return room && room->IsShownOnScreen() && !room->IsReading() && !room->HasPendingText() &&
               !room->GetLines().empty() && room->GetLines().back().text == last;
    };
    ASSERT_TRUE(OpenPersonChat("bob@localhost"));
    ASSERT_TRUE(PumpUntil([&] { return settled(Room(), wxString::Format("burst %d", kBurst)); }, kSlowWaitMs));
    m_bob->Send(TextLine("later"));
    ASSERT_TRUE(PumpUntil([&] { return settled(Room(), "later"); }, kSlowWaitMs));
    ASSERT_GT(records->CountUnread("bob@localhost"), 0) << "the burst's older lines were never in the window";

    // As after a restart: no window, nothing flashing, the look for unread conversations.
    MessageManager::GetInstance()->DeleteAllPages();
    ASSERT_TRUE(PumpUntil([] { return Room() == nullptr; }));
    PumpPending();
    DaxTaskBarManager::GetInstance()->StopFlashTask();
    MainWindow()->LoadUnReadMessage();
    ASSERT_TRUE(PumpUntil([] { return Room() != nullptr; }, kSlowWaitMs)) << "no window prepared";

    ASSERT_TRUE(OpenPersonChat("bob@localhost"));
    ASSERT_TRUE(PumpUntil([&] { return settled(Room(), "later"); }, kSlowWaitMs))
        << "the window's newest line: " << (Room() && !Room()->GetLines().empty() ? Room()->GetLines().back().text : "");
    DaxChatRoom* room = Room();
    EXPECT_TRUE(PumpUntil([&] { return LineInView(*room, "later"); }, kSlowWaitMs));
    EXPECT_TRUE(LineInView(*room, "later"));
    // The lines held are the conversation's newest records, none left out between them.
    const std::vector<ChatLine>& held = room->GetLines();
    const std::vector<MessageRecord> newest = records->LoadRecords("bob@localhost", static_cast<int>(held.size()));
    ASSERT_EQ(newest.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].text, newest[i].body) << "line " << i;
    EXPECT_FALSE(room->HasNewerInRecords());
}
