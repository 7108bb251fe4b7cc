// The main window's menu commands on a started client: each command posted by
// its menu id, the dialogs answered by a hook, the windows it opens, and the
// organisation download's progress over a download state set by hand.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DAXSetFrm.h"
#include "DaxGroupTree.h"
#include "GroupPanel.h"
#include "OrgPanel.h"
#include "OrgTabPanel.h"
#include "OrtTreeList.h"
#include "MsgMgrFrame.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxMenuProvider.h"
#include "DaxPeopleStore.h"
#include "JabberSimpleEvent.h"
#include "MessageConfig.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "ReplyMessageManager.h"
#include "ViewConfig.h"
#include "wxFlatMenu.h"
#include "DaxRecordManager.h"
#include "DaxProgressDialog.h"
#include "JabberEvent.h"
#include "MenuEvents.h"
#include "OrgCacheEvents.h"
#include "OrgDownload.h"
#include "OrgUtil.h"
#include "QInfoFrame.h"
#include "QPhoneStatusFrame.h"
#include "SignInEvents.h"
#include "box_catcher.h"
#include "wxTaskEvent.h"
#include "event_pump.h"
#include "wait_limits.h"
#include "shell_fixture.h"
#include "wxFlatMenuBar.h"

namespace talvix::test {
namespace {

// Collects the live top-level windows that are a T or derive from it. Destroy() on a top-level
// window only queues it in wxPendingDelete, so a closed window stays in wxTopLevelWindows for a
// while; such windows are left out, or the tests that count windows would count closed ones too.
template <class T>
std::vector<T*> Windows() {
    std::vector<T*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) out.push_back(t);
    return out;
}

/// Counts the refresh events the organisation and group pages receive.
class RefreshListener : public wxEvtHandler {
public:
    // Bind routes an event to its lambda, and Register asks the event centre to deliver that event
    // type to this handler. Both are needed for a value to reach the vectors.
    RefreshListener() {
        Bind(cltEVT_ORG_REFRESH, [this](wxCommandEvent& e) { org.push_back(e.GetInt()); });
        Bind(cltEVT_MYCONTACT_REFRESH, [this](wxCommandEvent& e) { groups.push_back(e.GetInt()); });
        DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_ORG_REFRESH, "test", "cltEVT_ORG_REFRESH");
        DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_MYCONTACT_REFRESH, "test", "cltEVT_MYCONTACT_REFRESH");
    }
    // The event centre was given a raw pointer to this object, so the registration has to end
    // before the listener goes out of scope.
    ~RefreshListener() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    // One entry per event received, holding the event's int. The size therefore tells how often a
    // refresh was sent and the value tells with which argument.
    std::vector<int> org, groups;
};

class MainMenu : public ShellFixture {
protected:
    // The skin resources are loaded before the client starts. The JID is set before GetUserLocal
    // is asked for, because that folder belongs to the signed-in user.
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(LoadSkinWindowResources());
        StartClient();
        wxTheApp->SetTopWindow(m_top);
        // A signed-in user's folder holds the organisation's stored times.
        DaxJabberJob::GetInstance()->SetMyJid(kOwnJid);
        // wxPATH_MKDIR_FULL creates missing parent folders and accepts a folder that already
        // exists, so a second test with the same user does not fail here.
        wxFileName::Mkdir(DaxJabberJob::GetInstance()->GetUserLocal(), 0700, wxPATH_MKDIR_FULL);
    }
    static constexpr const char* kOwnJid = "alice@example.org/desk";
    // Destroys the windows a test left open. The main window belongs to the base fixture, and
    // progress dialogs are left to DownloadProgress::TearDown. Destroy() queues top-level windows
    // instead of deleting them at once, so the list can be walked while they are being closed.
    void TearDown() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (w != m_top && w != MainWindow() && !dynamic_cast<DaxProgressDialog*>(w)) w->Destroy();
        // Pumped before the JID is emptied, so that whatever the closing windows still have queued
        // runs while the user is signed in.
        PumpPending();
        DaxJabberJob::GetInstance()->SetMyJid(wxEmptyString);
        ShellFixture::TearDown();
    }
    /// Sends the menu command of `name` to the main window as a click would.
    void Command(const char* name) {
        // GetXRCID gives a stable id for a name and makes a new one for a name it has not seen, so
        // even an unknown command can be sent. ProcessEvent is synchronous: the handlers have
        // finished when Command returns.
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
    }
};

// Runs each command with every question answered No and compares the provider's dealt count before
// and after. An unchanged count shows that the main window took the command itself. The windows
// opened along the way are checked after the loop, and one unknown command at the end proves that
// the count does move.
TEST_F(MainMenu, SpecificEntriesAreNeverHandedToTheMenuProvider) {
    struct Case {
        const char* name;
        const char* text;  // the box the command shows (answered No / OK); null: none
    };
    // A null text demands that no box appears; any other row demands exactly one. "change_user"
    // and "exit" can stand in the middle of the table only because their questions are declined,
    // which leaves the client running for the rows below.
    const Case cases[] = {
        {"status_system_set", nullptr},
        {"operator_sms_send", nullptr},
        {"operator_view_message", nullptr},
        {"help_about", ""},
        {"change_user", "Are you sure to login with another user account?"},
        {"exit", "Are you sure to exit?"},
        {"operator_org_update", "Are you sure to Refresh Organization?"},
        {"operator_mycontact_update", "Are you sure to Refresh MyContact?"},
        {"operator_media_video", "Unsupported function"},
        {"operator_media_audio", "Unsupported function"},
        {"operator_media_set", "Unsupported function"},
        {"operator_view_notread", "Unsupported function"},
        {"plugins_manager", "Unsupported function"},
        {"operator_videolist", "Failed to connect to Vedio Server"},
        {"operator_phone_status", "No phone server is configured."},
    };
    // Set to 1 so that the check after the loop can tell whether the declined "change_user"
    // switched the automatic sign-in off.
    SetConfig_UserAutoLogin(1);
    // The message records of the signed-in user, as the sign-in opens them.
    DaxRecordManager::GetInstance()->SetRecordPath(DaxJabberJob::GetInstance()->GetUserLocal());
    // The path is set first, since the connection is reopened on the path in force at this moment.
    DaxRecordManager::GetInstance()->ReSetRecordConn();
    DaxMenuProvider* provider = DaxMenuProvider::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that boxes holds just the boxes of this command.
        BoxCatcher boxes(wxID_NO);
        const int before = provider->GetDealtCount();
        Command(c.name);
        EXPECT_EQ(before, provider->GetDealtCount());
        if (!c.text) {
            EXPECT_TRUE(boxes.boxes.empty());
            continue;
        }
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(c.text, boxes.boxes[0].text);
    }
    // What the commands without a question opened.
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(DAXSetFrm::PAGE_SYSTEM, settings->GetShownPanel());
    const auto history = Windows<MsgMgrFrame>();
    ASSERT_EQ(1u, history.size());
    EXPECT_EQ(kOwnJid, history[0]->GetOwnJid());
    // 127 is 1+2+4+8+16+32+64, that is, all seven low bits of the mask set.
    EXPECT_EQ(127, history[0]->GetOptionMask());  // the unanswered options ask for everything
    // Declined: the client still runs, the automatic sign-in is untouched.
    EXPECT_FALSE(MainWindow()->IsBeingDeleted());
    EXPECT_EQ(1, GetConfig_UserAutoLogin());
    // A command no entry takes goes to the provider.
    const int before = provider->GetDealtCount();
    // No entry has this name, so the id made for it matches no handler of the main window and the
    // provider's count must rise by exactly one.
    Command("plugin_entry_of_no_window");  // a plug-in's entry, say
    EXPECT_EQ(before + 1, provider->GetDealtCount());
}

TEST_F(MainMenu, VideoListEncodesTheUserPart) {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->SetJoinmeetingUrl("http://video.example/list?room=1");
    job->SetMyJid("a\\40b@example.org/desk");
    Command("operator_videolist");
    // Both values live in a singleton, so they are put back before the assertions, where a failing
    // ASSERT would leave the test early.
    job->SetJoinmeetingUrl(wxEmptyString);
    job->SetMyJid(kOwnJid);
    const auto frames = Windows<QInfoFrame>();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("http://video.example/list?room=1&username=a%5C40b", frames[0]->GetUrl());
    EXPECT_EQ("video list", frames[0]->GetTitle());  // the frame names itself
    // The skin's caption and border come on top of the size asked for.
    EXPECT_GE(frames[0]->GetSize().x, 600);
    EXPECT_GE(frames[0]->GetSize().y, 400);
}

TEST_F(MainMenu, PhoneStatusAddresses) {
    struct Case {
        const char* server;
        const char* url;  // empty: no window
    };
    const Case cases[] = {
        {"10.1.2.3", "http://10.1.2.3/panel/index_amp.php"},
        {"https://pbx.example", "https://pbx.example/panel/index_amp.php"},
        {"ftp://pbx.example", ""},
        {"javascript://x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        MainWindow()->SetAudioServerIp(c.server);
        BoxCatcher boxes;
        Command("operator_phone_status");
        EXPECT_TRUE(boxes.boxes.empty());
        QPhoneStatusFrame* frame = QPhoneStatusFrame::GetCurrent();
        if (!*c.url) {
            EXPECT_EQ(nullptr, frame);
            continue;
        }
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(c.url, frame->GetUrl());
        EXPECT_EQ("video list", frame->GetTitle());  // as every information frame
        EXPECT_TRUE(frame->IsShown());
        // A second command shows the same window again.
        frame->Hide();
        Command("operator_phone_status");
        EXPECT_EQ(frame, QPhoneStatusFrame::GetCurrent());
        EXPECT_TRUE(frame->IsShown());
        // Deleted directly instead of through Destroy(), so the frame is gone before the next row.
        // GetCurrent must not go on returning it, or the refused servers below would seem to have
        // a window.
        delete frame;
    }
    MainWindow()->SetAudioServerIp(wxEmptyString);
}

// A No must leave everything as it was; a Yes must send each event once and reset the stored
// download time. Nothing is pumped between the commands and the checks, so the events have to
// arrive before Command returns.
TEST_F(MainMenu, RefreshCommandsAskFirstAndSendTheirEventWithTwo) {
    RefreshListener listener;
    // A value other than "0", so that both outcomes can be seen: it survives the No and becomes
    // "0" after the Yes.
    OrgUtil::GetInstance()->SetOrgDownloadTime(wxEmptyString, "12345");
    {
        // The block ends this catcher before the one answering Yes is made, so the two never
        // answer at the same time.
        BoxCatcher no(wxID_NO);
        Command("operator_org_update");
        Command("operator_mycontact_update");
    }
    EXPECT_TRUE(listener.org.empty());
    EXPECT_TRUE(listener.groups.empty());
    EXPECT_EQ("12345", OrgUtil::GetInstance()->GetOrgDownloadTime(wxEmptyString));
    {
        BoxCatcher yes(wxID_YES);
        Command("operator_org_update");
        Command("operator_mycontact_update");
        ASSERT_EQ(2u, yes.boxes.size());
        EXPECT_EQ("Confirm:", yes.boxes[0].caption);
    }
    // The braces build a vector with the single element 2, not two elements. The check thus covers
    // both that one event came and that it carried 2.
    EXPECT_EQ(std::vector<int>{2}, listener.org);
    EXPECT_EQ(std::vector<int>{2}, listener.groups);
    EXPECT_EQ("0", OrgUtil::GetInstance()->GetOrgDownloadTime(wxEmptyString));
}

// Follows one window through the states ShowWebPhone distinguishes: not yet made, hidden, shown
// and undocked, shown and docked. The order matters, since each call depends on what the calls
// before it left behind.
TEST_F(MainMenu, CooperationWindowIsPlacedFirstAndDockedLater) {
    DAXCframe* main = MainWindow();
    main->ShowWebPhone(true);
    wxWindow* cooperation = main->GetCooperationFrame();
    ASSERT_NE(nullptr, cooperation);
    EXPECT_FALSE(cooperation->IsShown());  // the first call only places it
    main->ShowWebPhone(true);
    EXPECT_FALSE(cooperation->IsShown());  // a hidden window is left alone
    cooperation->Show();
    main->ShowWebPhone(false);  // before any docking the saved place is the origin
    EXPECT_EQ(wxPoint(0, 0), cooperation->GetPosition());
    // Moves the main window away from the origin, so that the docked position differs from the
    // saved place (0, 0) checked just before.
    main->Move(100, 50);
    main->ShowWebPhone(true);
    // Docked means directly right of the main window with the tops level. With a main window 800
    // wide at (100, 50), the cooperation window goes to (900, 50).
    EXPECT_EQ(wxPoint(100 + main->GetSize().x, 50), cooperation->GetPosition());
    EXPECT_TRUE(cooperation->IsShown());
}

// Checks the receiving side of the two refresh commands on real pages: the organisation page drops
// its rows, while the group page loads again.
TEST_F(MainMenu, RefreshEmptiesTheOrganisationTreeAndReloadsTheGroups) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages");
    auto* tabs = new OrgTabPanel(frame, wxID_ANY);
    // Each page is selected before it is fetched. 1002 is the group page and 1001 the organisation
    // page, as the casts below require.
    tabs->SelectTab(1002);
    auto* groups = dynamic_cast<GroupPanel*>(tabs->GetTabPanel(1002));
    tabs->SelectTab(1001);
    auto* org = dynamic_cast<OrgPanel*>(tabs->GetTabPanel(1001));
    ASSERT_TRUE(groups && org && org->GetOrgTree() && groups->GetGroupTree());
    OrtTreeList* tree = org->GetOrgTree();
    // Put in by hand, so that the empty tree found later is the work of the refresh and not just a
    // tree that was never filled.
    tree->AppendItem(tree->GetRootItem(), "stale department");
    // Read after the pages are set up, so that loads made while building them do not count as the
    // refresh.
    const int loads = groups->GetGroupTree()->GetLoadCount();
    {
        BoxCatcher yes(wxID_YES);
        Command("operator_org_update");
        Command("operator_mycontact_update");
    }
    EXPECT_EQ(0u, tree->GetChildrenCount(tree->GetRootItem()));
    EXPECT_EQ(loads + 1, groups->GetGroupTree()->GetLoadCount());
    frame->Destroy();
}

// ---- view switches, the Personal page and the tip of the day -------------------------

class ViewSwitches : public MainMenu {
protected:
    // Brings the three view switches to known values, stores a small organisation and loads it
    // into a visible tree. The switches and the store have to be ready before TryLoadTree, because
    // the tree is built from them.
    void SetUp() override {
        MainMenu::SetUp();
        SetShowType(SHOWTYPE_NAME, 0);
        SetShowOnLine(false, 0);
        SetShowMyDepart(false);
        // A stored organisation: alice works in Sales under Head office.
        DaxPeopleStore* store = OrgUtil::PeopleStore();
        ASSERT_NE(nullptr, store);
        // The third field names the parent department. The result is Head office with Sales and
        // Support below it, Key accounts below Sales, and Factory on its own. Each department has
        // one user except Sales, which has alice and bob: six users in five departments.
        const std::vector<OrgDepartRecord> departs = {
            {"d1", "Head office", "", "1"}, {"d2", "Sales", "d1", "2"}, {"d3", "Support", "d1", "3"},
            {"d4", "Factory", "", "4"}, {"d5", "Key accounts", "d2", "5"}};
        std::vector<OrgUserRecord> users;
        for (const auto& u : std::vector<std::pair<const char*, const char*>>{
                 {"erin", "d1"}, {"alice", "d2"}, {"bob", "d2"}, {"carol", "d3"}, {"dave", "d4"}, {"fay", "d5"}}) {
            OrgUserRecord r;
            r.jid = wxString(u.first) + "@example.org";
            r.name = wxString(u.first).Capitalize();
            r.depart = u.second;
            users.push_back(r);
        }
        ASSERT_TRUE(store->Save(OrgUtil::StoreKey(wxEmptyString), departs, users));
        m_frame = new wxFrame(nullptr, wxID_ANY, "organisation");
        m_tree = new OrtTreeList(m_frame);
        m_frame->Show();
        ASSERT_TRUE(m_tree->TryLoadTree());
        // TryLoadTree returning true does not yet mean the rows are there; the tree fills while
        // events are pumped. The count is awaited along with IsFilled so that the tests start from
        // the complete tree.
        ASSERT_TRUE(PumpUntil([&] { return m_tree->IsFilled() && m_tree->GetUserCount() == 6; }, kSlowWaitMs));
    }
    // The view switches are global settings and would carry over to later tests, so they are put
    // back here. The store is closed before the base fixtures are torn down.
    void TearDown() override {
        m_frame->Destroy();
        SetShowType(SHOWTYPE_NAME, 0);
        SetShowOnLine(false, 0);
        SetShowMyDepart(false);
        DaxPeopleStore::Close();
        MainMenu::TearDown();
    }
    // Returns the label of the user's row, or "(none)" when the tree has no such row, so that a
    // missing user can be told from a wrong label in one comparison.
    wxString Row(const char* user) const {
        const wxTreeItemId row = m_tree->FindUser(wxString(user) + "@example.org");
        return row.IsOk() ? m_tree->GetItemText(row) : wxString("(none)");
    }
    // Plays an incoming presence through the event centre. The tests look at the tree right after
    // this call without pumping, so they rely on the event being handled before SendEvent returns.
    static void Present(const char* jid, PTYPE type) {
        Presence presence;
        presence.SetJid(jid);
        presence.SetType(type);
        JabberSimpleEvent event(jabEVT_JABBER_PRESENCE, 0);
        event.SetBean(&presence);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    }
    // Asks the main window for an entry's check state by sending the update event that wxWidgets
    // sends for menus, so no menu has to be opened. The result is also false when no handler
    // answers.
    bool Checked(const char* name) {
        wxUpdateUIEvent update(wxXmlResource::GetXRCID(name));
        update.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(update);
        return update.GetChecked();
    }
    // Like Checked, but for the label a handler sets on the update event; the text stays empty
    // when none sets one.
    wxString UpdatedText(const char* name) {
        wxUpdateUIEvent update(wxXmlResource::GetXRCID(name));
        update.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(update);
        return update.GetText();
    }
    wxFrame* m_frame = nullptr;
    OrtTreeList* m_tree = nullptr;
};

TEST_F(ViewSwitches, ShowTypeRelabelsEveryUserRow) {
    struct Case {
        const char* command;
        const char* bob;
        const char* checked;
    };
    // SetUp starts with SHOWTYPE_NAME, so the name row comes last. Each of the three commands then
    // changes the labels instead of confirming what is already shown.
    const Case cases[] = {{"viewBy_id", "bob", "viewBy_id"},
                          {"viewBy_idname", "Bob(bob)", "viewBy_idname"},
                          {"viewBy_name", "Bob", "viewBy_name"}};
    const int dealt = DaxMenuProvider::GetInstance()->GetDealtCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Command(c.command);
        EXPECT_EQ(c.bob, Row("bob"));
        for (const char* name : {"viewBy_id", "viewBy_name", "viewBy_idname"})
            EXPECT_EQ(std::string(name) == c.checked, Checked(name)) << name;
    }
    EXPECT_EQ(dealt, DaxMenuProvider::GetInstance()->GetDealtCount());
    // A tree made later labels its rows the same way.
    Command("viewBy_id");
    // This tree is loaded after the switch, so it shows that the setting is read while loading and
    // not just applied to trees that were open at the time. "carol" is the id; the name would be
    // "Carol".
    auto* later = new OrtTreeList(m_frame);
    ASSERT_TRUE(later->TryLoadTree());
    ASSERT_TRUE(PumpUntil([&] { return later->IsFilled() && later->GetUserCount() == 6; }, kSlowWaitMs));
    EXPECT_EQ("carol", later->GetItemText(later->FindUser("carol@example.org")));
}

// The presences are sent before the switch is turned on, so the filter has to use presence the
// client already knows. Away counts as online. The menu text names what the next click will do,
// not the present state.
TEST_F(ViewSwitches, OnlineOnlyFollowsPresenceAndSwitchesBack) {
    Present("bob@example.org/desk", PTYPE_AVAILABLE);
    Present("fay@example.org/desk", PTYPE_AWAY);
    EXPECT_EQ("Show OnLine User Only", UpdatedText("viewOnLineOnly"));
    Command("viewOnLineOnly");
    EXPECT_TRUE(GetShowOnLine());
    EXPECT_EQ("Show All User", UpdatedText("viewOnLineOnly"));
    // Bob and fay remain out of six. There is no wait here, so the rows must be gone when the
    // command returns.
    EXPECT_EQ(2u, m_tree->GetUserCount());
    EXPECT_EQ("Bob", Row("bob"));
    EXPECT_EQ("Fay", Row("fay"));
    EXPECT_EQ("(none)", Row("carol"));
    EXPECT_EQ(5u, m_tree->GetDepartCount());  // departments stay
    // Presence changes add and remove rows while the switch is on.
    Present("carol@example.org/laptop", PTYPE_AVAILABLE);
    EXPECT_EQ("Carol", Row("carol"));
    // A user who comes online gets a row under the right department, here Support, and not at the
    // end of the tree.
    EXPECT_EQ(m_tree->FindDepart("d3"), m_tree->GetItemParent(m_tree->FindUser("carol@example.org")));
    Present("bob@example.org/desk", PTYPE_OFFLINE);
    EXPECT_EQ("(none)", Row("bob"));
    // Off again: everybody is back, with their presence.
    Command("viewOnLineOnly");
    EXPECT_FALSE(GetShowOnLine());
    // Switching off fills the tree again through the event loop, so the full count has to be
    // awaited, unlike when switching on.
    ASSERT_TRUE(PumpUntil([&] { return m_tree->IsFilled() && m_tree->GetUserCount() == 6; }, kSlowWaitMs));
    // The image index is compared with the presence type itself, so the tree's images must stay in
    // the order of the PTYPE values.
    EXPECT_EQ(PTYPE_AWAY, m_tree->GetItemImage(m_tree->FindUser("fay@example.org")));
    EXPECT_EQ(PTYPE_OFFLINE, m_tree->GetItemImage(m_tree->FindUser("bob@example.org")));
}

// The own department comes from the signed-in JID: alice is in Sales. What remains is Sales, the
// departments above it and those below it.
TEST_F(ViewSwitches, OwnDepartmentShowsOnlyItsBranch) {
    EXPECT_FALSE(Checked("viewMyDepartment"));
    Command("viewMyDepartment");
    EXPECT_TRUE(GetShowMyDepart());
    EXPECT_TRUE(Checked("viewMyDepartment"));
    // The four are erin, alice, bob and fay. The old tree has six users, so this wait cannot be
    // met before the reload has happened.
    ASSERT_TRUE(PumpUntil([&] { return m_tree->IsFilled() && m_tree->GetUserCount() == 4; }, kSlowWaitMs));
    // Head office (above) with its own user, Sales and Key accounts (below); not Support nor Factory.
    EXPECT_TRUE(m_tree->FindDepart("d1").IsOk());
    EXPECT_TRUE(m_tree->FindDepart("d2").IsOk());
    EXPECT_TRUE(m_tree->FindDepart("d5").IsOk());
    EXPECT_FALSE(m_tree->FindDepart("d3").IsOk());
    EXPECT_FALSE(m_tree->FindDepart("d4").IsOk());
    EXPECT_EQ("(none)", Row("carol"));
    EXPECT_EQ("Fay", Row("fay"));
    Command("viewMyDepartment");
    ASSERT_TRUE(PumpUntil([&] { return m_tree->IsFilled() && m_tree->GetUserCount() == 6; }, kSlowWaitMs));
    EXPECT_EQ(5u, m_tree->GetDepartCount());
}

// Opens the settings on the Personal page, compares the controls with the stored values, changes
// them, applies, and then reads the settings back. The reply texts are followed one step further,
// into the status menu.
TEST_F(MainMenu, PersonalPageKeepsSoundsRepliesFolderAndTips) {
    Command("status_person_set");
    DAXSetFrm* settings = DAXSetFrm::GetFrame(wxEmptyString, false);
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(DAXSetFrm::PAGE_PERSONAL, settings->GetShownPanel());
    EXPECT_TRUE(settings->IsShown());
    // The stored values are shown.
    EXPECT_EQ(GetAudioSwitch(), settings->GetSoundCheck()->GetValue());
    EXPECT_EQ(GetDownFilePath(), settings->GetDownloadFolderPicker()->GetPath());
    EXPECT_TRUE(settings->GetTipsCheck()->GetValue());
    EXPECT_EQ(3, settings->GetReplyTextsText()->GetNumberOfLines());
    // Changed and applied: the settings hold them; blank lines and spaces go.
    settings->GetSoundCheck()->SetValue(false);
    settings->GetMessageSoundPicker()->SetPath("sounds/other.wav");
    settings->GetDownloadFolderPicker()->SetPath("received");
    settings->GetTipsCheck()->SetValue(false);
    // Holds one line with outer spaces, one blank line and a final line break. Trimming and
    // dropping empty lines leaves two texts, "Back at 3" and "On the phone & busy".
    settings->GetReplyTextsText()->SetValue("  Back at 3 \n\nOn the phone & busy\n");
    // No server is set up here, so the frame refuses to close; the page's values are kept all the same.
    settings->Apply();
    EXPECT_FALSE(GetAudioSwitch());
    EXPECT_EQ("sounds/other.wav", GetVoiceMessagePath());
    EXPECT_EQ("received", GetDownFilePath());
    EXPECT_FALSE(GetShowAtStartup());
    const wxArrayString texts = ReplyMessageManager::GetInstance()->GetTexts();
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("Back at 3", texts[0]);
    EXPECT_EQ("On the phone & busy", texts[1]);
    EXPECT_TRUE(ReplyMessageManager::GetInstance()->ExistsApply(ReplyMessageManager::GetApplyId(1)));
    // Reply ids are counted from zero: with two texts, 0 and 1 exist and 2 is the first one past
    // the end.
    EXPECT_FALSE(ReplyMessageManager::GetInstance()->ExistsApply(ReplyMessageManager::GetApplyId(2)));
    // The status menu offers the new texts, '&' shown as it is.
    wxMenu menu;
    DaxMenuProvider::GetInstance()->HandleStatusMenu(&menu, false, 1);
    // GetItemLabelText removes mnemonic marks, so a single '&' would vanish here. It survives only
    // if the menu label was written with "&&".
    EXPECT_EQ("Away: On the phone & busy", menu.FindItem(ReplyMessageManager::GetApplyId(1))->GetItemLabelText());
    EXPECT_TRUE(menu.FindItem(DaxMenuProvider::ID_STATUS_AWAY)->IsChecked());
}

// Replaces the tip dialog by a function that records its arguments and returns the state the user
// leaves the start-up box in. The first answer clears the box and the second sets it again, and
// the stored setting must follow each time.
TEST_F(MainMenu, TipOfTheDayFromTheMenuKeepsItsLineAndStoresTheBox) {
    struct Shown {
        wxString file;
        int line;
        bool atStartup;
    };
    std::vector<Shown> shown;
    bool answer = false;
    DAXCframe::SetTipShower([&](wxWindow*, const wxString& file, int line, bool atStartup) {
        shown.push_back({file, line, atStartup});
        return answer;
    });
    ASSERT_TRUE(GetShowAtStartup());
    Command("help_tip");
    ASSERT_EQ(1u, shown.size());
    EXPECT_TRUE(shown[0].file.EndsWith("/tips.txt"));
    EXPECT_TRUE(wxFileName::FileExists(shown[0].file));
    EXPECT_GE(shown[0].line, 0);
    // The tip line is an index from 0 to 4.
    EXPECT_LT(shown[0].line, 5);
    EXPECT_TRUE(shown[0].atStartup);
    EXPECT_FALSE(GetShowAtStartup());  // the cleared box is kept
    // At start-up with the box cleared: nothing; from the menu: the same line again.
    MainWindow()->ShowTip(false);
    EXPECT_EQ(1u, shown.size());
    answer = true;
    Command("help_tip");
    ASSERT_EQ(2u, shown.size());
    // Showing a tip does not move the stored line on, and neither does the start-up call that
    // showed nothing.
    EXPECT_EQ(shown[0].line, shown[1].line);
    EXPECT_TRUE(GetShowAtStartup());
    // Test runs keep the start-up tip away even when the box is set.
    MainWindow()->ShowTip(false);
    EXPECT_EQ(2u, shown.size());
    // The function refers to local variables of this test, so it has to be taken out before they
    // go.
    DAXCframe::SetTipShower(nullptr);
}

// Presses the mouse on a stand-alone window that carries each picture's id. Three of the ids must
// bring up the status menu over the main window; the fourth must not.
TEST_F(MainMenu, StatusPopUpOverTheStatusPicturesOffersTheStatusChoices) {
    std::vector<int> offered;
    wxWindow* owner = nullptr;
    // Catches the menu instead of letting it pop up, and keeps the ids of its entries in order
    // without the separators. A press that opens no menu never gets here, so offered stays empty.
    wxFlatMenu::SetPopupHook([&](wxFlatMenu* menu, const wxPoint&, wxWindow* over) {
        offered.clear();
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator()) offered.push_back(item->GetId());
        owner = over;
    });
    struct Case {
        const char* id;
        bool pops;
    };
    const Case cases[] = {{"ID_status_online", true}, {"ID_status_away", true}, {"ID_status_offline", true},
                          {"ID_status_other", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* picture = new wxWindow(MainWindow(), wxXmlResource::GetXRCID(c.id));
        offered.clear();
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(picture);
        MainWindow()->OnMouseEvent(press);
        if (c.pops) {
            // One entry per reply text plus three fixed ones: with three texts, six entries.
            // Online must come first and offline last.
            ASSERT_EQ(ReplyMessageManager::GetInstance()->GetTexts().size() + 3, offered.size());
            EXPECT_EQ(DaxMenuProvider::ID_STATUS_ONLINE, offered.front());
            EXPECT_EQ(DaxMenuProvider::ID_STATUS_OFFLINE, offered.back());
            EXPECT_EQ(MainWindow(), owner);
        } else {
            EXPECT_TRUE(offered.empty());
        }
        picture->Destroy();
    }
    wxFlatMenu::SetPopupHook(nullptr);
}

// ---- the organisation download's progress ------------------------------------------

class DownloadProgress : public MainMenu {
protected:
    // Takes the shared download state and clears it, so that each test sets just the values it
    // needs.
    void SetUp() override {
        MainMenu::SetUp();
        m_download = OrgDownload::GetInstance();
        Reset();
    }
    // The dialog goes first, because MainMenu::TearDown leaves progress dialogs alone. The state
    // is cleared after pumping, so nothing the closing dialog sets off can alter it afterwards.
    void TearDown() override {
        if (DaxProgressDialog* dialog = MainWindow()->GetProgDialog()) dialog->Destroy();
        PumpPending();
        Reset();
        MainMenu::TearDown();
    }
    // OrgDownload is a single object that outlives each test. A field added to it that steers the
    // progress has to be cleared here too, or one test's outcome would depend on the test before
    // it.
    void Reset() {
        m_download->SetMax(0);
        m_download->SetUpdateVal(0);
        m_download->SetDownloadAll(0);
        m_download->SetIsFinished(false);
        m_download->SetIsTiming(false);
        m_download->SetIsStop(false);
        m_download->SetUpdateFlag(0);
        m_download->SetIsFailed(false);
    }
    /// A reply of the plug-in arrived; the dialog's own timer is stopped so
    /// that the test drives the ticks.
    DaxProgressDialog* Reply() {
        JabberEvent reply(jabEVT_JABBER_OFFLINEORG_COME, 0);
        MainWindow()->GetEventHandler()->ProcessEvent(reply);
        // The main window makes the dialog while handling the reply, or keeps the one it has. The
        // result is null if there is none.
        DaxProgressDialog* dialog = MainWindow()->GetProgDialog();
        if (dialog) dialog->GetTimer().Stop();
        return dialog;
    }
    // Also false when the menu bar has no such entry, so a true result proves both that the entry
    // exists and that it is enabled.
    bool MenuEnabled() const {
        wxMenuItem* item = MainWindow()->GetFlatMenuBar()->FindMenuItem(wxXmlResource::GetXRCID("operator_org_download"));
        return item && item->IsEnabled();
    }
    OrgDownload* m_download = nullptr;
};

// 620 records of 500 is an overrun, which must count as done. One tick ends the download, holds
// the gauge at 500, sets the count back to 0 and saves the time under the server's name.
TEST_F(DownloadProgress, CountedBeyondTheMaximumFinishesAndSavesTheTime) {
    m_download->SetDownloadAll(1);
    m_download->SetMax(500);
    m_download->SetUpdateVal(620);
    m_download->SetIsTiming(true);
    m_download->SetUpdateFlag(1);
    DaxProgressDialog* dialog = Reply();
    ASSERT_NE(nullptr, dialog);
    // Taken before the tick, so the saved time, a decimal number of milliseconds, cannot be
    // smaller.
    const wxLongLong before = wxGetLocalTimeMillis();
    MainWindow()->UpdateOrgProgrss();
    EXPECT_EQ("Download finished!", dialog->GetMessage());
    EXPECT_EQ(500, dialog->GetGauge()->GetValue());
    EXPECT_EQ(0, m_download->GetUpdateVal());
    long long saved = 0;
    ASSERT_TRUE(OrgUtil::GetInstance()->GetOrgDownloadTime(DaxJabberJob::GetInstance()->GetServername()).ToLongLong(&saved));
    EXPECT_GE(saved, before.GetValue());
}

TEST_F(DownloadProgress, ADownloadThatCouldNotWriteFailsAndSavesNoTime) {
    // The records were counted to the end, but the user database took none of them.
    m_download->SetDownloadAll(1);
    m_download->SetMax(500);
    m_download->SetUpdateVal(501);
    m_download->SetIsTiming(true);
    m_download->SetIsFinished(true);
    m_download->SetUpdateFlag(0);
    // Everything else says success: 501 of 500 counted and the finished flag set. The failure flag
    // must outweigh both, and the stored time must stay "0".
    m_download->SetIsFailed(true);
    DaxProgressDialog* dialog = Reply();
    ASSERT_NE(nullptr, dialog);
    MainWindow()->UpdateOrgProgrss();
    EXPECT_EQ("Download Failure!", dialog->GetMessage());
    EXPECT_EQ("0", OrgUtil::GetInstance()->GetOrgDownloadTime(DaxJabberJob::GetInstance()->GetServername()));
    delete dialog;
    EXPECT_TRUE(MenuEnabled()) << "the command can be given again";
}

// The count stays at 30 of 500 and the timing flag is off, so each tick sees no progress. Ten such
// ticks are put up with; the eleventh ends the download as failed and sets the stop flag.
TEST_F(DownloadProgress, NoCountingForTenTicksFails) {
    m_download->SetDownloadAll(1);
    m_download->SetMax(500);
    m_download->SetUpdateVal(30);
    {
        BoxCatcher any;
        wxCommandEvent start(wxEVT_MENU, wxXmlResource::GetXRCID("operator_org_download"));
        MainWindow()->GetEventHandler()->ProcessEvent(start);
    }
    EXPECT_FALSE(MenuEnabled());
    // Set again after the command, so that the ticks start from 30 whatever starting a download
    // does to the count.
    m_download->SetUpdateVal(30);
    DaxProgressDialog* dialog = Reply();
    ASSERT_NE(nullptr, dialog);
    for (int tick = 0; tick < 10; ++tick) {
        MainWindow()->UpdateOrgProgrss();
        EXPECT_EQ(0, dialog->GetGauge()->GetValue());  // without the counting marker it does not move
        EXPECT_FALSE(m_download->GetIsStop());
    }
    MainWindow()->UpdateOrgProgrss();
    EXPECT_EQ("Download Failure!", dialog->GetMessage());
    EXPECT_TRUE(m_download->GetIsStop());
    // The user closes the failed dialog: the command can be given again.
    delete dialog;
    // The main window must forget the dialog when it is deleted, or the next reply would use a
    // dangling pointer.
    EXPECT_EQ(nullptr, MainWindow()->GetProgDialog());
    EXPECT_TRUE(MenuEnabled());
    EXPECT_EQ("0", OrgUtil::GetInstance()->GetOrgDownloadTime(DaxJabberJob::GetInstance()->GetServername()));
}

// The count of idle ticks must start over with each download. If the ten from the first run were
// kept, the second would fail at its first tick.
TEST_F(DownloadProgress, ASecondStalledDownloadFailsAfterItsOwnTenTicks) {
    m_download->SetDownloadAll(1);
    m_download->SetMax(500);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first download" : "second download");
        {
            BoxCatcher any;
            wxCommandEvent start(wxEVT_MENU, wxXmlResource::GetXRCID("operator_org_download"));
            MainWindow()->GetEventHandler()->ProcessEvent(start);
        }
        m_download->SetIsStop(false);
        // With the same count in both runs, a change of the value cannot hide a tick counter that
        // was carried over.
        m_download->SetUpdateVal(30);  // both stall at the same count
        DaxProgressDialog* dialog = Reply();
        ASSERT_NE(nullptr, dialog);
        for (int tick = 0; tick < 10; ++tick) MainWindow()->UpdateOrgProgrss();
        EXPECT_NE("Download Failure!", dialog->GetMessage());
        MainWindow()->UpdateOrgProgrss();
        EXPECT_EQ("Download Failure!", dialog->GetMessage());
        EXPECT_TRUE(m_download->GetIsStop());
        // Checked while the failed dialog is still open: the failure itself enables the command,
        // not just the closing of the dialog.
        EXPECT_TRUE(MenuEnabled());
        delete dialog;
        ASSERT_EQ(nullptr, MainWindow()->GetProgDialog());
    }
}

// With the download-all value at 0 the count plays no part: it stays at 0 of 40 throughout. The
// first tick finds the finished flag unset and goes on; the tick after the flag is set ends the
// download.
TEST_F(DownloadProgress, PartialDownloadFinishesAtTheFirstTickOnceFinished) {
    m_download->SetDownloadAll(0);
    m_download->SetMax(40);
    DaxProgressDialog* dialog = Reply();
    ASSERT_NE(nullptr, dialog);
    MainWindow()->UpdateOrgProgrss();
    EXPECT_NE("Download finished!", dialog->GetMessage());
    m_download->SetIsFinished(true);
    MainWindow()->UpdateOrgProgrss();
    EXPECT_EQ("Download finished!", dialog->GetMessage());
}

// A later reply may bring a larger total. The open dialog must be reused, and progress must be
// measured against the new maximum: a count of 150 would have ended the download under the old
// maximum of 100.
TEST_F(DownloadProgress, SecondReplyKeepsTheDialogAndTakesTheNewMaximum) {
    m_download->SetDownloadAll(1);
    m_download->SetIsTiming(true);
    m_download->SetMax(100);
    DaxProgressDialog* first = Reply();
    ASSERT_NE(nullptr, first);
    m_download->SetMax(300);
    m_download->SetUpdateVal(150);
    EXPECT_EQ(first, Reply());
    EXPECT_EQ(1u, Windows<DaxProgressDialog>().size());
    MainWindow()->UpdateOrgProgrss();
    EXPECT_NE("Download finished!", first->GetMessage());  // 150 of 300, not of 100
    m_download->SetUpdateVal(300);
    MainWindow()->UpdateOrgProgrss();
    EXPECT_EQ("Download finished!", first->GetMessage());
}

TEST_F(DownloadProgress, TrayActivationKeepsTheDialogAboveTheMainWindow) {
    m_download->SetMax(10);
    DaxProgressDialog* dialog = Reply();
    ASSERT_NE(nullptr, dialog);
    // The flag is taken off by hand, so that finding it set at the end proves the activation put
    // it back.
    dialog->SetWindowStyleFlag(dialog->GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
    wxTaskEvent activate(wxEVT_TASK_MSG);
    activate.SetActivate(true);
    MainWindow()->GetEventHandler()->ProcessEvent(activate);
    EXPECT_TRUE(dialog->HasFlag(wxSTAY_ON_TOP));
}

}  // namespace
}  // namespace talvix::test
