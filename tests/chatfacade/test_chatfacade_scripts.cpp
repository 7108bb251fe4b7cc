// The script bridge in a running client signed in to a private prosody, with
// bob on a plain XMPP client: the sign-in script runs once over two real
// sign-ins, "OnCloseLua" runs as the bridge goes, the main panel's hooks and
// buttons reach the scripts, and scripts label buttons and open browser frames.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <lua.hpp>

#include "CoreRequests.h"
#include "DAXCframe.h"
#include "DaxAppProxy.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "LuaEvtHandler.h"
#include "LuaHost.h"
#include "LuaValues.h"
#include "MessageBean.h"
#include "PellamToasterBox.h"
#include "SkinButton.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "script_folder.h"
#include "suite_prosody.h"
#include "topframe_fixture.h"
#include "wxIEFrame.h"
#include "xmpp_signin.h"

using talvix::test::BareXmppClient;
using talvix::test::Has;
using talvix::test::kSlowWaitMs;
using talvix::test::ProsodyOptions;
using talvix::test::PumpUntil;
using talvix::test::ScriptFolder;

namespace {

/// A chat message to bob with `body` and a fresh id, as Lua source.
std::string ToBob(const std::string& body) {
    return "\"<message id='\" .. NewPacketId() .. \"' to='bob@localhost' type='chat'><body>" + body +
           "</body></message>\"";
}

/// The distinct messages bob received whose text holds `part`.
std::set<std::string> Received(BareXmppClient& bob, const std::string& part) {
    std::set<std::string> found;
    bob.WaitForMessage([&](const std::string& m) {
        if (Has(m, part)) found.insert(m);
        return false;
    }, 0);
    return found;
}

bool BobGets(BareXmppClient& bob, const std::string& part) {
    return PumpUntil([&] { return !Received(bob, part).empty(); }, kSlowWaitMs);
}

/// The text of the script's global `name`; empty when it is no text.
wxString Global(LuaEvtHandler& bridge, const char* name) {
    lua_State* L = bridge.Host().State();
    lua_getglobal(L, name);
    const wxString text = luahost::TextAt(L, -1).value_or("");
    lua_pop(L, 1);
    return text;
}

/// The host's proxy: its top frame is the fixture's.
class HostProxy : public DaxAppProxy {
public:
    explicit HostProxy(wxWindow** top) : m_top(top) {}
    wxWindow* GetTopFrame() override { return *m_top; }
    void HostDefined() override {}

private:
    wxWindow** m_top;
};

class ScriptsInTheClient : public talvix::test::SuiteProsody<ScriptsInTheClient, talvix::test::TopFrameFixture> {
public:
    static ProsodyOptions ServerOptions() {
        return talvix::test::SuiteServerOptions({"alice", "bob"}, talvix::test::kFixture);
    }

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        m_folder = std::make_unique<ScriptFolder>(TALVIX_TEST_DATA_DIR);
        SetDaxApp(&m_proxy);
    }
    void TearDown() override {
        m_bridge.reset();
        SetDaxApp(nullptr);
        DaxJabberJob::Release();
        TopFrameFixture::TearDown();
        m_folder.reset();
    }

    std::unique_ptr<ScriptFolder> m_folder;
    std::unique_ptr<LuaEvtHandler> m_bridge;
    wxWindow* m_topWindow = nullptr;
    HostProxy m_proxy{&m_topWindow};
};

TEST_F(ScriptsInTheClient, SignInScriptRunsOnceOverTwoSignInsAndCloseScriptAtTheEnd) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // Only the last text of TalStringSend is sent.
    m_folder->Write("loginsucc.wx.lua", "TalStringSend(" + ToBob("not me") + ", " + ToBob("script hello") + ")\n");
    m_folder->Write("todomsg.wx.lua", "function OnCloseLua() TalStringSend(" + ToBob("script bye") + ") end\n");
    m_bridge = std::make_unique<LuaEvtHandler>();

    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
    ASSERT_TRUE(BobGets(*bob, "script hello"));
    DaxJabberJob::GetInstance()->JabberSessionDisconnect();
    ASSERT_TRUE(PumpUntil([] { return DaxJabberJob::GetInstance()->GetSessionState() == 0; }));
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
    // Messages of one session arrive in order: once the marker is there, a
    // second run of the sign-in script would have been too.
    ASSERT_EQ(talStringSend("<message to='bob@localhost' type='chat'><body>marker</body></message>"), 1);
    ASSERT_TRUE(BobGets(*bob, "marker"));
    EXPECT_EQ(Received(*bob, "script hello").size(), 1u);
    EXPECT_TRUE(Received(*bob, "not me").empty());

    m_bridge.reset();
    EXPECT_TRUE(BobGets(*bob, "script bye"));
}

TEST_F(ScriptsInTheClient, MainPanelHooksAndButtonsReachTheScripts) {
    m_folder->Write("todomsg.wx.lua", R"lua(
asked = ""
clicks = ""
function GetWorkMode() asked = asked .. "w"; return 0 end
function DaxFrmMainCreate() return {5001, 5002} end
function DaxFrmMainOnIconButton(id, text) clicks = clicks .. id .. text .. ","; return 1 end
)lua");
    // As the host: the bridge before the top frame.
    m_bridge = std::make_unique<LuaEvtHandler>();
    m_topWindow = Start();
    ASSERT_NE(MainWindow(), nullptr);
    DaxFrmMain* panel = MainWindow()->GetFrmMain();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Global(*m_bridge, "asked").Contains("w")) << "the main window asked the work mode while it built";

    for (int id : {5001, 5003, 5002}) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(Global(*m_bridge, "clicks"), "5001,5002,") << "only the buttons the script listed";

    // A script labels one of the panel's skin buttons.
    SkinButton* button = nullptr;
    int id = 0;
    for (int candidate : {1127, 1128, 1209, 1214, 1001}) {
        if ((button = panel->GetRenderer().GetSkinButton(candidate))) {
            id = candidate;
            break;
        }
    }
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(m_bridge->Host().RunText("SetFrameHeadLable(" + std::to_string(id) + ", 'From a script')", "=label"));
    EXPECT_EQ(button->GetText(), "From a script");
}

TEST_F(ScriptsInTheClient, ScriptsOpenBrowserFrames) {
    m_bridge = std::make_unique<LuaEvtHandler>();
    auto frameTitled = [this](const wxString& title) -> wxIEFrame* {
        for (wxIEFrame* frame : Windows<wxIEFrame>())
            if (frame->GetTitle() == title) return frame;
        return nullptr;
    };
    ASSERT_TRUE(m_bridge->Host().RunText(
        "ShowBrowserFrame('Default size', 'about:blank', 800, 0, 300, 200)\n"
        "ShowBrowserFrame('Sized', 'about:blank', 640, 480)\n"
        "ShowBrowserFrame('No address', '', 640, 480)\n",
        "=frames"));
    wxIEFrame* byDefault = frameTitled("Default size");
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->GetUrl(), "about:blank");
    EXPECT_NE(byDefault->GetSize().x, 800) << "a height of 0 leaves the default size";
    wxIEFrame* sized = frameTitled("Sized");
    ASSERT_NE(sized, nullptr);
    // The skin may add its borders to the size asked for.
    EXPECT_GE(sized->GetSize().x, 640);
    EXPECT_GE(sized->GetSize().y, 480);
    EXPECT_LT(sized->GetSize().x, 700);
    EXPECT_EQ(frameTitled("No address"), nullptr);
}

}  // namespace

namespace {

TEST_F(ScriptsInTheClient, UnclaimedIqAndToasterClickReachTheScripts) {
    m_folder->Write("todomsg.wx.lua", R"lua(
iqs = ""
tips = ""
function ParseIQ(text)
  if string.find(text, "urn:example:ping", 1, true) then iqs = iqs .. text; return 1 end
  return 0
end
function tiponleftclick(kind, sender, text) tips = tips .. kind .. "|" .. sender .. "|" .. text; return 1 end
)lua");
    m_bridge = std::make_unique<LuaEvtHandler>();
    ASSERT_TRUE(talvix::test::SignIn(*s_server, "alice", "secret"));
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    const std::string alice = DaxJabberJob::GetInstance()->GetMyJid().utf8_string();

    // An IQ no provider takes: the script claims the ping (no error answer), declines the other.
    bob->Send("<iq type='get' id='ping1' to='" + alice + "'><ping xmlns='urn:example:ping'/></iq>");
    bob->Send("<iq type='get' id='other2' to='" + alice + "'><q xmlns='urn:example:other'/></iq>");
    std::string error;
    ASSERT_TRUE(PumpUntil([&] {
        error = bob->WaitForIq([](const std::string& iq) { return Has(iq, "other2"); }, 0);
        return !error.empty();
    }, kSlowWaitMs));
    EXPECT_TRUE(Has(error, "service-unavailable")) << error;
    EXPECT_TRUE(Global(*m_bridge, "iqs").Contains("urn:example:ping"));
    EXPECT_EQ(bob->WaitForIq([](const std::string& iq) { return Has(iq, "ping1"); }, 0), "") << "claimed: no answer";

    // A left click on a notice's toaster goes to the script, which takes it.
    auto* toaster = new PellamToasterBox(nullptr, 4, "toast-script");
    MessageBean message;
    message.SetRootFrom("bob@localhost");
    message.SetBody("meeting moved");
    toaster->InitShowContent(message);
    toaster->StartTip();
    ASSERT_FALSE(toaster->GetChildren().empty());
    wxWindow* child = toaster->GetChildren().front();
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(child);
    child->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(Global(*m_bridge, "tips"), "4|bob@localhost|meeting moved");
}

}  // namespace
