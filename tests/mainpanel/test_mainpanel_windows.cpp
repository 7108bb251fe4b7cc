// The main panel, the own-status display and the menu bar, as windows after
// a real sign-in to a private prosody; web pages come from loopback.
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include "AxWebBrowser.h"
#include "ChatHelpers.h"
#include "DAXCframe.h"
#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxRecordManager.h"
#include "DaxSkinManager.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "DaxUserSimpleInfo.h"
#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "InterfaceLabelsManager.h"
#include "LabelIEPanel.h"
#include "MsgUnreadManager.h"
#include "OrgTabPanel.h"
#include "PanelEventTypes.h"
#include "Presence.h"
#include "PresenceManager.h"
#include "SystemConfigManage.h"
#include "UserRightsManager.h"
#include "VCardUtil.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "wxFlatMenuBar.h"
#include "wxFlatMenuSkin.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

using talvix::test::PumpPending;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;

namespace {

std::vector<int> VisiblePages(DaxFrmMain* panel) {
    std::vector<int> out;
    for (const auto& entry : panel->GetTabPages())
        if (entry.second && entry.second->IsShown()) out.push_back(entry.first);
    return out;
}

void Click(DaxFrmMain* panel, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(click);
}

/// Answers the hook "DaxFrmMain::OnIconButton" with 1: a script took the click.
class TakeClicks : public Interceptor {
public:
    int intercept(DefaultInterceptorPoint*) override { return 1; }
};

/// The panel drawn as it is on screen, cut to the head picture.
wxImage HeadPixels(DaxFrmMain* panel) {
    const wxSize size = panel->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        panel->GetRenderer().Render(dc, size);
    }
    return bitmap.ConvertToImage().GetSubImage(panel->GetRenderer().GetSkinRuttonRect(DaxFrmMain::ID_HEAD));
}

bool IsGrey(const wxImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) != image.GetGreen(x, y) || image.GetGreen(x, y) != image.GetBlue(x, y)) return false;
    return true;
}

wxString NameLabel(DaxFrmMain* panel) {
    SkinButton* label = panel->GetRenderer().GetSkinButton(DaxFrmMain::ID_NAME);
    return label ? label->GetText() : wxString("(no label)");
}

bool ItemEnabled(DAXCframe* frame, const char* name) {
    return frame->GetFlatMenuBar()->IsEnabled(wxXmlResource::GetXRCID(name));
}

}  // namespace

using MainPanel = talvix::test::MainPanelFixture;

TEST_F(MainPanel, TabButtonsShowExactlyOnePage) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetRenderer().GetSkinButton(DaxFrmMain::ID_TAB_ORG)->IsSelected());
    // The posted click on the organisation tab hides the pages created at construction.
    ASSERT_TRUE(PumpUntil([&] { return VisiblePages(panel) == std::vector<int>{DaxFrmMain::ID_TAB_ORG}; }, kSlowWaitMs));
    EXPECT_TRUE(dynamic_cast<OrgTabPanel*>(panel->GetTabPage(DaxFrmMain::ID_TAB_ORG)));

    // Pre-created with the default skin, which has their buttons.
    for (int id : {1103, 1109, 1120, 1122}) EXPECT_TRUE(dynamic_cast<wxIEPanel*>(panel->GetTabPage(id))) << id;
    EXPECT_FALSE(panel->GetTabPage(1106)->IsShown());
    EXPECT_EQ(panel->GetTabPage(1107), nullptr);

    for (int id : {1103, 1122, 1120, 1109, 1107, 1115, 1114, 1106, 1100, 31005, 4711}) {
        // An id no button has reaches ShowTab only from code.
        if (id == 4711)
            panel->ShowTab(id);
        else
            Click(panel, id);
        EXPECT_EQ(VisiblePages(panel), std::vector<int>{id}) << id;
        if (SkinButton* button = panel->GetRenderer().GetSkinButton(id)) {
            EXPECT_TRUE(button->IsSelected()) << id;
        }
        // One tab button selected at a time.
        for (int other : {1100, 1103, 1106, 1107, 1109, 1114, 1115, 1120, 1122}) {
            SkinButton* b = panel->GetRenderer().GetSkinButton(other);
            if (b && other != id) {
                EXPECT_FALSE(b->IsSelected()) << other << " with " << id;
            }
        }
    }
    // Any other id is a plain browser page; a label index without a label gets an empty address.
    ASSERT_TRUE(dynamic_cast<wxIEPanel*>(panel->GetTabPage(4711)));
    auto* label = dynamic_cast<LabelIEPanel*>(panel->GetTabPage(31005));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->GetUrl().empty());
    // The pages lie in the skin's tab-page area.
    const wxPoint corner = panel->GetRenderer().GetSkinPoint(3003);
    EXPECT_EQ(panel->GetTabPage(4711)->GetPosition(), corner);
}

TEST_F(MainPanel, WebPagesLoadTheirKeysOnceOrEveryTime) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    // The page server lives as long as the suite: count this test's requests only.
    std::map<std::string, int> before;
    for (const char* path : {"/mypanel.html", "/microportal.html", "/custompanel.html", "/label.html"})
        before[path] = s_web->Hits(path);
    auto hits = [&](const std::string& path) { return s_web->Hits(path) - before[path]; };
    // Each show waits for the page asked for before, so no load replaces another.
    struct Step {
        int tab;
        const char* path;
        int hits;
    } steps[] = {{1103, "/mypanel.html", 1}, {1122, "/microportal.html", 1}, {1120, "/custompanel.html", 1},
                 {1103, "/mypanel.html", 1}, {1122, "/microportal.html", 1}, {1120, "/custompanel.html", 2}};
    for (const Step& step : steps) {
        panel->ShowTab(step.tab);
        EXPECT_TRUE(PumpUntil([&] { return hits(step.path) >= step.hits; }, kSlowWaitMs)) << step.path;
    }
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(hits("/mypanel.html"), 1);
    EXPECT_EQ(hits("/microportal.html"), 1);
    EXPECT_EQ(hits("/custompanel.html"), 2);
    EXPECT_TRUE(panel->IsMyPanelLoaded());

    // Dropped, the page of 1103 comes back new and empty: its key was loaded already.
    wxWeakRef<wxWindow> old = panel->GetTabPage(1103);
    panel->ReLoadPanel(1103);
    EXPECT_FALSE(old);  // deleted
    EXPECT_EQ(panel->GetTabPage(1103), nullptr);
    panel->ShowTab(1103);
    auto* fresh = dynamic_cast<wxIEPanel*>(panel->GetTabPage(1103));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsShown());
    EXPECT_FALSE(fresh->GetIEWindow()->IsShown());  // nothing navigated
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(hits("/mypanel.html"), 1);

    // A label tab navigates to its stored address.
    InterfaceLabel label;
    label.SetName("Label");
    label.SetLabel("label7");
    label.SetIndex(31007);
    label.SetUrl(s_web->Url("/label.html"));
    InterfaceLabelsManager::GetInstance()->PersisteSaveLabel(label);
    panel->ShowTab(31007);
    EXPECT_TRUE(PumpUntil([&] { return hits("/label.html") == 1; }, kSlowWaitMs));
    InterfaceLabelsManager::GetInstance()->PersisteDeleteLabel("label7");
}

TEST_F(MainPanel, SignInStartsTheFirstBrowserPagesEngineAhead) {
    const int hitsBefore = s_web->Hits("/mypanel.html");
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    auto* page = dynamic_cast<wxIEPanel*>(panel->GetTabPage(DaxFrmMain::ID_TAB_MYPANEL));
    ASSERT_NE(page, nullptr);
    auto* browser = dynamic_cast<AxWebBrowser*>(page->GetIEWindow()->GetBrowser());
    ASSERT_NE(browser, nullptr);
    // Made while the sign-in was under way, though the page was never opened:
    // hidden, blank, nothing fetched.
    wxWebView* prepared = browser->GetView();
    EXPECT_NE(prepared, nullptr);
    EXPECT_FALSE(page->IsShown());
    EXPECT_FALSE(page->GetIEWindow()->IsShown());
    EXPECT_EQ(browser->GetCommittedAddress(), "about:blank");
    EXPECT_FALSE(panel->IsMyPanelLoaded());
    EXPECT_EQ(s_web->Hits("/mypanel.html"), hitsBefore);

    // Opened, the page loads in that same view.
    panel->ShowTab(DaxFrmMain::ID_TAB_MYPANEL);
    EXPECT_TRUE(PumpUntil([&] { return s_web->Hits("/mypanel.html") > hitsBefore; }, kSlowWaitMs));
    EXPECT_TRUE(page->GetIEWindow()->IsShown());
    EXPECT_EQ(browser->GetView(), prepared);
    EXPECT_TRUE(PumpUntil([&] { return browser->GetCommittedAddress().EndsWith("/mypanel.html"); }, kSlowWaitMs))
        << browser->GetCommittedAddress();
}

TEST_F(MainPanel, ReloadingTheOrganisationTabAndScriptedClicks) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    panel->ShowTab(1115);
    wxWeakRef<wxWindow> oldOrg = panel->GetTabPage(1100);
    ASSERT_TRUE(oldOrg);
    panel->ReLoadPanel(1100);
    wxWindow* org = panel->GetTabPage(1100);
    ASSERT_NE(org, nullptr);
    EXPECT_FALSE(oldOrg) << "replaced (the new one may reuse the old one's address)";
    // The new organisation panel shows; the page shown before stays until the next ShowTab.
    EXPECT_EQ(VisiblePages(panel), (std::vector<int>{1100, 1115}));
    EXPECT_TRUE(panel->GetRenderer().GetSkinButton(1100)->IsSelected());

    TakeClicks script;
    ASSERT_TRUE(RegisterInerceptor("DaxFrmMain::OnIconButton", &script));
    Click(panel, 1107);
    UnRegisterInterceptor("DaxFrmMain::OnIconButton", &script);
    EXPECT_EQ(panel->GetTabPage(1107), nullptr);
    Click(panel, 1107);
    EXPECT_EQ(VisiblePages(panel), std::vector<int>{1107});
}

TEST_F(MainPanel, NameLabelFollowsPresenceAndRecord) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    const wxString me = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    struct Case {
        const char* nick;
        int presence;
        const char* label;
    } cases[] = {
        {"Li", 0, "Li[Onln]"},
        {"Anna", 1, "An..[Away]"},
        {"Bo", 2, "Bo[Offln]"},
        {"Anna", 0, "An..[Onln]"},
    };
    for (const Case& c : cases) {
        SetUserSimpleInfo(DaxUserSimpleInfo(me, c.nick, 0, ""));
        // The presence change reaches the panel as a presence of the own JID.
        PresenceManager::GetInstance()->SetMyPresence(c.presence);
        EXPECT_EQ(NameLabel(panel), c.label) << c.nick << " " << c.presence;
    }
    // Sign-in shows the plain nick, without status text.
    panel->SetDefaultStatus();
    EXPECT_EQ(NameLabel(panel), "Anna");
}

TEST_F(MainPanel, NameLabelWithoutRecordKeepsEarlierText) {
    ASSERT_TRUE(SignIn("carol"));  // the organisation has no record of carol
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    EXPECT_EQ(NameLabel(panel), "carol[Onln]");
    SkinButton* label = panel->GetRenderer().GetSkinButton(DaxFrmMain::ID_NAME);
    label->SetText("Administrator[Away]");  // thirteen characters and an earlier status
    panel->ReSetStatus();
    EXPECT_EQ(NameLabel(panel), "Admi..[Onln]");
    label->SetText("Admin[Away] x");  // characters after the last ']': not cut, then shortened
    panel->ReSetStatus();
    EXPECT_EQ(NameLabel(panel), "Admi..[Onln]");
    // A tip without a record is the product's text alone.
    EXPECT_EQ(DaxTaskBarManager::GetInstance()->GetTip(), "Talvix Messenger");
}

TEST_F(MainPanel, TrayAndHeadPictureFollowPresence) {
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    DaxTaskBarManager* tray = DaxTaskBarManager::GetInstance();
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    // The own record arrives from the organisation service with the sign-in.
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo(DaxJabberJob::GetInstance()->GetMyJid()).IsValid(); }, kSlowWaitMs));
    panel->ReSetStatus();
    EXPECT_TRUE(tray->GetIcon().IsSameAs(skin->GetIcon("ico_taskbar_online")));
    EXPECT_EQ(tray->GetTip(), "Talvix Messenger:Alice(alice)");
    EXPECT_FALSE(IsGrey(HeadPixels(panel)));
    EXPECT_FALSE(panel->IsKeepHeadPicture());  // no vCard picture: the default one

    PresenceManager::GetInstance()->SetMyPresence(1);
    EXPECT_TRUE(tray->GetIcon().IsSameAs(skin->GetIcon("ico_taskbar_away")));
    EXPECT_EQ(tray->GetTip(), "Talvix Messenger:Alice(alice)");

    MsgUnreadManager::GetInstance()->ResetUnreadNums(4);
    MsgUnreadManager::GetInstance()->ResetOfflineNums(2);
    PresenceManager::GetInstance()->SetMyPresence(2);
    EXPECT_TRUE(tray->GetIcon().IsSameAs(skin->GetIcon("ico_taskbar_offline")));
    EXPECT_EQ(tray->GetTip(), "Talvix Messenger");
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetUnreadNums(), 0);
    EXPECT_EQ(MsgUnreadManager::GetInstance()->GetOfflineNums(), 0);
    EXPECT_TRUE(IsGrey(HeadPixels(panel)));

    // A presence of another user changes nothing.
    Presence other;
    other.SetJid("bob@localhost/x");
    other.SetType(PTYPE_AVAILABLE);
    JabberSimpleEvent event(jabEVT_JABBER_PRESENCE, 0);
    event.SetBean(&other);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    EXPECT_TRUE(tray->GetIcon().IsSameAs(skin->GetIcon("ico_taskbar_offline")));
    EXPECT_TRUE(IsGrey(HeadPixels(panel)));
}

TEST_F(MainPanel, VCardPictureReplacesOnlyADefaultHeadPicture) {
    auto writePicture = [this](const char* name, unsigned char r, unsigned char g, unsigned char b) {
        wxImage image(40, 40);
        image.SetRGB(wxRect(0, 0, 40, 40), r, g, b);
        const wxString path = wxString(m_home) + "/" + name;
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_BMP));
        return path;
    };
    const wxString red = writePicture("red.bmp", 220, 0, 0);
    const wxString blue = writePicture("blue.bmp", 0, 0, 220);
    auto centre = [](DaxFrmMain* panel) {
        const wxImage head = HeadPixels(panel);
        return wxColour(head.GetRed(head.GetWidth() / 2, head.GetHeight() / 2),
                        head.GetGreen(head.GetWidth() / 2, head.GetHeight() / 2),
                        head.GetBlue(head.GetWidth() / 2, head.GetHeight() / 2));
    };
    auto vcard = [](const wxString& jid) {
        JabberEvent event(jabEVT_JABBER_USER_VCARD, 0);
        event.SetString(jid);
        DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    };

    // The picture is there from the start: every refresh from sign-in on finds it.
    const wxString me = "alice@localhost";
    VCardUtil::GetInstance()->SetUserImage(me, red);
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(IsEqualJid(DaxJabberJob::GetInstance()->GetMyJid(), me));
    ShowMainPanel();
    DaxFrmMain* panel = Panel();
    EXPECT_EQ(centre(panel), wxColour(220, 0, 0));
    EXPECT_TRUE(panel->IsKeepHeadPicture());

    // The user's own picture is kept: a vCard changes nothing, even the own one.
    VCardUtil::GetInstance()->SetUserImage(me, blue);
    vcard(me);
    EXPECT_EQ(centre(panel), wxColour(220, 0, 0));

    // Once a refresh fell back to the default picture, the own vCard replaces it.
    VCardUtil::GetInstance()->SetUserImage(me, wxString(m_home) + "/missing.bmp");
    panel->ReSetStatus();
    EXPECT_FALSE(panel->IsKeepHeadPicture());
    const wxColour fallback = centre(panel);
    VCardUtil::GetInstance()->SetUserImage(me, blue);
    vcard("bob@localhost");
    EXPECT_EQ(centre(panel), fallback);
    vcard(me + "/other-resource");
    EXPECT_EQ(centre(panel), wxColour(0, 0, 220));
}

TEST_F(MainPanel, MenuStatesFollowTheSession) {
    StartClient();
    DAXCframe* frame = MainWindow();
    ASSERT_NE(frame->GetFlatMenuBar(), nullptr);
    EXPECT_EQ(frame->GetMenuBar(), nullptr);  // never a frame menu bar
    EXPECT_GE(frame->GetFlatMenuBar()->GetMenuCount(), 4u);
    // Before sign-in only the registration is open.
    EXPECT_TRUE(ItemEnabled(frame, "register_account"));
    for (const char* name : {"change_user", "buddy_addmycontact", "viewMyDepartment", "operator_im_send", "viewBy"})
        EXPECT_FALSE(ItemEnabled(frame, name)) << name;
    CloseClient();

    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    frame = MainWindow();
    for (const char* name : {"change_user", "operator_broadcast_send", "operator_createvideo", "viewBy", "viewMyDepartment"})
        EXPECT_TRUE(ItemEnabled(frame, name)) << name;
    EXPECT_FALSE(ItemEnabled(frame, "register_account"));

    const wxString me = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    SetUserSimpleInfo(DaxUserSimpleInfo(me, "Alice", 0, "67"));
    frame->UpdateMenus();
    EXPECT_FALSE(ItemEnabled(frame, "operator_broadcast_send"));
    EXPECT_TRUE(ItemEnabled(frame, "operator_timer_broadcast_send"));

    // The rights arrive: video valued "FALSE" turns both video items off ...
    UserRightsManager::GetInstance()->SetUserRights("video", "FALSE");
    JabberEvent rights(jabEVT_JABBER_USER_RIGHTS, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(rights, 0);
    EXPECT_FALSE(ItemEnabled(frame, "operator_createvideo"));
    EXPECT_FALSE(ItemEnabled(frame, "operator_videolist"));
    // ... and the next update-UI pass follows the service state instead.
    for (const char* name : {"operator_createvideo", "operator_videolist"}) {
        wxUpdateUIEvent update(wxXmlResource::GetXRCID(name));
        frame->GetEventHandler()->ProcessEvent(update);
        EXPECT_TRUE(ItemEnabled(frame, name)) << name;
    }
    SystemConfigManage::GetInstance()->SetVideoConferenceState("false");
    wxUpdateUIEvent update(wxXmlResource::GetXRCID("operator_videolist"));
    frame->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(ItemEnabled(frame, "operator_videolist"));

    // Offline after the load: the online items go off, the history stays.
    PresenceManager::GetInstance()->SetMyPresence(2);
    frame->StatusChanged();
    for (const char* name : {"operator_im_send", "buddy_find", "viewBy", "operator_view_servers", "help_update"})
        EXPECT_FALSE(ItemEnabled(frame, name)) << name;
    EXPECT_TRUE(ItemEnabled(frame, "operator_view_message"));
    EXPECT_TRUE(ItemEnabled(frame, "change_user"));

    // Away becomes the presence of the next sign-in.
    PresenceManager::GetInstance()->SetMyPresence(1);
    frame->StatusChanged();
    EXPECT_EQ(PresenceManager::GetInstance()->GetNextPresence(), 1);
    PresenceManager::GetInstance()->SetNextPresence(0);
}

TEST_F(MainPanel, HistorySwitchAndMissingSkin) {
    DaxRecordManager::GetInstance()->SetEnableHistory(false);
    StartClient();
    DAXCframe* frame = MainWindow();
    EXPECT_EQ(frame->GetFlatMenuBar()->FindMenuItem(wxXmlResource::GetXRCID("operator_view_message")), nullptr);
    EXPECT_NE(frame->GetFlatMenuBar()->FindMenuItem(wxXmlResource::GetXRCID("operator_view_doc")), nullptr);
    CloseClient();

    // No skin installed: the menu bar is built without a menu skin.
    DaxSkinManager::GetInstance()->Release();
    StartClient();
    ASSERT_NE(MainWindow()->GetFlatMenuBar(), nullptr);
    EXPECT_EQ(MainWindow()->GetFlatMenuBar()->GetSkin(), nullptr);
    EXPECT_GE(MainWindow()->GetFlatMenuBar()->GetMenuCount(), 4u);
    CloseClient();
    DaxSkinManager::GetInstance()->Load(wxString(TALVIX_TEST_DATA_DIR) + "/skins");
    StartClient();
    ASSERT_NE(MainWindow()->GetFlatMenuBar()->GetSkin(), nullptr);
    EXPECT_EQ(MainWindow()->GetFlatMenuBar()->GetSkin()->GetBorderColour(),
              DaxSkinResource::GetInstance()->GetColour("color_menu_border"));
}

// Not a check: scripts/mainpanel-screenshot runs this to save a picture of
// the signed-in main window for a person to look at.
TEST_F(MainPanel, Screenshot) {
    const char* out = getenv("TALVIX_MAINPANEL_SHOT");
    if (!out || !*out) GTEST_SKIP() << "set TALVIX_MAINPANEL_SHOT=FILE.png (scripts/mainpanel-screenshot)";
    ASSERT_TRUE(SignIn());
    ShowMainPanel();
    DAXCframe* frame = MainWindow();
    frame->SetSize(frame->GetPosition().x, frame->GetPosition().y, 320, 640);
    frame->Raise();
    DaxFrmMain* panel = Panel();
    ASSERT_TRUE(PumpUntil([] { return GetUserSimpleInfo(DaxJabberJob::GetInstance()->GetMyJid()).IsValid(); }, kSlowWaitMs));
    panel->ReSetStatus();
    panel->ShowTab(1103);
    const int before = s_web->Hits("/mypanel.html");
    PumpUntil([&] { return s_web->Hits("/mypanel.html") > before; }, kSlowWaitMs);
    Click(panel, 1100);
    PumpUntil([] { return false; }, 1500);  // let the pages paint
    const wxRect r = frame->GetScreenRect();
    const wxString tool = wxString(TALVIX_TEST_DATA_DIR) + "/../tools/talvix-xshot";
    const wxString command =
        wxString::Format("\"%s\" \"%s\" %d %d %d %d", tool, out, r.x, r.y, r.width, r.height);
    EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
}
