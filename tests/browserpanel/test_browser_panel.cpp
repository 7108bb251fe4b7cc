// The browser panel, the browser frame and the HTML frame and dialog against
// real pages served from loopback: page calls and their refusals, the local
// error page, the offline refusal, labels, new windows, closing and calls.
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "HtmlCallFuncEvent.h"
#include "HtmlDialog.h"
#include "HtmlFrame.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "LanguageHandler.h"
#include "DefaultInterceptorPoint.h"
#include "LoopbackServer.h"
#include "MyWebManager.h"
#include "PhoneCallBase.h"
#include "PresenceManager.h"
#include "SkinWindowEngine.h"
#include "event_pump.h"
#include "wxHtmlExternalEvent.h"
#include "wxIECallBase.h"
#include "wxIEFrame.h"
#include "wxIEPanel.h"

using talvix::test::kSlowWaitMs;
using talvix::test::LoopbackServer;
using talvix::test::PumpUntil;

namespace {

/// Records what a named hook was given and answers a fixed value.
class HookProbe : public Interceptor {
public:
    HookProbe(const wxString& name, int answer) : answer(answer), m_name(name) { RegisterInerceptor(name, this); }
    ~HookProbe() override { UnRegisterInterceptor(m_name, this); }
    int intercept(DefaultInterceptorPoint* point) override {
        InterceptorContext* c = point->getContext();
        strs.push_back(c ? c->GetStrParam() : wxString());
        arrs.push_back(c ? c->GetArrParam() : wxArrayString());
        ptrs.push_back(c ? c->GetPtrParam() : nullptr);
        return answer;
    }
    int answer;
    std::vector<wxString> strs;
    std::vector<wxArrayString> arrs;
    std::vector<void*> ptrs;

private:
    wxString m_name;
};

class Receiver : public wxIECallBase {
public:
    bool JScriptCheck(const wxString name) override { return name == "Echo"; }
    wxString JScriptProcess(const wxString name, wxArrayString args) override {
        calls.push_back(name + ":" + wxJoin(args, '|', 0));
        return "echoed";
    }
    void OnMSHTMLDocumentComplete(wxIEPanel*, wxActiveXEvent& e) override { completed.push_back(e["URL"].GetString()); }
    std::vector<wxString> calls;
    std::vector<wxString> completed;
};

class Phone : public PhoneCallBase {
public:
    void OnMakeCall(wxString number) override { numbers.push_back(number); }
    std::vector<wxString> numbers;
};

wxEventTypeTag<wxActiveXEvent> wxGetActiveXEventTypeTag(const wxChar* name) {
    return wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(name));
}

AxWebBrowser* Ax(wxIEHtmlWin* ie) { return ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr; }

wxString CurrentUrl(wxIEHtmlWin* ie) {
    AxWebBrowser* ax = Ax(ie);
    return ax && ax->GetView() ? ax->GetView()->GetCurrentURL() : wxString();
}

wxString Eval(wxIEHtmlWin* ie, const wxString& code) {
    AxVariant r;
    if (!Ax(ie) || !Ax(ie)->RunScript(code, &r)) return "(failed)";
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
}

std::vector<wxIEFrame*> IEFrames() {
    std::vector<wxIEFrame*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxIEFrame*>(w); f && !wxPendingDelete.Member(f)) out.push_back(f);
    return out;
}

/// Waits until the page at `url` has loaded in `ie` (its bridge is ready then).
bool WaitLoaded(wxIEHtmlWin* ie, const wxString& url) {
    // The engine's address changes before the page's document replaces the old one.
    return PumpUntil([&] { return Eval(ie, "document.readyState + ' ' + location.href") == "complete " + url; }, kSlowWaitMs);
}

/// Runs the loop, deleting closed windows, until `window` is gone.
template <typename T>
bool Gone(const wxWeakRef<T>& window, int ms) {
    return PumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !window;
    }, ms);
}

void CloseIEFrames() {
    for (wxIEFrame* f : IEFrames()) f->Destroy();
    wxTheApp->ProcessIdle();
}

class BrowserPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char dir[] = "/tmp/talvix-browserpanel-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        setenv("TALVIX_HOME", dir, 1);
        setenv("TALVIX_DATA_DIR", TALVIX_TEST_DATA_DIR, 1);
        const wxString skin = wxString(dir) + "/skinconfig.xml";
        wxFFile f(skin, "w");
        f.Write("<skinconfig><window name='IE_Frame' caption='#3B7DEB' title='#FFFFFF'/>"
                "<window name='SmsSend_Frame' caption='#3B7DEB' title='#FFFFFF'/></skinconfig>");
        f.Close();
        ASSERT_TRUE(SkinWindowEngine::Get()->LoadConfig(skin));
    }

    void SetUp() override {
        MyWebManager::GetInstance()->Clear();
        MyWebManager::GetInstance()->SetLinks({{"test", wxString::FromUTF8(server.Url("/"))}});
        DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/pc");
        DaxJabberJob::GetInstance()->SetMyPassWord("secret pw");
        PresenceManager::GetInstance()->SetMyPresence(0);
        server.Add("/page.html", "<!doctype html><title>Page</title><p>page</p>");
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(640, 480));
        panel = new wxIEPanel(frame, &receiver, -1, wxPoint(0, 0), frame->GetClientSize(), 0x200004, "panel");
        frame->Show();
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        CloseIEFrames();
        wxTheApp->ProcessIdle();
        MyWebManager::GetInstance()->Clear();
    }

    bool Navigate(const std::string& url) {
        const wxString address = wxString::FromUTF8(url);
        panel->OnNavigate(address);
        return PumpUntil([&] { return !receiver.completed.empty() && receiver.completed.back() == address; }, kSlowWaitMs);
    }
    wxIEHtmlWin* IE() { return panel->GetIEWindow(); }

    LoopbackServer server;
    Receiver receiver;
    wxFrame* frame = nullptr;
    wxIEPanel* panel = nullptr;
};

/// A handler of the page-call event on the event centre.
class CallHandler : public wxEvtHandler {
public:
    CallHandler() {
        Bind(wxEventTypeTag<HtmlCallFuncEvent>(htmlEVT_HTMLCALL_FUNCTION), &CallHandler::OnCall, this);
        DaxJabberEventCenter::GetInstance()->Register(this, htmlEVT_HTMLCALL_FUNCTION, "test", "htmlcall");
    }
    ~CallHandler() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, htmlEVT_HTMLCALL_FUNCTION); }
    void OnCall(HtmlCallFuncEvent& e) {
        names.push_back(e.GetFuncname());
        params.push_back(e.GetParams());
        if (e.GetFuncname().CmpNoCase("FetchUsers") == 0 && e.GetIEWin()) {
            wxArrayString a;
            a.Add("u1,u2");
            a.Add("d1");
            a.Add("g1");
            a.Add("");
            a.Add(e.GetParams()[0]);
            e.GetIEWin()->CallJScript("SetUsers", a);
        }
        e.SetResult("result-of-" + e.GetFuncname());
    }
    std::vector<wxString> names;
    std::vector<wxArrayString> params;
};

TEST_F(BrowserPanelTest, PageCallsReachTheirHandlers) {
    server.Add("/calls.html",
               "<!doctype html><script>window.got='';"
               "function SetUsers(a,b,c,d,e){window.got=[a,b,c,d,e].join(';');}</script>");
    ASSERT_TRUE(Navigate(server.Url("/calls.html")));
    CallHandler handler;
    HookProbe openUrl("OpenUrl", 1), openIE("OpenIE", 1);

    EXPECT_EQ(Eval(IE(), "external.FetchUsers('cb')"), "result-of-FetchUsers");
    // The handler's call into the page runs once the page call has returned.
    ASSERT_TRUE(PumpUntil([&] { return Eval(IE(), "window.got") != ""; }, kSlowWaitMs));
    EXPECT_EQ(Eval(IE(), "window.got"), "u1,u2;d1;g1;;cb");
    EXPECT_EQ(Eval(IE(), "external.openim('x', 'y')"), "result-of-openim");
    ASSERT_EQ(handler.names.size(), 2u);
    EXPECT_EQ(handler.names[1], "openim");  // as the page spelled it
    EXPECT_EQ(wxJoin(handler.params[1], '|', 0), "x|y");

    const std::string own = server.Url("/app?u=talvix_user_name&k=talvix_user_key&p=talvix_user_password");
    EXPECT_EQ(Eval(IE(), "external.OpenUrl('" + wxString::FromUTF8(own) + "', 'Title')"), "");
    EXPECT_EQ(Eval(IE(), "external.OpenIE('" + wxString::FromUTF8(own) + "')"), "");
    ASSERT_EQ(openUrl.strs.size(), 1u);
    // The page is served over plain http: no password goes into its address.
    EXPECT_EQ(openUrl.strs[0], wxString::FromUTF8(server.Url("/app?u=alice&k=talvix_user_key&p=talvix_user_password")));
    ASSERT_EQ(openIE.strs.size(), 1u);
    EXPECT_EQ(openIE.strs[0], openUrl.strs[0]);

    // Foreign addresses keep the placeholders; non-web addresses are refused.
    EXPECT_EQ(Eval(IE(), "external.OpenIE('http://evil.test/?k=talvix_user_key')"), "");
    ASSERT_EQ(openIE.strs.size(), 2u);
    EXPECT_EQ(openIE.strs[1], "http://evil.test/?k=talvix_user_key");
    EXPECT_EQ(Eval(IE(), "external.OpenIE('file:///etc/passwd') + external.OpenUrl('javascript:alert(1)')"), "");
    EXPECT_EQ(openIE.strs.size(), 2u);
    EXPECT_EQ(openUrl.strs.size(), 1u);
    EXPECT_EQ(Eval(IE(), "external.OpenIE()"), "");
    EXPECT_EQ(openIE.strs.size(), 2u);

    // Other names, and OpenUrl without arguments, go to the receiver.
    EXPECT_EQ(Eval(IE(), "external.Echo('a', 'b')"), "echoed");
    EXPECT_EQ(Eval(IE(), "external.OpenUrl()"), "echoed");
    ASSERT_EQ(receiver.calls.size(), 2u);
    EXPECT_EQ(receiver.calls[0], "Echo:a|b");
    EXPECT_EQ(receiver.calls[1], "OpenUrl:");
}

TEST_F(BrowserPanelTest, OpenUrlOpensSkinnedFrameWithTitle) {
    ASSERT_TRUE(Navigate(server.Url("/page.html")));
    server.Add("/opened.html", "<!doctype html><title>Opened</title>");
    const wxString target = wxString::FromUTF8(server.Url("/opened.html"));
    EXPECT_EQ(Eval(IE(), "external.OpenUrl('" + target + "', 'My title')"), "");
    auto frames = IEFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(SkinWindowEngine::Get()->IsAttached(frames[0]));
    EXPECT_EQ(frames[0]->GetTitle(), "My title");
    EXPECT_EQ(frames[0]->GetUrl(), target);
    EXPECT_TRUE(PumpUntil([&] { return CurrentUrl(frames[0]->GetIE()) == target; }, kSlowWaitMs));
}

TEST_F(BrowserPanelTest, ForeignOriginPagesAreRefused) {
    LoopbackServer other;
    other.Add("/foreign.html", "<!doctype html><title>Foreign</title>");
    CallHandler handler;
    HookProbe openIE("OpenIE", 1);
    ASSERT_TRUE(Navigate(other.Url("/foreign.html")));
    EXPECT_EQ(Eval(IE(), "(function(){var r=[];['OpenIM','FetchUsers','OpenIE','Echo'].forEach(function(n){"
                         "try{external[n]('http://x/');r.push('called');}catch(e){r.push('refused');}});"
                         "return r.join(',');})()"),
              "refused,refused,refused,refused");
    EXPECT_TRUE(handler.names.empty());
    EXPECT_TRUE(openIE.strs.empty());
    EXPECT_TRUE(receiver.calls.empty());
}

TEST_F(BrowserPanelTest, RefusedConnectionShowsLocalErrorPage) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(talvix::test::UnusedLoopbackPort()) + "/x.html";
    MyWebManager::GetInstance()->SetLinks({{"test", wxString::FromUTF8(server.Url("/"))}, {"dead", wxString::FromUTF8(dead)}});
    panel->OnNavigate(wxString::FromUTF8(dead));
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(IE()).EndsWith("talvix_localerr.html"); }, kSlowWaitMs));
    EXPECT_EQ(CurrentUrl(IE()), wxIEPanel::LocalErrorPage());
    EXPECT_TRUE(PumpUntil([&] { return Eval(IE(), "document.title") == "Page not available"; }, kSlowWaitMs));
}

TEST_F(BrowserPanelTest, MissingErrorPageDoesNotLoop) {
    // A language whose folder has no error page.
    const wxString list = wxString(getenv("TALVIX_HOME")) + "/locale/Language.xml";
    wxFFile f(list, "w");
    f.Write("<?xml version=\"1.0\"?><Languages><Language id=\"1\" name=\"X\" path=\"locale/none\" select=\"1\"/>"
            "</Languages>");
    f.Close();
    LanguageHandler::Release();
    const wxString missing = wxIEPanel::LocalErrorPage();
    ASSERT_TRUE(missing.EndsWith("/locale/none/talvix_localerr.html"));
    int loads = 0;
    bool missingFailed = false;
    frame->Bind(wxGetActiveXEventTypeTag(wxT("BeforeNavigate2")), [&](wxActiveXEvent& e) {
        const wxString url = e["URL"].GetString();
        if (url == missing) ++loads;
        // The failed load of the error page itself is announced like any other.
        if (url.Contains("shdoclc.dll") && url.EndsWith("#" + missing)) missingFailed = true;
        e.Skip();
    });
    const std::string dead = "http://127.0.0.1:" + std::to_string(talvix::test::UnusedLoopbackPort()) + "/x.html";
    panel->OnNavigate(wxString::FromUTF8(dead));
    ASSERT_TRUE(PumpUntil([&] { return missingFailed; }, kSlowWaitMs));
    // A loop would ask for the error page again at once.
    PumpUntil([&] { return loads > 1; }, 1000);
    EXPECT_EQ(loads, 1);
    wxRemoveFile(list);
    LanguageHandler::Release();
}

TEST_F(BrowserPanelTest, OfflineSignInRefusesNavigation) {
    PresenceManager::GetInstance()->SetMyPresence(2);
    panel->OnNavigate(wxString::FromUTF8(server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(IE()) == wxIEPanel::LocalErrorPage(); }, kSlowWaitMs));
    EXPECT_EQ(server.Hits("/page.html"), 0);
    PresenceManager::GetInstance()->SetMyPresence(0);
    ASSERT_TRUE(Navigate(server.Url("/page.html")));
    EXPECT_EQ(server.Hits("/page.html"), 1);
}

TEST_F(BrowserPanelTest, BuiltInPageNamesGoToTheParent) {
    wxString link;
    frame->Bind(wxEVT_COMMAND_HTML_URL, [&](wxCommandEvent& e) { link = e.GetString(); });
    ASSERT_TRUE(Navigate(server.Url("/page.html")));
    Eval(IE(), "location.href='" + wxString::FromUTF8(server.Url("/tal_group.htm?x=1")) + "'; 'ok'");
    ASSERT_TRUE(PumpUntil([&] { return !link.empty(); }, kSlowWaitMs));
    EXPECT_EQ(link, wxString::FromUTF8(server.Url("/tal_group.htm?x=1")).Mid(3));
    EXPECT_EQ(server.Hits("/tal_group.htm"), 0);
}

TEST_F(BrowserPanelTest, LabelsComeOnlyFromClientNavigations) {
    HookProbe create("BrowserCtrlCreate", 0), release("BrowserCtrlRelease", 0);
    ASSERT_TRUE(Navigate(server.Url("/page.html?label_id=crm&x=1")));
    BrowserCtrlRef ref = GetBrowserCtrl("crm");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Get(), IE()->GetBrowser());
    ASSERT_EQ(create.strs.size(), 1u);
    EXPECT_EQ(create.strs[0], "crm");
    EXPECT_EQ(create.ptrs[0], IE()->GetBrowser());

    // A page's own navigation claims nothing.
    Eval(IE(), "location.href='page.html?label_id=evil'; 'ok'");
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(IE()).EndsWith("label_id=evil"); }, kSlowWaitMs));
    EXPECT_FALSE(GetBrowserCtrl("evil"));
    EXPECT_EQ(create.strs.size(), 1u);

    // A relabel drops the old label.
    ASSERT_TRUE(Navigate(server.Url("/page.html?label_id=erp")));
    EXPECT_FALSE(GetBrowserCtrl("crm"));
    EXPECT_TRUE(GetBrowserCtrl("erp"));
    ASSERT_EQ(release.strs.size(), 1u);
    EXPECT_EQ(release.strs[0], "crm");

    // A later panel takes the label; the first one's end leaves it alone.
    auto* second = new wxIEPanel(frame, nullptr, -1, wxPoint(0, 0), wxSize(10, 10), 0, "panel");
    second->OnNavigate(wxString::FromUTF8(server.Url("/page.html?label_id=erp")));
    EXPECT_EQ(GetBrowserCtrl("erp").GetWindow(), second->GetIEWindow());
    panel->Destroy();
    panel = nullptr;
    EXPECT_EQ(GetBrowserCtrl("erp").GetWindow(), second->GetIEWindow());
    BrowserCtrlRef held = GetBrowserCtrl("erp");
    second->Destroy();
    EXPECT_FALSE(held);  // a holder never reaches a dead control
    EXPECT_FALSE(GetBrowserCtrl("erp"));

    // A plug-in taking the browser keeps it hidden and unloaded.
    create.answer = 1;
    auto* third = new wxIEPanel(frame, nullptr, -1, wxPoint(0, 0), wxSize(10, 10), 0, "panel");
    third->OnNavigate(wxString::FromUTF8(server.Url("/page.html?label_id=taken")));
    EXPECT_FALSE(third->GetIEWindow()->IsShown());
}

TEST_F(BrowserPanelTest, NewWindowOpensInSkinnedFrameAtItsAddress) {
    server.Add("/popup.html", "<!doctype html><title>Popup</title>");
    ASSERT_TRUE(Navigate(server.Url("/page.html")));
    const wxString target = wxString::FromUTF8(server.Url("/popup.html"));
    Eval(IE(), "window.open('popup.html'); 'ok'");
    ASSERT_TRUE(PumpUntil([&] { return IEFrames().size() == 1; }, kSlowWaitMs));
    wxIEFrame* popup = IEFrames()[0];
    EXPECT_TRUE(SkinWindowEngine::Get()->IsAttached(popup));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->GetIE()->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(popup->GetIE()) == target; }, kSlowWaitMs));
    // The page's title becomes the frame's.
    EXPECT_TRUE(PumpUntil([&] { return popup->GetTitle() == "Popup"; }, kSlowWaitMs));
    CloseIEFrames();

    // Mode 1 leaves the window to the browser (a blank one: nothing opens).
    panel->SetNewWindowFlag(1);
    Eval(IE(), "window.open(); 'ok'");
    talvix::test::PumpPending();
    EXPECT_TRUE(IEFrames().empty());
}

class IEFrameTest : public BrowserPanelTest {};

TEST_F(IEFrameTest, LoadsWhenShownAndClosesOnPageRequest) {
    server.Add("/second.html", "<!doctype html><title>Second</title>");
    const wxString first = wxString::FromUTF8(server.Url("/page.html"));
    const wxString second = wxString::FromUTF8(server.Url("/second.html"));
    auto* f = new wxIEFrame(first, nullptr, -1, "t");
    wxWeakRef<wxIEFrame> weak(f);
    f->LoadUrl(second);
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(server.Hits("/page.html") + server.Hits("/second.html"), 0);  // hidden: nothing loaded
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), second));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(server.Hits("/page.html"), 0);
    EXPECT_EQ(server.Hits("/second.html"), 1);  // one show, one load

    struct Case {
        const char* script;
        bool closes;
    };
    const Case cases[] = {
        {"external.SendMessage('other')", false},
        {"external.SendMessage()", false},
        {"external.sendmessage('ht_close')", true},
        {"external.HT_CLOSE()", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        if (!weak) {
            f = new wxIEFrame(second, nullptr, -1, "t");
            weak = f;
            f->Show();
            ASSERT_TRUE(WaitLoaded(f->GetIE(), second));
        }
        // A closing frame may take the script's answer with it.
        const wxString answer = Eval(f->GetIE(), wxString(c.script) + "; 'ok'");
        if (!c.closes) {
            EXPECT_EQ(answer, "ok");
        }
        EXPECT_EQ(Gone(weak, c.closes ? kSlowWaitMs : 300), c.closes);
    }
}

TEST_F(IEFrameTest, AnUntrustedPageCannotCloseItsFrame) {
    // An untrusted page sends the frame to an address its server answers
    // with a redirect to a local file: the engine refuses it (or ends the
    // page's process); the frame shows the error page and stays.
    LoopbackServer other;
    other.Add("/foreign.html", "<!doctype html><title>Foreign</title>");
    other.AddRedirect("/to-file", "file:///etc/passwd");
    const wxString foreign = wxString::FromUTF8(other.Url("/foreign.html"));
    auto* f = new wxIEFrame(foreign, nullptr, -1, "t");
    wxWeakRef<wxIEFrame> weak(f);
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), foreign));
    Eval(f->GetIE(), "location.href='/to-file'; 'ok'");
    ASSERT_TRUE(PumpUntil([&] { return other.Hits("/to-file") == 1; }, kSlowWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return !weak || CurrentUrl(f->GetIE()) == wxIEPanel::LocalErrorPage(); }, kSlowWaitMs))
        << CurrentUrl(f->GetIE());
    ASSERT_TRUE(weak);
    EXPECT_FALSE(Gone(weak, 1500));
    EXPECT_TRUE(f->IsShown());

    // Nor by asking: its window.close() is refused.
    ASSERT_TRUE(Navigate(server.Url("/page.html")));  // the fixture's panel still works meanwhile
    f->LoadUrl(foreign);
    ASSERT_TRUE(WaitLoaded(f->GetIE(), foreign));
    Eval(f->GetIE(), "window.close(); 'ok'");
    EXPECT_FALSE(Gone(weak, 1500));
    // A trusted page may: the frame closes through its own close.
    const wxString own = wxString::FromUTF8(server.Url("/page.html"));
    f->LoadUrl(own);
    ASSERT_TRUE(WaitLoaded(f->GetIE(), own));
    Eval(f->GetIE(), "window.close(); 'ok'");
    EXPECT_TRUE(Gone(weak, kSlowWaitMs));
}

TEST_F(IEFrameTest, AFrameThatHidesOnCloseIsHiddenWhenItsPageCloses) {
    auto* f = new wxIEFrame(wxString::FromUTF8(server.Url("/page.html")), nullptr, -1, "t");
    wxWeakRef<wxIEFrame> weak(f);
    f->HideWhenCose(true);
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), wxString::FromUTF8(server.Url("/page.html"))));
    Eval(f->GetIE(), "window.close(); 'ok'");
    ASSERT_TRUE(PumpUntil([&] { return !weak || !f->IsShown(); }, kSlowWaitMs));
    EXPECT_FALSE(Gone(weak, 500)) << "hidden, not destroyed";
    if (weak) f->Destroy();
}

TEST_F(IEFrameTest, HiddenOnCloseKeepsItsPage) {
    auto* f = new wxIEFrame(nullptr, -1, "t");
    f->HideWhenCose(true);
    f->Show();
    f->LoadUrl(wxString::FromUTF8(server.Url("/page.html")));
    ASSERT_TRUE(PumpUntil([&] { return server.Hits("/page.html") == 1 && CurrentUrl(f->GetIE()).EndsWith("page.html"); },
                          kSlowWaitMs));
    EXPECT_TRUE(f->Close());
    EXPECT_FALSE(f->IsShown());
    f->Show();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(server.Hits("/page.html"), 1);
    f->Destroy();
}

TEST_F(IEFrameTest, HiddenOnCloseLoadsOnTheFirstShowAndAfterANewAddress) {
    server.Add("/second.html", "<!doctype html><title>Second</title>");
    const wxString first = wxString::FromUTF8(server.Url("/page.html"));
    const wxString second = wxString::FromUTF8(server.Url("/second.html"));
    auto* f = new wxIEFrame(first, nullptr, -1, "t");
    f->HideWhenCose(true);
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), first)) << "the first show loads the stored address";
    EXPECT_TRUE(f->Close());
    f->Show();
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(server.Hits("/page.html"), 1) << "shown again: the page is kept";

    f->Hide();
    f->LoadUrl(second);
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), second)) << "an address given while hidden loads when shown";
    EXPECT_EQ(server.Hits("/second.html"), 1);
    f->Destroy();
}

TEST_F(IEFrameTest, MakeCallHandsOnlyDialNumbers) {
    Phone phone;
    auto* f = new wxIEFrame(wxString::FromUTF8(server.Url("/page.html")), nullptr, -1, "t");
    f->Show();
    ASSERT_TRUE(WaitLoaded(f->GetIE(), wxString::FromUTF8(server.Url("/page.html"))));
    EXPECT_EQ(Eval(f->GetIE(), "external.MakeCall('800')"), "");  // no handler: ignored
    wxIEFrame::RegisterPhoneHandler(&phone);
    EXPECT_EQ(Eval(f->GetIE(), "external.MakeCall('+86 10-1234', 'second')"), "");
    EXPECT_EQ(Eval(f->GetIE(), "external.MakeCall('123;rm -rf')"), "");
    EXPECT_EQ(Eval(f->GetIE(), "external.MakeCall()"), "");
    wxIEFrame::RegisterPhoneHandler(nullptr);
    ASSERT_EQ(phone.numbers.size(), 1u);
    EXPECT_EQ(phone.numbers[0], "+86101234");
    f->Destroy();
}

TEST_F(IEFrameTest, HtmlDialogEndsWithCodeAndFrameClosesOnExternalEvent) {
    server.Add("/modal.html", "<!doctype html><script>setTimeout(function(){external.SendMessage('HT_CLOSE');},50);"
                              "</script>");
    HtmlDialog dialog(nullptr, wxString::FromUTF8(server.Url("/modal.html")));
    wxTimer guard;  // never hang the run when the page cannot close it
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(1); });
    guard.StartOnce(kSlowWaitMs);
    EXPECT_EQ(dialog.ShowModal(), HtmlDialog::kClosedByPage);
    guard.Stop();

    auto* html = new HtmlFrame(nullptr, wxString());
    wxWeakRef<HtmlFrame> weak(html);
    EXPECT_TRUE(SkinWindowEngine::Get()->IsAttached(html));
    EXPECT_FALSE(html->GetPanel()->GetIEWindow()->IsShown());  // empty address: nothing loaded
    html->Show();
    wxHtmlExternalEvent lower(wxEVT_HTML_EXTERNAL);
    lower.SetHtmlEvtTyoe("ht_close");
    html->ProcessWindowEvent(lower);
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(weak);
    wxHtmlExternalEvent upper(wxEVT_HTML_EXTERNAL);
    upper.SetHtmlEvtTyoe("HT_CLOSE");
    html->ProcessWindowEvent(upper);
    EXPECT_TRUE(Gone(weak, kSlowWaitMs));
}

}  // namespace
