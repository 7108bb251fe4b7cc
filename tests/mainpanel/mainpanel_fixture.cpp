/*
 * Runs each main-panel test against private servers that the whole suite shares. SetUpTestSuite
 * starts the web server first, since the organisation data given to the XMPP server contains its
 * page addresses. SetUp then resets the process-wide singletons, and a test calls SignIn followed
 * by ShowMainPanel to reach a usable panel. TearDown destroys leftover request windows, closes the
 * client and releases the Jabber job before the base fixture cleans up. CloseClient may also be
 * called in mid-test, to start a second client.
 */
#include "mainpanel_fixture.h"

#include <type_traits>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/weakref.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxFrmLogin.h"
#include "DaxFrmMain.h"
#include "DaxMainFrame.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "Dax_xml_Configfile.h"
#include "JabberEventTypes.h"
#include "MsgUnreadManager.h"
#include "MyWebManager.h"
#include "PresenceManager.h"
#include "SystemConfigManage.h"
#include "UserRightsManager.h"
#include "VCardUtil.h"
#include "wxFriendDialog.h"
#include "event_pump.h"

namespace talvix::test {

std::unique_ptr<LoopbackServer> MainPanelFixture::s_web;
std::unique_ptr<ProsodyServer> MainPanelFixture::s_xmpp;

namespace {
std::string Page(const char* title) {
    return std::string("<html><head><title>") + title + "</title></head><body>" + title + "</body></html>";
}
}  // namespace

void MainPanelFixture::SetUpTestSuite() {
    s_web = std::make_unique<LoopbackServer>();
    for (const char* name : {"mypanel", "microportal", "custompanel", "viewboard", "label"})
        s_web->Add(std::string("/") + name + ".html", Page(name));

    ProsodyOptions o;
    o.users = {{"alice", "secret"}, {"carol", "secret"}, {"dave", "secret"}, {"erin", "secret"},
               {"frank", "secret"}, {"pusher", "secret"}};
    o.pushers = {"pusher@localhost"};  // stands in for the group service
    // Alice alone gets an organisation record. The other users can sign in but have none, which is
    // how the tests reach the display rules for a user without a record.
    o.fixtureJson = std::string(R"({"users": {"alice@localhost": {"name": "Alice", "depart": "d1"}},)") +
                    R"("departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],)" +
                    R"("weblinks": {"mypanel": ")" + s_web->Url("/mypanel.html") + R"(", "microportal": ")" +
                    s_web->Url("/microportal.html") + R"(", "custompanel": ")" + s_web->Url("/custompanel.html") +
                    R"(", "viewboard": ")" + s_web->Url("/viewboard.html") + R"("},)" +
                    R"("labels": [{"name": "Label", "label": "label1", "id": "31001", "order": "1", "url": ")" +
                    s_web->Url("/label.html") + R"("}]})";
    s_xmpp = std::make_unique<ProsodyServer>(o);
    ASSERT_TRUE(s_xmpp->Start()) << s_xmpp->Error();
}

void MainPanelFixture::TearDownTestSuite() {
    s_xmpp.reset();
    s_web.reset();
}

void MainPanelFixture::SetUp() {
    ShellFixture::SetUp();
    // A server that failed to start still leaves s_xmpp set, so the pointer alone does not show
    // that it runs.
    ASSERT_TRUE(s_xmpp && s_xmpp->IsRunning());
    static bool resourcesLoaded = false;
    if (!resourcesLoaded) {
        // Set before the load, so a failed load is reported once and not tried again by later
        // tests.
        resourcesLoaded = true;
        wxXmlResource::Get()->InitAllHandlers();
        ASSERT_TRUE(wxXmlResource::Get()->Load(
            wxFileName(wxString(TALVIX_TEST_DATA_DIR) + "/skins/default", "main_menu.xrc").GetFullPath()));
    }
    // These singletons outlive a test; rights, pictures or links left by an earlier one would
    // change what the next one sees.
    ClearUserSimpleInfo();
    UserRightsManager::GetInstance()->ClearRights();
    SystemConfigManage::GetInstance()->SetVideoConferenceState(wxString());
    DaxRecordManager::GetInstance()->SetEnableHistory(true);
    VCardUtil::GetInstance()->ClearImages();
    MyWebManager::GetInstance()->Clear();
    SetTalLoadCompleted(false);  // each test signs in afresh
    // Presence 2 is offline and 0 is online: the test begins offline and the next sign-in is to
    // come up online.
    PresenceManager::GetInstance()->SetMyPresence(2);
    PresenceManager::GetInstance()->SetNextPresence(0);
}

// Destroy on a top-level window normally queues it for deletion at idle time, so the loop can walk
// wxTopLevelWindows while calling it. The idle passes in CloseClient then carry out the deletions.
void MainPanelFixture::TearDown() {
    // What waits for an answer belongs to this test's session: request
    // windows have no parent, and the tray outlives the client.
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxFriendDialog*>(window) || dynamic_cast<wxGroupInviteDialog*>(window) ||
            dynamic_cast<wxGroupDialog*>(window) || dynamic_cast<wxFileRespDlg*>(window))
            window->Destroy();
    DaxTaskBarManager::GetInstance()->StopFlashTask();
    CloseClient();
    DaxJabberJob::Release();
    ShellFixture::TearDown();
}

// Returns false at the first step that fails. The two waits at the end have a limit of kSlowWaitMs
// each, so a failing sign-in can take up to twice that.
bool MainPanelFixture::SignIn(const std::string& user) {
    StartClient();
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", s_xmpp->Port()));
    SetConfig_XmppDomain(s_xmpp->Domain());
    SetConfig_CAFile(s_xmpp->CaFile());
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    Dax_xml_Configfile* profiles = job->GetConfigFile();
    profiles->CreateProfile(wxString(user) + "@127.0.0.1");
    // The Selected_ setters take no profile argument, so the selection has to come first.
    profiles->SelectProfile(profiles->GetFirstProfile());
    profiles->Selected_SetResource("DAXJABBER");
    profiles->Selected_SetPriority("5");
    profiles->SaveConfigfile();
    job->RefreshFile();
    // Matches the password given to all users in SetUpTestSuite.
    job->SetMyPassWord("secret");
    if (!job->JabberSessionConnect()) return false;
    if (!PumpUntil([job] { return job->IsConnected(); }, talvix::test::kSlowWaitMs)) return false;
    // SetUp cleared MyWebManager, so an address found here arrived with this session.
    return PumpUntil([] { return !MyWebManager::GetInstance()->GetURL("mypanel").empty(); }, talvix::test::kSlowWaitMs);
}

// Needs a client that SignIn has started. A failed ASSERT leaves this helper but not the calling
// test.
void MainPanelFixture::ShowMainPanel() {
    DAXCframe* frame = MainWindow();
    DaxFrmMain* panel = frame->GetFrmMain();
    frame->Show();
    // The sign-in lifecycle shows the main panel once the organisation has loaded.
    ASSERT_TRUE(PumpUntil([panel] { return panel->IsShown(); }, talvix::test::kSlowWaitMs)) << "no load complete";
    panel->ReSetStatus();
    PumpPending();
}

DaxFrmMain* MainPanelFixture::Panel() const {
    return MainWindow() ? MainWindow()->GetFrmMain() : nullptr;
}

}  // namespace talvix::test

namespace talvix::test {

void MainPanelFixture::CloseClient() {
    // Destroyed the way wx destroys a top-level window: at idle time.
    if (!m_top) return;
    // The weak reference turns null when the window is really deleted, which the wait below tests.
    wxWeakRef<DaxMainFrame> top = m_top;
    m_top->Destroy();
    // Makes a second call, such as the one from TearDown after a test closed the client itself,
    // return at once.
    m_top = nullptr;
    PumpUntil(
        [&] {
            if (wxTheApp) wxTheApp->ProcessIdle();  // pending deletions happen at idle time
            return !top;
        },
        talvix::test::kSlowWaitMs);
}

}  // namespace talvix::test
