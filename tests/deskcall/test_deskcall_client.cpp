// The desk-phone page in the client after a real sign-in to a private
// prosody whose fixture names the test desk-phone service for alice only:
// her tab appears, a number typed into the page reaches the service and the
// service's answer opens the call window (its screen is kept); carol's tab
// stays hidden.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "DaxFrmMain.h"
#include "DaxJabberEventCenter.h"
#include "DeskcallUIPanel.h"
#include "JabberEvent.h"
#include "PanelEventTypes.h"
#include "SkinButton.h"
#include "deskphone_service_process.h"
#include "call_window_probe.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"
#include "screen_grab.h"

using talvix::test::DeskphoneService;
using talvix::test::PumpUntil;
using deskcall::test::Rows;
using deskcall::test::WindowWith;

namespace {
/// Notes the integer of every jabEVT_JABBER_DPX_COME.
class DpxProbe : public wxEvtHandler {
public:
    DpxProbe() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_DPX_COME, "test", "dpx");
        Bind(jabEVT_JABBER_DPX_COME, [this](JabberEvent& event) {
            seen.push_back(event.GetInt());
            event.Skip();
        });
    }
    ~DpxProbe() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    std::vector<int> seen;
};

}  // namespace

class DeskcallClient : public talvix::test::MainPanelFixture {
protected:
    static void SetUpTestSuite() {
        s_service = std::make_unique<DeskphoneService>();
        ASSERT_TRUE(s_service->Start()) << s_service->Error();
        s_web = std::make_unique<talvix::test::LoopbackServer>();
        s_web->Add("/mypanel.html", "<html><body>mypanel</body></html>");
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}, {"carol", "secret"}};
        o.fixtureJson =
            std::string(R"({"users": {"alice@localhost": {"name": "Alice", "depart": "d1"},)") +
            R"("carol@localhost": {"name": "Carol", "depart": "d1"}},)" +
            R"("departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],)" +
            R"("weblinks": {"mypanel": ")" + s_web->Url("/mypanel.html") + R"("},)" +
            R"("deskphone": {"host": "127.0.0.1", "port": )" + std::to_string(s_service->Port()) +
            R"(, "users": ["alice@localhost"]}})";
        s_xmpp = std::make_unique<talvix::test::ProsodyServer>(o);
        ASSERT_TRUE(s_xmpp->Start()) << s_xmpp->Error();
    }
    static void TearDownTestSuite() {
        MainPanelFixture::TearDownTestSuite();
        s_service.reset();
    }

    SkinButton* DeskPhoneTab() { return Panel()->GetRenderer().GetSkinButton(DaxFrmMain::ID_TAB_DESKPHONE); }

    static std::unique_ptr<DeskphoneService> s_service;
};
std::unique_ptr<DeskphoneService> DeskcallClient::s_service;

TEST_F(DeskcallClient, ConfiguredUserDialsFromThePageAndTheCallWindowOpens) {
    DpxProbe probe;
    ASSERT_TRUE(SignIn("alice"));
    ShowMainPanel();
    ASSERT_TRUE(PumpUntil([&] { return !probe.seen.empty(); })) << s_xmpp->Log();
    EXPECT_EQ(probe.seen, std::vector<int>{0});
    ASSERT_NE(DeskPhoneTab(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return DeskPhoneTab()->IsShown(); }));

    wxCommandEvent click(wxEVT_BUTTON, DaxFrmMain::ID_TAB_DESKPHONE);
    click.SetEventObject(Panel());
    Panel()->GetEventHandler()->ProcessEvent(click);
    auto* page = dynamic_cast<DeskcallUIPanel*>(Panel()->GetTabPage(DaxFrmMain::ID_TAB_DESKPHONE));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsConnected()) << page->GetStatusText();
    ASSERT_TRUE(s_service->WaitLine("line=login"));

    auto* number = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("deskphoneNumber", page));
    auto* call = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(_("Call"), page));
    ASSERT_NE(number, nullptr);
    ASSERT_NE(call, nullptr);
    number->SetValue("8901");
    wxCommandEvent press(wxEVT_BUTTON, call->GetId());
    press.SetEventObject(call);
    call->ProcessWindowEvent(press);
    ASSERT_TRUE(s_service->WaitLine("line=makeCall 8901 {"));

    // The service rings and connects: the library's call window shows the call.
    wxTopLevelWindow* window = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        window = WindowWith("8901");
        return window && window->IsShown() && Rows(window) == std::vector<std::string>{"=通话中", "8901=通话中"};
    }));
    window->Raise();
    // Painted now, so the kept screen shows what the window holds.
    talvix::test::PumpPending();
    window->Refresh();
    window->Update();
    talvix::test::PumpPending();
    const wxImage shot = talvix::test::GrabScreen(window->GetScreenRect());
    ASSERT_TRUE(shot.IsOk());
    EXPECT_TRUE(shot.SaveFile(DESKCALL_SCREENSHOT, wxBITMAP_TYPE_PNG));

    // A number that would split the request line is refused on the page.
    const size_t makeCalls = s_service->LinesWith("line=makeCall").size();
    number->SetValue("89 02");
    call->ProcessWindowEvent(press);
    EXPECT_NE(page->GetStatusText().find("spaces"), wxString::npos) << page->GetStatusText();

    // The line callbacks reach the page's list of lines.
    auto* lines = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("deskphoneLines", page));
    ASSERT_NE(lines, nullptr);
    s_service->Send("call 40000 - 8901");
    ASSERT_TRUE(PumpUntil([&] { return lines->FindString("8901: idle") != wxNOT_FOUND; }));
    window->Close(true);

    // The page going away signs out of the service.
    CloseClient();
    ASSERT_TRUE(s_service->WaitLine("line=logout"));
    EXPECT_EQ(s_service->LinesWith("line=makeCall").size(), makeCalls);
}

TEST_F(DeskcallClient, UnconfiguredUserKeepsTheTabHidden) {
    DpxProbe probe;
    ASSERT_TRUE(SignIn("carol"));
    ShowMainPanel();
    ASSERT_TRUE(PumpUntil([&] { return !probe.seen.empty(); })) << s_xmpp->Log();
    EXPECT_EQ(probe.seen, std::vector<int>{1});
    ASSERT_NE(DeskPhoneTab(), nullptr);
    EXPECT_FALSE(DeskPhoneTab()->IsShown());
}
