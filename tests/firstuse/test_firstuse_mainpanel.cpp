// The signed-in client's main panel as a new user sees it: the status button
// tells the status the user has, and without a tray host what waits in the
// tray (a chat, a contact request, a group invitation) also becomes a
// desktop notification (a mock notification daemon on the test's bus).
#include <string>

#include <gtest/gtest.h>

#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "PresenceManager.h"
#include "SkinButton.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "firstuse_shots.h"
#include "notification_daemon.h"
#include "wxFriendDialog.h"

using talvix::test::BareXmppClient;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

class FirstUseMainPanel : public talvix::test::MainPanelFixture {
protected:
    SkinButton* StatusButton() const { return Panel()->GetRenderer().GetSkinButton(DaxFrmMain::ID_STATUS); }
};

}  // namespace

TEST_F(FirstUseMainPanel, TheStatusButtonShowsTheStatusTheUserHas) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    SkinButton* status = StatusButton();
    ASSERT_NE(status, nullptr);
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    struct Case {
        int presence;
        const char* text;
        const char* picture;
    } cases[] = {{1, "Away", "statusAway"}, {0, "Online", "statusOnline"}, {1, "Away", "statusAway"}};
    for (const Case& c : cases) {
        PresenceManager::GetInstance()->SetMyPresence(c.presence);
        EXPECT_EQ(status->GetText(), c.text);
        // The pointer over the button does not bring back another status's picture.
        for (auto state : {talvix::paint::kNormal, talvix::paint::kHover, talvix::paint::kPressed})
            EXPECT_TRUE(status->GetBitmap(state).IsSameAs(skin->GetBitmap(c.picture))) << c.text << " " << state;
    }
    // The connection goes: the button says so too.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    EXPECT_TRUE(PumpUntil([&] { return status->GetText() == "Offline"; }, kSlowWaitMs)) << status->GetText();
}

TEST_F(FirstUseMainPanel, WithoutATrayHostWhatWaitsInTheTrayIsADesktopNotification) {
    talvix::test::MockNotificationDaemon daemon;
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "a tray host runs";
    BareXmppClient carol("carol", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.Sync(kSlowWaitMs));
    const auto notified = [&](const std::string& text) {
        return PumpUntil([&] { return daemon.Log().find(text) != std::string::npos; }, kSlowWaitMs);
    };
    carol.Send("<message to='alice@localhost' type='chat' id='n1'><body>lunch at noon?</body></message>");
    EXPECT_TRUE(notified("lunch at noon?")) << daemon.Log();
    carol.Send("<presence to='alice@localhost' type='subscribe'/>");
    EXPECT_TRUE(notified("Add Friend")) << daemon.Log();
    carol.Send("<message to='alice@localhost' id='n2'><x xmlns='jabber:x:conference' "
               "jid='planning@conference.localhost'/></message>");
    EXPECT_TRUE(notified("planning@conference.localhost")) << daemon.Log();
}

TEST_F(FirstUseMainPanel, WithoutATrayHostAContactRequestIsAnsweredFromItsNotificationOrTheHeader) {
    talvix::test::MockNotificationDaemon daemon("body actions");
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    const auto windowManager = talvix::test::WindowManagerForShots();
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "a tray host runs";
    BareXmppClient carol("carol", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    BareXmppClient dave("dave", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs) && dave.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.Sync(kSlowWaitMs) && dave.Sync(kSlowWaitMs));

    // The notification offers the request window's answers; Accept lets carol see the user.
    carol.Send("<presence to='alice@localhost' type='subscribe'/>");
    unsigned id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (id = daemon.IdOf("Add Friend")) != 0; }, kSlowWaitMs)) << daemon.Log();
    const std::string notice = daemon.Log();
    for (const char* button : {R"("accept", "Accept")", R"("refuse", "Refuse")", R"("default")"})
        EXPECT_NE(notice.find(button), std::string::npos) << button << "\n" << notice;
    ASSERT_TRUE(daemon.InvokeAction(id, "accept"));
    // Accepted, the user's presence reaches carol.
    const auto alicePresent = [](const std::string& p) {
        return p.find("alice@localhost") != std::string::npos && p.find("type=") == std::string::npos;
    };
    EXPECT_TRUE(PumpUntil([&] { return !carol.WaitForPresence(alicePresent, 0).empty(); }, kSlowWaitMs))
        << "carol does not see the user";
    EXPECT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("carol@localhost") == nullptr; }, kSlowWaitMs));
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("carol@localhost"));

    // The header's waiting-session button opens a request that waits.
    dave.Send("<presence to='alice@localhost' type='subscribe'/>");
    ASSERT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("dave@localhost") != nullptr; }, kSlowWaitMs));
    wxFriendDialog* request = wxFriendDialog::Find("dave@localhost");
    EXPECT_FALSE(request->IsShown());
    wxCommandEvent click(wxEVT_BUTTON, 1208);
    click.SetEventObject(Panel());
    Panel()->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(PumpUntil([&] { return request->IsShownOnScreen(); }, kSlowWaitMs)) << "the request stays hidden";
    talvix::test::SaveShot("1-request-opened-from-the-header");
    request->Answer(false);
}
