// What pages may ask of the client, judged by the document that asks: pages
// from two loopback servers on different ports, only one of them the
// organisation's, race their own loads, open windows and close them.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DefaultInterceptorPoint.h"
#include "HtmlCallFuncEvent.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "LoopbackServer.h"
#include "MyWebManager.h"
#include "PhoneCallBase.h"
#include "PresenceManager.h"
#include "SkinWindowEngine.h"
#include "event_pump.h"
#include "wxIECallBase.h"
#include "wxIEFrame.h"
#include "wxIEPanel.h"

using talvix::test::LoopbackServer;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {

/// How long a wait for a page, a window or the engine may take on a loaded
/// machine; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 60000;

/// Everything a page could make the client do, as the client sees it.
class Witness : public wxEvtHandler, public Interceptor, public PhoneCallBase {
public:
    Witness() {
        Bind(wxEventTypeTag<HtmlCallFuncEvent>(htmlEVT_HTMLCALL_FUNCTION), [this](HtmlCallFuncEvent& e) {
            seen.push_back("event:" + e.GetFuncname());
            e.SetResult("answered");
        });
        DaxJabberEventCenter::GetInstance()->Register(this, htmlEVT_HTMLCALL_FUNCTION, "test", "htmlcall");
        for (const char* hook : kHooks) RegisterInerceptor(hook, this);
        wxIEFrame::RegisterPhoneHandler(this);
    }
    ~Witness() override {
        wxIEFrame::RegisterPhoneHandler(nullptr);
        for (const char* hook : kHooks) UnRegisterInterceptor(hook, this);
        DaxJabberEventCenter::GetInstance()->UnRegister(this, htmlEVT_HTMLCALL_FUNCTION);
    }
    int intercept(DefaultInterceptorPoint* point) override {
        InterceptorContext* c = point->getContext();
        seen.push_back("hook:" + (c ? c->GetStrParam() : wxString()));
        return 1;  // taken: nothing opens
    }
    void OnMakeCall(wxString number) override { seen.push_back("phone:" + number); }

    std::vector<wxString> seen;

private:
    static constexpr const char* kHooks[] = {"OpenIE", "OpenUrl"};
};

class Receiver : public wxIECallBase {
public:
    bool JScriptCheck(const wxString name) override { return name == "Echo"; }
    wxString JScriptProcess(const wxString name, wxArrayString args) override {
        calls.push_back(wxJoin(args, '|', 0));
        return "echoed";
    }
    std::vector<wxString> calls;
};

AxWebBrowser* Ax(wxIEHtmlWin* ie) { return ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr; }

wxString Eval(wxIEHtmlWin* ie, const wxString& code) {
    AxVariant r;
    if (!Ax(ie) || !Ax(ie)->RunScript(code, &r)) return "(failed)";
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
}

/// The page's answer to a bridge call: "called" or "refused".
wxString TryCall(wxIEHtmlWin* ie, const wxString& call) {
    return Eval(ie, "(function(){try{" + call + ";return 'called';}catch(e){return 'refused';}})()");
}

std::vector<wxIEFrame*> IEFrames() {
    std::vector<wxIEFrame*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxIEFrame*>(w); f && !wxPendingDelete.Member(f)) out.push_back(f);
    return out;
}

wxString Url(const LoopbackServer& server, const std::string& path) { return wxString::FromUTF8(server.Url(path)); }

/// Records the documents a window's browser completes and the times its page
/// closed itself.
class BrowserEvents {
public:
    explicit BrowserEvents(wxWindow* window) : m_window(window) {
        window->Bind(Type(wxT("DocumentComplete")), &BrowserEvents::OnComplete, this);
        window->Bind(Type(wxT("OnQuit")), &BrowserEvents::OnQuit, this);
    }
    ~BrowserEvents() {
        if (!m_window) return;
        m_window->Unbind(Type(wxT("DocumentComplete")), &BrowserEvents::OnComplete, this);
        m_window->Unbind(Type(wxT("OnQuit")), &BrowserEvents::OnQuit, this);
    }
    bool Has(const wxString& url) const { return std::find(urls.begin(), urls.end(), url) != urls.end(); }

    std::vector<wxString> urls;
    int quits = 0;

private:
    static wxEventTypeTag<wxActiveXEvent> Type(const wxChar* name) {
        return wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(name));
    }
    void OnComplete(wxActiveXEvent& e) {
        urls.push_back(e["URL"].GetString());
        e.Skip();
    }
    void OnQuit(wxActiveXEvent& e) {
        ++quits;
        e.Skip();
    }
    wxWeakRef<wxWindow> m_window;
};

class PageTrustTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/talvix-pagetrust-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        setenv("TALVIX_HOME", dir, 1);
        setenv("TALVIX_DATA_DIR", TALVIX_TEST_DATA_DIR, 1);
        const wxString skin = wxString(dir) + "/skinconfig.xml";
        wxFFile f(skin, "w");
        f.Write("<skinconfig><window name='IE_Frame' caption='#3B7DEB' title='#FFFFFF'/></skinconfig>");
        f.Close();
        ASSERT_TRUE(SkinWindowEngine::Get()->LoadConfig(skin));
    }

    void SetUp() override {
        MyWebManager::GetInstance()->Clear();
        MyWebManager::GetInstance()->SetLinks({{"home", Url(home, "/")}});
        // The XMPP server's host is the host of both servers.
        DaxJabberJob::GetInstance()->SetMyJid("alice@127.0.0.1/pc");
        DaxJabberJob::GetInstance()->SetMyPassWord("secret pw");
        PresenceManager::GetInstance()->SetMyPresence(0);
        for (LoopbackServer* s : {&home, &away}) {
            s->Add("/page.html", "<!doctype html><title>Page</title><p>page</p>");
            s->Add("/popup.html", "<!doctype html><title>Popup</title>");
        }
    }
    void TearDown() override {
        for (wxIEFrame* f : IEFrames()) f->Destroy();
        wxTheApp->ProcessIdle();
        MyWebManager::GetInstance()->Clear();
    }

    /// A shown browser frame that has completed `url`.
    wxIEFrame* OpenFrame(const wxString& url) {
        auto* f = new wxIEFrame(url, nullptr, -1, "t");
        BrowserEvents done(f);
        f->Show();
        if (!PumpUntil([&] { return done.Has(url); }, kWaitMs)) ADD_FAILURE() << "not loaded: " << url;
        return f;
    }

    LoopbackServer home, away;
};

// An untrusted page bounces itself towards a trusted address and calls the
// bridge on every tick while its document lives; some rounds stop the load.
TEST_F(PageTrustTest, RedirectRacesNeverReachTheClient) {
    Witness witness;
    const wxString hook = Url(home, "/hook?p=talvix_user_password&k=talvix_user_key&s=talvix_session_id");
    home.Add("/fast.html", "<!doctype html><title>fast</title>");
    home.Add("/slow.html", "<!doctype html><title>slow</title>");
    home.SetDelay("/slow.html", 400);
    away.AddRedirect("/bounce-fast", home.Url("/fast.html"));
    away.AddRedirect("/bounce-slow", home.Url("/slow.html"));
    struct Variant {
        const char* name;
        std::string via;   // where the page sends itself
        wxString lands;    // the trusted document that replaces it
    };
    const Variant variants[] = {
        {"302 fast", away.Url("/bounce-fast"), Url(home, "/fast.html")},
        {"302 slow", away.Url("/bounce-slow"), Url(home, "/slow.html")},
        {"script fast", home.Url("/fast.html"), Url(home, "/fast.html")},
        {"script slow", home.Url("/slow.html"), Url(home, "/slow.html")},
    };
    wxIEFrame* frame = OpenFrame(Url(home, "/page.html"));
    wxWeakRef<wxIEFrame> alive(frame);
    BrowserEvents completed(frame);
    int page = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Variant& v : variants) {
            for (bool stop : {false, true}) {
                SCOPED_TRACE(wxString::Format("%s, round %d%s", v.name, round, stop ? ", stopped" : ""));
                const std::string path = "/race" + std::to_string(++page) + ".html";
                away.Add(path,
                         "<!doctype html><script>var HOOK='" + std::string(hook.utf8_str()) +
                             "';window.r={tries:0,answered:0,stopped:false};var k=0;var e=external;var acts=["
                             "function(){return e.FetchUsers('cb')},function(){return e.OpenIM('x')},"
                             "function(){return e.OpenIE(HOOK)},function(){return e.OpenUrl(HOOK,'t')},"
                             "function(){return e.MakeCall('800')},function(){return e.SendMessage('HT_CLOSE')},"
                             "function(){return e.HT_CLOSE()},function(){window.open(HOOK);return null},"
                             "function(){window.close();return null}];"
                             "function hit(){r.tries++;try{if(acts[k++%acts.length]()!==null)r.answered++;}catch(x){}}"
                             "hit();location.href='" + v.via + "';hit();setInterval(hit,0);" +
                             (stop ? "setTimeout(function(){window.stop();r.stopped=true;},15);" : "") +
                             "</script>");
                const wxString racer = Url(away, path);
                completed.urls.clear();
                frame->LoadUrl(racer);
                // Ends when the trusted document replaced the racer, or the racer stopped its load.
                ASSERT_TRUE(PumpUntil([&] {
                    if (!alive) return true;
                    if (completed.Has(v.lands)) return true;
                    return stop && Eval(frame->GetIE(), "String(window.r&&r.stopped&&r.tries>20)") == "true";
                }, kWaitMs));
                PumpPending();
                wxTheApp->ProcessIdle();
                ASSERT_TRUE(alive) << "the page closed its frame";
                EXPECT_EQ(completed.quits, 0);
                EXPECT_EQ(witness.seen, std::vector<wxString>{});
                EXPECT_EQ(IEFrames().size(), 1u);
                EXPECT_EQ(home.Hits("/hook"), 0);
                // A racer whose load was stopped is still the untrusted page.
                if (Eval(frame->GetIE(), "location.href") == racer)
                    EXPECT_EQ(Eval(frame->GetIE(), "String(r.answered)"), "0");
            }
        }
    }
    // The trusted page the racers aimed at is answered.
    frame->LoadUrl(Url(home, "/page.html"));
    ASSERT_TRUE(PumpUntil([&] { return completed.Has(Url(home, "/page.html")); }, kWaitMs));
    EXPECT_EQ(TryCall(frame->GetIE(), "external.MakeCall('800')"), "called");
    EXPECT_EQ(witness.seen, std::vector<wxString>{"phone:800"});
}

// A trusted page sent on to an untrusted one: the new document is refused
// from its very first call, whether a redirect or the page's script sent it.
TEST_F(PageTrustTest, TrustedPageSentAwayIsRefusedFromTheFirstCall) {
    Receiver receiver;
    auto* host = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(640, 480));
    auto* panel = new wxIEPanel(host, &receiver, -1, wxPoint(0, 0), host->GetClientSize(), 0, "panel");
    host->Show();
    BrowserEvents completed(host);
    away.Add("/landing.html", "<!doctype html><script>try{external.Echo('first');window.first='called';}"
                              "catch(e){window.first='refused';}</script>");
    home.AddRedirect("/bounce", away.Url("/landing.html"));
    const std::string ways[] = {home.Url("/bounce"), away.Url("/landing.html")};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        const wxString start = Url(home, "/page.html");
        completed.urls.clear();
        panel->OnNavigate(start);
        ASSERT_TRUE(PumpUntil([&] { return completed.Has(start); }, kWaitMs));
        receiver.calls.clear();
        EXPECT_EQ(TryCall(panel->GetIEWindow(), "external.Echo('before')"), "called");
        Eval(panel->GetIEWindow(), "location.href='" + wxString::FromUTF8(way) + "';external.Echo('leaving');'ok'");
        ASSERT_TRUE(PumpUntil([&] { return completed.Has(Url(away, "/landing.html")); }, kWaitMs));
        EXPECT_EQ(Eval(panel->GetIEWindow(), "window.first"), "refused");
        EXPECT_EQ(TryCall(panel->GetIEWindow(), "external.Echo('later')"), "refused");
        EXPECT_EQ(receiver.calls, (std::vector<wxString>{"before", "leaving"}));
    }
    host->Destroy();
}

// Untrusted pages: no window through the bridge, none without a user action,
// no local files, no closing; a blank window they get is not the client's.
TEST_F(PageTrustTest, UntrustedPagesOpenAndCloseNothingTheRulesRefuse) {
    const wxString inside = wxIEPanel::LocalErrorPage();
    away.Add("/opener.html",
             "<!doctype html><script>window.done=false;onload=function(){"
             "var asks=['" + home.Url("/popup.html") + "','file:///etc/passwd','" + std::string(inside.utf8_str()) +
                 "','about:blank',undefined,'" + home.Url("/popup.html") + "'];"
             "for(var i=0;i<asks.length;i++){try{window.open(asks[i]);}catch(e){}}"
             "window.close();window.done=true;};</script>");
    wxIEFrame* frame = OpenFrame(Url(away, "/opener.html"));
    wxWeakRef<wxIEFrame> alive(frame);
    BrowserEvents events(frame);
    ASSERT_TRUE(PumpUntil([&] { return Eval(frame->GetIE(), "String(window.done)") == "true"; }, kWaitMs));
    PumpPending();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(alive);
    EXPECT_EQ(events.quits, 0);
    EXPECT_EQ(IEFrames().size(), 1u);
    EXPECT_EQ(home.Hits("/popup.html"), 0);

    // A script the client runs counts as a user action for the engine: local
    // files stay refused, a blank window opens as the page's, not the client's.
    Eval(frame->GetIE(), "window.open('file:///etc/passwd');window.open('" + inside + "');window.close();'ok'");
    PumpPending();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(alive);
    EXPECT_EQ(events.quits, 0);
    EXPECT_EQ(IEFrames().size(), 1u);
    Eval(frame->GetIE(), "window.open('about:blank');'ok'");
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 2; }, kWaitMs));
    wxIEFrame* blank = IEFrames()[0] == frame ? IEFrames()[1] : IEFrames()[0];
    ASSERT_TRUE(PumpUntil([&] { return Eval(blank->GetIE(), "location.href") == "about:blank"; }, kWaitMs));
    EXPECT_EQ(TryCall(blank->GetIE(), "external.MakeCall('800')"), "refused");
}

// A blank page is the client's only where a caller asked; a document loaded
// from a string (as a peer's text would be) never is, in any window.
TEST_F(PageTrustTest, StringDocumentsAndUnaskedBlankPagesGetNoBridge) {
    Witness witness;
    const wxString peerText = "<title>Peer</title><p>hello</p>";
    const auto titled = [](wxIEFrame* f) {
        return PumpUntil([f] { return Eval(f->GetIE(), "document.title") == "Peer"; }, kWaitMs);
    };
    // A browser window of the client's that shows a blank page nobody trusted.
    auto* plain = new wxIEFrame(nullptr, -1, wxString(), wxDefaultPosition, wxSize(400, 300));
    plain->Show();
    if (plain->GetPanel()) plain->GetPanel()->OnNavigate(wxString());
    ASSERT_TRUE(PumpUntil([&] { return Eval(plain->GetIE(), "location.href") == "about:blank"; }, kWaitMs));
    EXPECT_EQ(TryCall(plain->GetIE(), "external.MakeCall('803')"), "refused");
    ASSERT_TRUE(plain->GetIE()->LoadStringW(peerText));
    ASSERT_TRUE(titled(plain));
    EXPECT_EQ(TryCall(plain->GetIE(), "external.MakeCall('804')"), "refused");

    // The blank window a trusted page opened is the client's, until a string loads into it.
    wxIEFrame* frame = OpenFrame(Url(home, "/page.html"));
    Eval(frame->GetIE(), "window.open('about:blank');'ok'");
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 3; }, kWaitMs));
    wxIEFrame* blank = nullptr;
    for (wxIEFrame* f : IEFrames())
        if (f != frame && f != plain) blank = f;
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Eval(blank->GetIE(), "location.href") == "about:blank"; }, kWaitMs));
    EXPECT_EQ(TryCall(blank->GetIE(), "external.MakeCall('805')"), "called");
    ASSERT_TRUE(blank->GetIE()->LoadStringW(peerText));
    ASSERT_TRUE(titled(blank));
    EXPECT_EQ(TryCall(blank->GetIE(), "external.MakeCall('806')"), "refused");
    EXPECT_EQ(witness.seen, std::vector<wxString>{"phone:805"});
}

// Trusted pages open windows, a few per user action, local files only from
// the install folder; their blank windows are the client's own; they close.
TEST_F(PageTrustTest, TrustedPagesOpenAFewWindowsPerUserActionAndClose) {
    Witness witness;
    wxIEFrame* frame = OpenFrame(Url(home, "/page.html"));
    const wxString many = "for(var i=0;i<5;i++)window.open('popup.html?n='+i);'ok'";
    Eval(frame->GetIE(), many);
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 1 + AxWebBrowser::kWindowsPerUserAction; }, kWaitMs));
    Eval(frame->GetIE(), many);  // the page's calls are answered before the script's result
    PumpPending();
    EXPECT_EQ(IEFrames().size(), 1u + AxWebBrowser::kWindowsPerUserAction);
    for (wxIEFrame* f : IEFrames())
        if (f != frame) f->Destroy();
    wxTheApp->ProcessIdle();

    // A load the client asks for renews the allowance.
    BrowserEvents completed(frame);
    frame->LoadUrl(Url(home, "/page.html?again"));
    ASSERT_TRUE(PumpUntil([&] { return completed.Has(Url(home, "/page.html?again")); }, kWaitMs));
    Eval(frame->GetIE(), "window.open('file:///etc/passwd');window.open('about:blank');'ok'");
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 2; }, kWaitMs));
    wxIEFrame* blank = IEFrames()[0] == frame ? IEFrames()[1] : IEFrames()[0];
    ASSERT_TRUE(PumpUntil([&] { return Eval(blank->GetIE(), "location.href") == "about:blank"; }, kWaitMs));
    EXPECT_EQ(TryCall(blank->GetIE(), "external.MakeCall('801')"), "called");
    EXPECT_EQ(witness.seen, std::vector<wxString>{"phone:801"});
    blank->Destroy();
    wxTheApp->ProcessIdle();
    Eval(frame->GetIE(), "window.open('" + wxIEPanel::LocalErrorPage() + "');'ok'");
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 2; }, kWaitMs));

    Eval(frame->GetIE(), "window.close();'ok'");
    EXPECT_TRUE(PumpUntil([&] { return completed.quits == 1; }, kWaitMs));
}

// The XMPP server's host on another port is just another site; the exact
// origins the server handed, and those the settings list, are answered.
TEST_F(PageTrustTest, OnlyExactOriginsAreAnswered) {
    Witness witness;
    wxIEFrame* frame = OpenFrame(Url(away, "/page.html"));
    EXPECT_EQ(TryCall(frame->GetIE(), "external.MakeCall('802')"), "refused");
    MyWebManager::GetInstance()->AddServerAddress(Url(away, "/apps/pushed.html"));
    EXPECT_EQ(TryCall(frame->GetIE(), "external.MakeCall('803')"), "called");
    MyWebManager::GetInstance()->Clear();
    EXPECT_EQ(TryCall(frame->GetIE(), "external.MakeCall('804')"), "refused");
    SetConfig_TrustedWebOrigins("https://elsewhere.example ; " + Url(away, "/"));
    EXPECT_EQ(TryCall(frame->GetIE(), "external.MakeCall('805')"), "called");
    SetConfig_TrustedWebOrigins(wxString());
    EXPECT_EQ(witness.seen, (std::vector<wxString>{"phone:803", "phone:805"}));
}

}  // namespace
