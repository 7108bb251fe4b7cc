// The signed-in client's main panel as a new user sees it: the status button
// tells the status the user has, and without a tray host what waits in the
// tray (a chat, a contact request, a group invitation) also becomes a
// desktop notification (a mock notification daemon on the test's bus) that
// answers it, reached also from the header, and taken back once settled.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "DaxChatRoom.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "MessageManager.h"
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

// Drives the client inside the test process against a real XMPP server. Other accounts send
// stanzas through BareXmppClient, and the results are read from the panel, the tray manager's
// entries, the request windows and the mock daemon's log. Because the client shares the test's
// thread, nearly every wait goes through PumpUntil, which keeps its events running; a plain
// blocking wait would hold up the very change it waits for.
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
    // The order Away, Online, Away makes each step a change and returns to a status shown before,
    // so a picture left over from the previous step would be noticed.
    struct Case {
        int presence;
        const char* text;
        const char* picture;
    } cases[] = {{1, "Away", "statusAway"}, {0, "Online", "statusOnline"}, {1, "Away", "statusAway"}};
    for (const Case& c : cases) {
        // The text is compared straight after this call, without pumping events, so the button has
        // to be up to date when the call returns.
        PresenceManager::GetInstance()->SetMyPresence(c.presence);
        EXPECT_EQ(status->GetText(), c.text);
        // The pointer over the button does not bring back another status's picture.
        for (auto state : {talvix::paint::kNormal, talvix::paint::kHover, talvix::paint::kPressed})
            EXPECT_TRUE(status->GetBitmap(state).IsSameAs(skin->GetBitmap(c.picture))) << c.text << " " << state;
    }
    // The connection goes: the button says so too.
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    // Unlike the changes above, this one may arrive through events, so it is waited for.
    EXPECT_TRUE(PumpUntil([&] { return status->GetText() == "Offline"; }, kSlowWaitMs)) << status->GetText();
}

TEST_F(FirstUseMainPanel, WithoutATrayHostWhatWaitsInTheTrayIsADesktopNotification) {
    // Started before the sign-in, so that it is on the bus before the client has anything to
    // notify.
    talvix::test::MockNotificationDaemon daemon;
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    // The notifications under test stand in for a missing tray; with a tray host running the test
    // would prove nothing about them.
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "a tray host runs";
    BareXmppClient carol("carol", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.Sync(kSlowWaitMs));
    // Searches the whole log from its beginning, so each step below needs a text that no earlier
    // step has produced.
    const auto notified = [&](const std::string& text) {
        return PumpUntil([&] { return daemon.Log().find(text) != std::string::npos; }, kSlowWaitMs);
    };
    carol.Send("<message to='alice@localhost' type='chat' id='n1'><body>lunch at noon?</body></message>");
    EXPECT_TRUE(notified("lunch at noon?")) << daemon.Log();
    // A presence of type subscribe asks to see alice's status; the client presents it as "Add
    // Friend".
    carol.Send("<presence to='alice@localhost' type='subscribe'/>");
    EXPECT_TRUE(notified("Add Friend")) << daemon.Log();
    // A direct invitation: the room's address is in the jid attribute and the message has no body,
    // so the notice can only take the address from there.
    carol.Send("<message to='alice@localhost' id='n2'><x xmlns='jabber:x:conference' "
               "jid='planning@conference.localhost'/></message>");
    EXPECT_TRUE(notified("planning@conference.localhost")) << daemon.Log();
}

TEST_F(FirstUseMainPanel, WithoutATrayHostAContactRequestIsAnsweredFromItsNotificationOrTheHeader) {
    // "body" and "actions" are capability names of the desktop notification standard. Buttons may
    // be expected only from a daemon that offers actions.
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
    // Zero stands for "not found yet", which works because the notification standard never gives
    // out 0 as an id.
    unsigned id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (id = daemon.IdOf("Add Friend")) != 0; }, kSlowWaitMs)) << daemon.Log();
    const std::string notice = daemon.Log();
    // Each action is a key followed by its label, as the log prints them. "default" is the
    // standard's key for a click on the notification itself, so only the key is checked.
    for (const char* button : {R"("accept", "Accept")", R"("refuse", "Refuse")", R"("default")"})
        EXPECT_NE(notice.find(button), std::string::npos) << button << "\n" << notice;
    // Takes the action's key, not the label on the button.
    ASSERT_TRUE(daemon.InvokeAction(id, "accept"));
    // Accepted, the user's presence reaches carol.
    const auto alicePresent = [](const std::string& p) {
        // A presence without a type means available. The subscribed answer also comes from alice
        // but carries a type, so it does not count as seeing her.
        return p.find("alice@localhost") != std::string::npos && p.find("type=") == std::string::npos;
    };
    // The timeout of 0 makes carol only look at what has arrived. The waiting is left to
    // PumpUntil, since alice's client must go on handling events to send its presence.
    EXPECT_TRUE(PumpUntil([&] { return !carol.WaitForPresence(alicePresent, 0).empty(); }, kSlowWaitMs))
        << "carol does not see the user";
    EXPECT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("carol@localhost") == nullptr; }, kSlowWaitMs));
    // Checked without another wait: once the window is gone, its tray entry has to be gone too.
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("carol@localhost"));

    // The header's waiting-session button opens a request that waits.
    dave.Send("<presence to='alice@localhost' type='subscribe'/>");
    // Waits for the window to exist, not to be seen: a request is created hidden and stays so
    // until the user opens it.
    ASSERT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("dave@localhost") != nullptr; }, kSlowWaitMs));
    wxFriendDialog* request = wxFriendDialog::Find("dave@localhost");
    EXPECT_FALSE(request->IsShown());
    // Sends the button's command event straight to the panel, so the result does not depend on the
    // pointer or on where the button is drawn.
    wxCommandEvent click(wxEVT_BUTTON, 1208);
    click.SetEventObject(Panel());
    Panel()->GetEventHandler()->ProcessEvent(click);
    // IsShownOnScreen also requires the window's parents to be shown, which IsShown does not.
    EXPECT_TRUE(PumpUntil([&] { return request->IsShownOnScreen(); }, kSlowWaitMs)) << "the request stays hidden";
    talvix::test::SaveShot("1-request-opened-from-the-header");
    // Refuses the request, so that it is not left waiting when the test ends.
    request->Answer(false);
}

namespace {

/// The main panel's unread counter as shown ("[n]").
wxString UnreadCounter(DaxFrmMain* panel) {
    // Without the button the text is "(no counter)", which fails the comparison and says why in
    // the message.
    SkinButton* counter = panel->GetRenderer().GetSkinButton(1251);
    return counter ? counter->GetText() : wxString("(no counter)");
}

// Each click opens one waiting item, so a test clicks again for the next one.
void ClickWaitingButton(DaxFrmMain* panel) {
    wxCommandEvent click(wxEVT_BUTTON, 1208);
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
}

/// A group-service notice to alice, pushed through the pusher account.
void PushGroup(BareXmppClient& pusher, const std::string& attributes) {
    // Static, so the ids go on counting (g1, g2, ...) across calls and tests and no two pushes
    // share one.
    static int n = 0;
    // The attributes are pasted in as they are, so the caller writes them as XML with single
    // quotes, such as action='query' id='g-9'. The inner message names alice's full address,
    // resource included, and so is meant for this client's session only.
    pusher.Send("<iq type='set' id='g" + std::to_string(++n) +
                "' to='localhost'><push xmlns='urn:talvix:push'><message to='alice@localhost/DAXJABBER'>"
                "<group xmlns='urn:talvix:group' " + attributes + "/></message></push></iq>");
}

/// The daemon's log entry of the Notify call for notification `id` (a body
/// may span lines), or empty.
std::string NotifyLine(const talvix::test::MockNotificationDaemon& daemon, unsigned id) {
    // Finds the entry by counting: notification 2 is taken to be the second Notify call in the
    // log. This holds as long as the daemon numbers from 1 and gives each call a new id.
    std::istringstream lines(daemon.Log());
    std::string line, entry;
    unsigned calls = 0;
    bool in = false;
    // Each entry begins with the daemon's time stamp ("1797432624.259 ").
    const auto begins = [](const std::string& l) {
        // In "1797432624.259 " the dot is at 10, the space at 14 and the first character that is
        // no digit is the dot, so an entry begins. A body line such as "at 3.50" starts with a
        // letter and is taken as a continuation.
        const size_t dot = l.find('.');
        return dot != std::string::npos && dot > 0 && l.find(' ') == dot + 4 &&
               l.find_first_not_of("0123456789") == dot;
    };
    while (std::getline(lines, line)) {
        if (begins(line)) {
            // The next entry's time stamp ends the wanted one. The count below rises only on lines
            // with " Notify " between spaces, so a CloseNotification entry does not shift it.
            if (in) return entry;
            in = line.find(" Notify ") != std::string::npos && ++calls == id;
        }
        // Adds the first line and any lines of a body that spans several.
        if (in) entry += line + "\n";
    }
    // Reached when the wanted entry is the last in the log, or with an empty text when there was
    // no such call.
    return entry;
}

}  // namespace

TEST_F(FirstUseMainPanel, ARequestFromSomeoneWhoseChatWaitsIsAnItemOfItsOwnThatTheCounterCountsAndOpens) {
    talvix::test::MockNotificationDaemon daemon("body actions");
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    ASSERT_FALSE(tray->HasTaskBar()) << "a tray host runs";
    BareXmppClient erin("erin", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    BareXmppClient pusher("pusher", s_xmpp->Domain(), "secret", "svc", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(erin.SignIn(kSlowWaitMs) && pusher.SignIn(kSlowWaitMs));
    ASSERT_TRUE(erin.Sync(kSlowWaitMs) && pusher.Sync(kSlowWaitMs));

    // Two lines, then a contact request and a group invitation from the same colleague.
    erin.Send("<message to='alice@localhost' type='chat' id='c1'><body>are you there?</body></message>");
    erin.Send("<message to='alice@localhost' type='chat' id='c2'><body>one more thing</body></message>");
    // The chat has to be waiting before the request is sent: the header's button is later expected
    // to open the items in this order.
    ASSERT_TRUE(PumpUntil([&] { return tray->IsFlashing("erin@localhost", TASK_FLASH_SINGLECHAT); }, kSlowWaitMs));
    erin.Send("<presence to='alice@localhost' type='subscribe'/>");
    ASSERT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("erin@localhost") != nullptr; }, kSlowWaitMs));
    PushGroup(pusher, "action='invite' id='g-7' user='erin@localhost' name='Erin'");
    // Found by inviter and group together, unlike a contact request, which is found by its sender
    // alone.
    ASSERT_TRUE(PumpUntil([&] { return wxGroupInviteDialog::Find("erin@localhost", "g-7") != nullptr; }, kSlowWaitMs));
    // All three entries have erin's address, so the kind is what tells them apart; without it one
    // could hide the others.
    EXPECT_TRUE(tray->IsFlashing("erin@localhost", TASK_FLASH_FRIEND_REQUEST));
    EXPECT_TRUE(tray->IsFlashing("erin@localhost", TASK_FLASH_GROUP_INVITE));
    // The two chat lines share one entry: chat, request and invitation make 3, while the panel's
    // counter reaches 4 because it counts lines.
    EXPECT_EQ(tray->GetFlashTaskCount(), 3u);
    // Each has its notice with its own window's answers.
    const struct {
        const char* text;
        const char* button;
    } notices[] = {{"asks to add you as a friend", R"("accept", "Accept")"},
                   {"invites you to a group", R"("join", "Join")"}};
    for (const auto& n : notices) {
        // Names the notice in any failure within this round of the loop.
        SCOPED_TRACE(n.text);
        unsigned id = 0;
        ASSERT_TRUE(PumpUntil([&] { return (id = daemon.IdOf(n.text)) != 0; }, kSlowWaitMs)) << daemon.Log();
        // Looks only in this notice's own entry; in the whole log a button of the other notice
        // could satisfy the check.
        EXPECT_NE(NotifyLine(daemon, id).find(n.button), std::string::npos) << NotifyLine(daemon, id);
    }
    // The counter counts the two lines and the two requests.
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter(Panel()) == "[4]"; }, kSlowWaitMs)) << UnreadCounter(Panel());

    // The header's button opens them one after the other: the chat, then each request.
    DaxChatRoom* chat = MessageManager::GetInstance()->FindSingleRoom("erin@localhost");
    // The room exists from the first message on but is not shown until the button is clicked.
    ASSERT_NE(chat, nullptr);
    ClickWaitingButton(Panel());
    EXPECT_TRUE(PumpUntil([&] { return chat->IsShown(); }, kSlowWaitMs));
    wxFriendDialog* request = wxFriendDialog::Find("erin@localhost");
    wxGroupInviteDialog* invitation = wxGroupInviteDialog::Find("erin@localhost", "g-7");
    // The first click must open the chat alone and leave both requests waiting.
    EXPECT_FALSE(request->IsShown());
    ClickWaitingButton(Panel());
    EXPECT_TRUE(PumpUntil([&] { return request->IsShown(); }, kSlowWaitMs)) << "the request cannot be reached";
    // The second click opens the contact request and must not take the invitation along.
    EXPECT_FALSE(invitation->IsShown());
    ClickWaitingButton(Panel());
    EXPECT_TRUE(PumpUntil([&] { return invitation->IsShown(); }, kSlowWaitMs)) << "the invitation cannot be reached";
    // Opened, nothing waits unseen any more.
    EXPECT_TRUE(PumpUntil([&] { return UnreadCounter(Panel()) == "[0]"; }, kSlowWaitMs)) << UnreadCounter(Panel());
    // Both windows are answered only now, as the counter above has to reach [0] by their being
    // opened, not by their being settled.
    request->Answer(false);
    invitation->Answer(false);
}

TEST_F(FirstUseMainPanel, JoinQueriesAndRoomInvitationsAreAnsweredFromTheirNotifications) {
    talvix::test::MockNotificationDaemon daemon("body actions");
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    ASSERT_FALSE(DaxTaskBarManager::GetInstance()->HasTaskBar()) << "a tray host runs";
    BareXmppClient carol("carol", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    BareXmppClient pusher("pusher", s_xmpp->Domain(), "secret", "svc", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(carol.SignIn(kSlowWaitMs) && pusher.SignIn(kSlowWaitMs));
    ASSERT_TRUE(carol.Sync(kSlowWaitMs) && pusher.Sync(kSlowWaitMs));

    // A group asks whether the user joins: its notice offers Join and Refuse.
    PushGroup(pusher, "action='query' id='g-9' creator='carol@localhost' groupname='Sales'");
    unsigned query = 0;
    ASSERT_TRUE(PumpUntil([&] { return (query = daemon.IdOf("Add Group")) != 0; }, kSlowWaitMs)) << daemon.Log();
    // The same notice must hold both answers, so the check is limited to its own entry.
    for (const char* button : {R"("join", "Join")", R"("refuse", "Refuse")"})
        EXPECT_NE(NotifyLine(daemon, query).find(button), std::string::npos) << NotifyLine(daemon, query);
    ASSERT_TRUE(daemon.InvokeAction(query, "refuse"));
    EXPECT_TRUE(PumpUntil([] { return wxGroupDialog::Find("g-9") == nullptr; }, kSlowWaitMs));
    // This entry is filed under the group's id, not under the address of carol, who created the
    // group.
    EXPECT_FALSE(DaxTaskBarManager::GetInstance()->IsFlashing("g-9"));

    // A standard client's invitation into a group chat: the reason and Join.
    carol.Send("<message to='alice@localhost'><x xmlns='jabber:x:conference' jid='budget@conference.localhost' "
               "reason='the quarterly numbers'/></message>");
    unsigned invitation = 0;
    ASSERT_TRUE(PumpUntil([&] { return (invitation = daemon.IdOf("budget@conference.localhost")) != 0; },
                          kSlowWaitMs))
        << daemon.Log();
    const std::string line = NotifyLine(daemon, invitation);
    // The reason is the inviter's own text from the stanza, so finding it shows that the notice
    // carries more than the room's address.
    EXPECT_NE(line.find("the quarterly numbers"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("join", "Join")"), std::string::npos) << line;
    ASSERT_TRUE(daemon.InvokeAction(invitation, "join"));
    EXPECT_TRUE(PumpUntil(
        [] {
            // No room is found until joining has created one, so the null test is needed on the
            // early rounds. The room must also be shown, not merely exist.
            DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom("budget@conference.localhost");
            return room && room->IsShown();
        },
        kSlowWaitMs))
        << "joining from the notice opens no room";
}

TEST_F(FirstUseMainPanel, ARequestAcceptedByTheUsersOtherSessionTakesItsWindowEntryAndNoticeAway) {
    talvix::test::MockNotificationDaemon daemon("body actions");
    ASSERT_TRUE(daemon.IsRunning()) << "no mock notification daemon";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    ASSERT_FALSE(tray->HasTaskBar()) << "a tray host runs";
    // A second session of the same account: the resource "phone" differs from the client's, so the
    // server keeps both signed in.
    BareXmppClient phone("alice", s_xmpp->Domain(), "secret", "phone", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    BareXmppClient frank("frank", s_xmpp->Domain(), "secret", "desk", "127.0.0.1", s_xmpp->Port(), s_xmpp->CaFile());
    ASSERT_TRUE(phone.SignIn(kSlowWaitMs) && frank.SignIn(kSlowWaitMs));
    ASSERT_TRUE(phone.Sync(kSlowWaitMs) && frank.Sync(kSlowWaitMs));
    frank.Send("<presence to='alice@localhost' type='subscribe'/>");
    unsigned id = 0;
    ASSERT_TRUE(PumpUntil([&] { return (id = daemon.IdOf("frank asks to add you")) != 0; }, kSlowWaitMs))
        << daemon.Log();
    // The window and the tray entry must be there first, or their absence later would prove
    // nothing.
    ASSERT_NE(wxFriendDialog::Find("frank@localhost"), nullptr);
    ASSERT_TRUE(tray->IsFlashing("frank@localhost", TASK_FLASH_FRIEND_REQUEST));

    // The user accepts on the phone: the server pushes the settled subscription to this session.
    phone.Send("<presence to='frank@localhost' type='subscribed'/>");
    EXPECT_TRUE(PumpUntil([&] { return wxFriendDialog::Find("frank@localhost") == nullptr; }, kSlowWaitMs))
        << "the request's window stays";
    EXPECT_FALSE(tray->IsFlashing("frank@localhost", TASK_FLASH_FRIEND_REQUEST));
    // Built from the id seen in the Notify call, so that only taking back this very notice counts.
    // For id 1 the text is "CloseNotification 1".
    const std::string closed = "CloseNotification " + std::to_string(id);
    EXPECT_TRUE(PumpUntil([&] { return daemon.Log().find(closed) != std::string::npos; }, kSlowWaitMs)) << daemon.Log();
}
