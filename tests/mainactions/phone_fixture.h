#pragma once
// The client's soft phone against sipp: a real sign-in to a private prosody
// whose system configuration names sipp (127.0.0.2) as the registrar; the
// phone API library starts our softphone, which registers with sipp.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/prctl.h>

#include <wx/app.h>
#include <wx/button.h>

#include "AgentTestSupport.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "OrgUtil.h"
#include "PanelEventTypes.h"
#include "SystemConfigManage.h"
#include "bmPhoneControlCenter.h"
#include "event_pump.h"
#include "mainpanel_fixture.h"

namespace phone_fixture {
inline constexpr const char* kVoip = "8001";

using sipagent::test::MakeTempDir;
using sipagent::test::ReadFile;
using sipagent::test::Scenario;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using sipagent::test::WaitNoAgents;

/// sipp's registrar and callee of the softphone tests, with this account.
inline std::string RegistrarScenario() {
    std::string text = ReadFile(Scenario("registrar_callee.xml"));
    const std::string account = "username=\"alice\"";
    const size_t at = text.find(account);
    if (at != std::string::npos) text.replace(at, account.size(), std::string("username=\"") + kVoip + "\"");
    const std::string path = MakeTempDir() + "/registrar.xml";
    std::ofstream(path) << text;
    return path;
}

inline bool ClickButton(wxButton* button) {
    if (!button || !button->IsEnabled()) return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    return button->ProcessWindowEvent(click);
}

inline bool ClickLabel(wxWindow* parent, const wxString& label) {
    return ClickButton(dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel(label, parent)));
}

/// How often sipp has received `start` (a request line's beginning).
inline size_t Received(const sipagent::test::Sipp& sipp, const std::string& start) {
    const std::string log = sipp.Log();
    size_t n = 0;
    for (size_t at = log.find(start); at != std::string::npos; at = log.find(start, at + 1)) ++n;
    return n;
}

/// The last INVITE sipp received, up to the end of its message.
inline std::string LastInvite(const sipagent::test::Sipp& sipp) {
    const std::string log = sipp.Log();
    const size_t at = log.rfind("INVITE sip:");
    if (at == std::string::npos) return std::string();
    const size_t end = log.find("\n----", at);
    return log.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

/// How many lines of `text` begin with `start`.
inline size_t Lines(const std::string& text, const std::string& start) {
    size_t n = 0;
    for (size_t at = text.find("\n" + start); at != std::string::npos; at = text.find("\n" + start, at + 1)) ++n;
    return n;
}

template <class T>
std::vector<T*> LiveWindows() {
    std::vector<T*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) out.push_back(t);
    return out;
}
}  // namespace phone_fixture

using namespace phone_fixture;

/// A started client whose soft phone registers with sipp through our softphone.
class SoftPhoneClientFixture : public talvix::test::MainPanelFixture {
protected:
    static void SetUpTestSuite() {
        // The softphone ends itself when no host program named "talvix" runs.
        prctl(PR_SET_NAME, "talvix", 0, 0, 0);
        s_web = std::make_unique<talvix::test::LoopbackServer>();
        s_web->Add("/mypanel.html", "<html><body>mypanel</body></html>");
        talvix::test::ProsodyOptions o;
        o.users = {{"alice", "secret"}};
        o.fixtureJson =
            std::string(R"({"users": {"alice@localhost": {"name": "Alice", "depart": "d1", "voip": "8001"}},)") +
            R"("departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],)" +
            R"("weblinks": {"mypanel": ")" + s_web->Url("/mypanel.html") + R"("},)" +
            R"("iq_replies": {"jabber:iq:talvix:systemconfig": ["<query xmlns='jabber:iq:talvix:systemconfig'>)" +
            R"(<voice registrar='127.0.0.2' port='5060' password='s3cret'/></query>"]}})";
        s_xmpp = std::make_unique<talvix::test::ProsodyServer>(o);
        ASSERT_TRUE(s_xmpp->Start()) << s_xmpp->Error();
    }

    void SetUp() override {
        MainPanelFixture::SetUp();
        SystemConfigManage::GetInstance()->SetVoiceConfig(VoiceConfig());
        bmPhoneControlCenter* phone = Phone();
        phone->SetLibraryPath(wxString());
    }
    void TearDown() override {
        bmPhoneControlCenter* phone = Phone();
        phone->Shutdown();
        phone->SetRegisterEvent(0);
        phone->SetCallState(0);
        phone->SetCallSessionType(0);
        EXPECT_TRUE(WaitNoAgents(kSlowWaitMs));
        SystemConfigManage::GetInstance()->SetVoiceConfig(VoiceConfig());
        MainPanelFixture::TearDown();
    }

    static bmPhoneControlCenter* Phone() { return bmPhoneControlCenter::GetInstance(); }

    /// Signs alice in, gives her own record its VoIP number as the
    /// organisation download does, and lets the own user information start
    /// the phone; true once the softphone reports the registration.
    bool SignInAndRegister() {
        if (!SignIn()) return false;
        wxTheApp->SetTopWindow(m_top);
        ShowMainPanel();
        if (!PumpUntil([] { return GetAddPhoneFunction(); }, kSlowWaitMs)) return false;
        const std::string db = std::string(DaxJabberJob::GetInstance()->GetUserLocal().utf8_str()) + "/User.db";
        sqlite3* handle = nullptr;
        if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) return false;
        sqlite3_busy_timeout(handle, 5000);
        const int rc = sqlite3_exec(handle,
                                    "INSERT OR REPLACE INTO daxuser_simple(userjid, username, voipphone)"
                                    " VALUES('alice@localhost', 'Alice', '8001'), ('bob@localhost', 'Bob', '2001');",
                                    nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        if (rc != SQLITE_OK) return false;
        OrgUtil::GetInstance()->GetUserInfo("alice@localhost", true);
        return PumpUntil([] { return Phone()->GetRegisterEvent() == bmPhoneControlCenter::REGISTERED; },
                         kSlowWaitMs);
    }

    bool WaitCallState(int state) {
        return PumpUntil([state] { return Phone()->GetCallState() == state; }, kSlowWaitMs);
    }

    void ExternalCall(const wxString& number) {
        wxCommandEvent call(cltEVT_DISDIALPANEL_CALL, 0);
        call.SetString(number);
        Panel()->GetEventHandler()->ProcessEvent(call);
    }

    wxString PageCall(const wxString& number) {
        wxArrayString args;
        args.Add(number);
        return Panel()->JScriptProcess("MakeCall", args);
    }
};
