// The portal's audio, video, conference and fax starts on alice's client
// signed in to a private prosody, her soft phone registered with sipp through
// our softphone: the people are picked in the real select-user dialog, the
// room starts the client's own feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DaxChatRoom.h"
#include "DaxNetFaxSelectDlg.h"
#include "DaxSelectUser.h"
#include "HostMessageFunctions.h"
#include "MessageManager.h"
#include "RosterContacts.h"
#include "VideoCallFrame.h"
#include "bare_xmpp_client.h"
#include "phone_fixture.h"
#include "topframe_fixture.h"

using sipagent::test::Sipp;
using talvix::test::BareXmppClient;
using talvix::test::kSlowWaitMs;
using talvix::test::ModalAnswer;
using talvix::test::PumpUntil;

namespace {

enum { KIND_AUDIO = 3, KIND_VIDEO = 4, KIND_CONFERENCE = 5, KIND_FAX = 6 };

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class ChatRoomCalls : public SoftPhoneClientFixture {
protected:
    void TearDown() override {
        if (DaxNetFaxSelectDlg* fax = DaxNetFaxSelectDlg::Find()) fax->Destroy();
        MessageManager::GetInstance()->DeleteAllPages();
        SoftPhoneClientFixture::TearDown();
    }
    std::vector<const char*> m_pick;
    /// Picks m_pick in the select-user dialog; every other dialog (the
    /// main window's message boxes) is answered OK and noted.
    ModalAnswer m_dialogs{[this](wxDialog* dialog) {
        if (auto* picker = dynamic_cast<DaxSelectUser*>(dialog)) {
            for (const char* user : m_pick) EXPECT_TRUE(picker->SelectUser(user)) << user;
        }
        return wxID_OK;
    }};
    /// Starts portal `kind` with `users` picked in the select-user dialog.
    int StartPortal(int kind, std::vector<const char*> users) {
        m_pick = std::move(users);
        return BeginPortalNativeImpl(kind, wxString());
    }
    void HangUp() {
        wxCommandEvent hangUp(wxEVT_NULL, 0);
        Phone()->OnCallHangUp(hangUp);
    }
};

TEST_F(ChatRoomCalls, PortalStartsReachThePhoneTheServerAndTheFaxSelection) {
    ASSERT_TRUE(s_xmpp->AddUser("bob", "secret"));
    ASSERT_TRUE(s_xmpp->AddUser("carol", "secret"));
    Sipp sipp(RegistrarScenario(), {"-m", "20"}, 5060, 7000);
    RosterContacts::GetInstance();  // asks for the roster at sign-in
    ASSERT_TRUE(SignInAndRegister()) << sipp.Log();  // bob's VoIP number is 2001, carol has none
    ASSERT_TRUE(PumpUntil([] { return RosterContacts::GetInstance()->IsLoaded(); }, kSlowWaitMs));
    const wxArrayString friends(1, "Friends");  // the picker lists contacts under their groups
    RosterContacts::GetInstance()->SetContacts({{"bob@localhost", "Bob", friends}, {"carol@localhost", "Carol", friends}});
    BareXmppClient bob("bob", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));

    // Audio with bob: his room opens and the soft phone dials his VoIP number.
    size_t invites = Received(sipp, "INVITE sip:2001@");
    EXPECT_EQ(StartPortal(KIND_AUDIO, {"bob@localhost"}), 0);
    EXPECT_NE(MessageManager::GetInstance()->FindSingleRoom("bob@localhost"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Received(sipp, "INVITE sip:2001@") > invites; }, kSlowWaitMs)) << sipp.Log();
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    EXPECT_EQ(Lines(LastInvite(sipp), "m=video "), 0u);
    HangUp();
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();

    // A room's starts refuse what they cannot do: a user without VoIP number,
    // a video call or audio in a group room.
    DaxChatRoom* carolRoom = MessageManager::GetInstance()->CreateSingleUserChatRoom("carol@localhost", wxString());
    ASSERT_NE(carolRoom, nullptr);
    EXPECT_FALSE(carolRoom->BeginAudio());
    EXPECT_FALSE(carolRoom->BeginVideo());
    EXPECT_EQ(VideoCallFrame::Current(), nullptr);
    EXPECT_EQ(Phone()->GetCallState(), bmPhoneControlCenter::CALL_NONE);

    // Video with bob: the video call window opens and the call carries video.
    invites = Received(sipp, "INVITE sip:2001@");
    const size_t byes = Received(sipp, "BYE sip:");
    EXPECT_EQ(StartPortal(KIND_VIDEO, {"bob@localhost"}), 0);
    ASSERT_NE(VideoCallFrame::Current(), nullptr);
    EXPECT_EQ(VideoCallFrame::Current()->GetPeer(), "bob@localhost");
    ASSERT_TRUE(PumpUntil([&] { return Received(sipp, "INVITE sip:2001@") > invites; }, kSlowWaitMs)) << sipp.Log();
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_TALKING)) << sipp.Log();
    EXPECT_EQ(Lines(LastInvite(sipp), "m=video "), 1u) << LastInvite(sipp);
    ASSERT_TRUE(ClickButton(VideoCallFrame::Current()->GetHangUpButton()));
    EXPECT_TRUE(PumpUntil([&] { return Received(sipp, "BYE sip:") > byes; }, kSlowWaitMs)) << sipp.Log();
    ASSERT_TRUE(WaitCallState(bmPhoneControlCenter::CALL_NONE)) << sipp.Log();

    // A video conference with bob and carol: a multi-user room, and the
    // server invites both into the conference alice asked for.
    EXPECT_EQ(StartPortal(KIND_CONFERENCE, {"bob@localhost", "carol@localhost"}), 0);
    std::string invitation;
    ASSERT_TRUE(PumpUntil([&] {
        invitation = bob.WaitForMessage([](const std::string& m) { return Has(m, "urn:talvix:videoroom"); }, 0);
        return !invitation.empty();
    }, kSlowWaitMs)) << s_xmpp->Log();
    EXPECT_TRUE(Has(invitation, "alice@localhost")) << invitation;
    // The server's answer reaches the main window, which opens the meeting
    // page; this deployment names none, and the user is told so.
    EXPECT_TRUE(PumpUntil([this] {
        return std::find(m_dialogs.messages.begin(), m_dialogs.messages.end(),
                         wxString("Failed to connect to Vedio Server")) != m_dialogs.messages.end();
    }, kSlowWaitMs));
    EXPECT_TRUE(PumpUntil([] { return Has(s_xmpp->Log(), "to bob@localhost carol@localhost") ||
                                      Has(s_xmpp->Log(), "to carol@localhost bob@localhost"); },
                          kSlowWaitMs))
        << s_xmpp->Log();
    DaxChatRoom* groupRoom = nullptr;
    for (DaxChatRoom* room : LiveWindows<DaxChatRoom>())
        if (room->IsMultiUser()) groupRoom = room;
    ASSERT_NE(groupRoom, nullptr);
    EXPECT_FALSE(groupRoom->BeginAudio());
    EXPECT_FALSE(groupRoom->BeginVideo());

    // The fax with bob: the fax selection opens.
    EXPECT_EQ(DaxNetFaxSelectDlg::Find(), nullptr);
    EXPECT_EQ(StartPortal(KIND_FAX, {"bob@localhost"}), 0);
    ASSERT_NE(DaxNetFaxSelectDlg::Find(), nullptr);
    EXPECT_TRUE(DaxNetFaxSelectDlg::Find()->IsShown());
}
