// The browser window against real pages served from loopback: the page
// bridge, its refusals, nested calls, new windows, vetoed and failed loads,
// calls into the page, documents from strings and the close watch.
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "AxWebBrowser.h"
#include "LoopbackServer.h"
#include "event_pump.h"
#include "wxIEHtmlWin.h"

using talvix::test::kSlowWaitMs;
using talvix::test::LoopbackServer;
using talvix::test::PumpUntil;

namespace {

// Plays the application's side of the bridge. Page calls that pass JScriptCheck are logged in
// calls before they are answered, so a test can compare what arrived with what the page got back.
class TestBrowser : public wxIEHtmlWin {
public:
    using wxIEHtmlWin::wxIEHtmlWin;
    // Returning false makes the call throw in the page, and JScriptProcess is then not reached.
    bool JScriptCheck(const wxString& name) override { return name != "Nope"; }
    wxString JScriptProcess(const wxString& name, wxArrayString& args) override {
        calls.emplace_back(name, args);
        // The call is already logged at this point, so a test's own handler changes the answer but
        // not the record.
        if (onCall) return onCall(name, args);
        // The escape character 0 turns escaping off in wxJoin, so a bar inside an argument would
        // look like a separator. Arguments x and 5 give "Echo:x|5", and no arguments give "Echo:".
        return name == "Empty" ? wxString() : name + ":" + wxJoin(args, '|', 0);
    }
    std::vector<std::pair<wxString, wxArrayString>> calls;
    std::function<wxString(const wxString&, wxArrayString&)> onCall;
};

// Event types are looked up by name at run time, so the number is wrapped in a wxEventTypeTag to
// let Bind check the handler's argument type.
template <typename F>
void OnAx(wxEvtHandler* h, const wxChar* name, F f) {
    h->Bind(wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(name)), f);
}

// A frame with one browser and a log of its events. The handlers sit on the frame, which events
// reach by travelling up from the browser. They capture this, so a View must stay at its address;
// a copy would not receive anything.
struct View {
    wxFrame* frame = nullptr;
    TestBrowser* ie = nullptr;
    std::vector<wxString> completed, before;
    int quits = 0, downloads = 0;
    std::function<bool(const wxString&)> veto;  // BeforeNavigate2 cancels when true
    std::function<void(wxActiveXEvent&)> onNewWindow;

    explicit View(const wxPoint& pos = wxPoint(0, 0)) {
        frame = new wxFrame(nullptr, wxID_ANY, "browser", pos, wxSize(640, 480));
        ie = new TestBrowser(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        OnAx(frame, wxT("DocumentComplete"), [this](wxActiveXEvent& e) { completed.push_back(e["URL"].GetString()); });
        OnAx(frame, wxT("BeforeNavigate2"), [this](wxActiveXEvent& e) {
            const wxString url = e["URL"].GetString();
            // The address is logged before the veto is asked, so refused navigations appear in
            // before as well.
            before.push_back(url);
            // Event parameters work in both directions: the browser reads Cancel back once the
            // handlers have run.
            if (veto && veto(url)) e["Cancel"] = true;
        });
        OnAx(frame, wxT("OnQuit"), [this](wxActiveXEvent&) { ++quits; });
        OnAx(frame, wxT("DownloadComplete"), [this](wxActiveXEvent&) { ++downloads; });
        OnAx(frame, wxT("NewWindow2"), [this](wxActiveXEvent& e) {
            if (onNewWindow) onNewWindow(e);
        });
        frame->Show();
    }
    ~View() {
        // The pointer is null when the browser's own close has already taken the frame away, and a
        // second Destroy would then hit a dead window.
        if (frame) frame->Destroy();
        // Delete closed frames now: their handlers point at this object.
        wxTheApp->ProcessIdle();
    }
    AxWebBrowser* Ax() const { return dynamic_cast<AxWebBrowser*>(ie->GetBrowser()); }
    bool Load(const std::string& url) {
        // Counting the completions first means an older one for the same address cannot satisfy
        // the wait; one test loads the same page twice and depends on this.
        const size_t n = completed.size();
        ie->LoadUrl(wxString::FromUTF8(url));
        return PumpUntil([&] { return completed.size() > n && completed.back() == wxString::FromUTF8(url); },
                         kSlowWaitMs);
    }
    AxVariant Eval(const wxString& code) {
        AxVariant r;
        // A script that fails is recorded without ending the test, and the caller carries on with
        // whatever the variant holds.
        EXPECT_TRUE(Ax()->RunScript(code, &r)) << code;
        return r;
    }
    wxString EvalText(const wxString& code) {
        AxVariant r = Eval(code);
        // Any other type turns into a fixed text, so a comparison fails with a readable message.
        // Scripts that may yield something else wrap it in String().
        return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
    }
};

class BrowserTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so pages and hit counts do not carry
    // over. As a member the server also outlives the views, which are locals of the test bodies.
    LoopbackServer server;
};

TEST_F(BrowserTest, BridgeTableNamesArgumentsAnswersAndUnknownNames) {
    server.Add("/bridge.html", "<!doctype html><title>bridge</title><p>bridge</p>");
    View v;
    ASSERT_TRUE(v.Load(server.Url("/bridge.html")));
    struct Case {
        const char* script;
        const char* page;     // what the page gets back
        const char* name;     // the call that reached the window ("" none)
        std::vector<const char*> args;
    };
    // Arguments reach the window as text: 5 becomes "5" and null becomes "", which leaves two bars
    // side by side in the fourth answer. The typeof check tells a real empty string from
    // undefined.
    const Case cases[] = {
        {"external.Echo('x', 5)", "Echo:x|5", "Echo", {"x", "5"}},
        {"external.Echo()", "Echo:", "Echo", {}},
        {"(function(){var r=external.Empty();return typeof r+':'+r.length;})()", "string:0", "Empty", {}},
        {"external.Echo(1.5, -7, null, 'a\"b')", "Echo:1.5|-7||a\"b", "Echo", {"1.5", "-7", "", "a\"b"}},
        {"external.Echo('\u65e5\u672c \u00e9')", "Echo:\u65e5\u672c \u00e9", "Echo", {"\u65e5\u672c \u00e9"}},
        {"(function(){try{external.Nope(1);return 'answered';}catch(e){return 'threw';}})()", "threw", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The log is emptied for each row, so the count of one below belongs to this script alone.
        v.ie->calls.clear();
        EXPECT_EQ(v.EvalText(wxString::FromUTF8(c.script)), wxString::FromUTF8(c.page));
        if (*c.name) {
            ASSERT_EQ(v.ie->calls.size(), 1u);
            EXPECT_EQ(v.ie->calls[0].first, c.name);
            ASSERT_EQ(v.ie->calls[0].second.size(), c.args.size());
            for (size_t k = 0; k < c.args.size(); ++k)
                EXPECT_EQ(v.ie->calls[0].second[k], wxString::FromUTF8(c.args[k]));
        } else {
            EXPECT_TRUE(v.ie->calls.empty());
        }
    }
}

TEST_F(BrowserTest, CrossOriginFrameAndForgedPromptsAreRefused) {
    LoopbackServer other;  // another port: another origin
    // The frame tries the bridge in three ways: through the top window, through its own window and
    // with a made-up prompt message. It posts the outcomes to its parent, because a page cannot
    // read the variables of a page from another origin.
    other.Add("/frame.html",
              "<!doctype html><script>"
              "var r=[];"
              "try{window.top.external.Echo('evil-top');r.push('top-called');}catch(e){r.push('top-refused');}"
              "try{window.external.Echo('evil-own');r.push('own-called');}catch(e){r.push('own-refused');}"
              "try{var a=prompt('\\u0001talvix-bridge:0123:call:top','[\"Echo\",\"evil-prompt\"]');"
              "r.push('prompt-'+a);}catch(e){r.push('prompt-threw');}"
              "parent.postMessage(r.join(','),'*');</script>");
    server.Add("/top.html",
               "<!doctype html><script>window.got='';window.addEventListener('message',function(e){window.got=e.data;});"
               "</script><iframe src='" + other.Url("/frame.html") + "'></iframe>");
    View v;
    ASSERT_TRUE(v.Load(server.Url("/top.html")));
    // The variable got starts as an empty string, so any text in it means the frame has reported.
    ASSERT_TRUE(PumpUntil([&] { return !v.EvalText("window.got").empty(); }, kSlowWaitMs));
    EXPECT_EQ(v.EvalText("window.got"), "top-refused,own-refused,prompt-null");
    // The top page forging a message without the secret gets nothing either.
    EXPECT_EQ(v.EvalText("String(prompt('\\u0001talvix-bridge:bad:call:top', '[\"Echo\",\"forged\"]'))"), "null");
    // This has to come before the Echo call below, which is a permitted one and does reach the
    // window.
    EXPECT_TRUE(v.ie->calls.empty());
    // A page replacing prompt afterwards does not see the bridge's traffic.
    EXPECT_EQ(v.EvalText("window.seen='';window.prompt=function(m){window.seen+=m;return '1x';};"
                         "external.Echo('y') + '/' + window.seen"),
              "Echo:y/");
}

TEST_F(BrowserTest, NestedPageCallDoesNotHangAndRunsAfterwards) {
    server.Add("/nested.html", "<!doctype html><script>window.flag='';function setFlag(v){window.flag=v;}</script>");
    View v;
    ASSERT_TRUE(v.Load(server.Url("/nested.html")));
    // Starting at -1 separates a handler that never ran from a CallJScript that returned 0.
    int nested = -1;
    // The handler runs while the page's script is still waiting for its answer. Running setFlag
    // now would need that same busy page, and each side would wait for the other.
    v.ie->onCall = [&](const wxString& name, wxArrayString&) {
        wxArrayString a;
        a.Add("from-client");
        nested = v.ie->CallJScript("setFlag", a);
        return wxString("done");
    };
    EXPECT_EQ(v.EvalText("external.Outer()"), "done");
    EXPECT_EQ(nested, 0);  // queued, not run inside the page's call
    // The queued call needs the event loop, so the flag is polled while events are pumped instead
    // of being read once.
    EXPECT_TRUE(PumpUntil([&] { return v.EvalText("window.flag") == "from-client"; }, kSlowWaitMs));
}

TEST_F(BrowserTest, VetoInBeforeNavigate2StopsTheNavigation) {
    server.Add("/start.html", "<!doctype html><a id=l href='/blocked.html'>go</a>");
    server.Add("/blocked.html", "<!doctype html>blocked");
    server.Add("/allowed.html", "<!doctype html>allowed");
    View v;
    v.veto = [](const wxString& url) { return url.Contains("blocked"); };
    ASSERT_TRUE(v.Load(server.Url("/start.html")));
    // This is the first request for the blocked page; the link click on the next line is the
    // second, so the handler must have been asked twice.
    v.ie->LoadUrl(server.Url("/blocked.html"));
    v.Eval("document.getElementById('l').click()");
    // Completing another load afterwards gives a request that slipped past the veto time to show
    // up in the server's hit count.
    ASSERT_TRUE(v.Load(server.Url("/allowed.html")));
    EXPECT_EQ(server.Hits("/blocked.html"), 0);
    int blockedAsked = 0;
    for (const auto& u : v.before) blockedAsked += u.Contains("blocked") ? 1 : 0;
    EXPECT_EQ(blockedAsked, 2);
    for (const auto& u : v.completed) EXPECT_FALSE(u.Contains("blocked")) << u;
}

TEST_F(BrowserTest, FailedLoadAnnouncesTheErrorPageSoHandlersCanReplaceIt) {
    server.Add("/localerr.html", "<!doctype html><title>local error</title>offline");
    View v;
    // Nothing listens on this port, so the connection fails and the browser turns to its error
    // page.
    const std::string bad = "http://127.0.0.1:" + std::to_string(talvix::test::UnusedLoopbackPort()) + "/x.html";
    // The failed load is announced as a navigation whose address contains shdoclc.dll. The LoadUrl
    // made here raises BeforeNavigate2 as well and so comes back to this handler, where the first
    // test lets it through.
    v.veto = [&](const wxString& url) {
        if (!url.Contains("shdoclc.dll")) return false;
        v.ie->LoadUrl(server.Url("/localerr.html"));  // what the browser panel does
        return true;
    };
    const int downloadsBefore = v.downloads;
    v.ie->LoadUrl(bad);
    const bool replaced =
        PumpUntil([&] { return !v.completed.empty() && v.completed.back().Contains("localerr"); }, kSlowWaitMs);
    ASSERT_TRUE(replaced);
    bool announced = false;
    // The announced address must also contain the one that failed, so that a handler can tell
    // which page was wanted.
    for (const auto& u : v.before) announced |= u.Contains("shdoclc.dll") && u.Contains(wxString::FromUTF8(bad));
    EXPECT_TRUE(announced);
    EXPECT_GT(v.downloads, downloadsBefore);
    EXPECT_TRUE(PumpUntil([&] { return v.ie->GetTitle() == "local error"; }, kSlowWaitMs));
}

TEST_F(BrowserTest, CallJScriptPassesQuotesAndNonAsciiIntact) {
    server.Add("/f.html",
               "<!doctype html><script>window.got=null;function f(a,b){window.got=[a,b];}"
               "function boom(){throw new Error('x');}var app={ui:{show:function(x){window.shown=x;}}};</script>");
    View v;
    ASSERT_TRUE(v.Load(server.Url("/f.html")));
    wxArrayString args;
    // Both kinds of quote, a backslash, a closing script tag and U+2028 are all characters that
    // could end or break a script the text is pasted into.
    args.Add(wxString::FromUTF8("it's \"q\" \\ </script> \u2028"));
    // The last character lies above U+FFFF and takes two UTF-16 units in the page, so splitting it
    // on the way would change the string.
    args.Add(wxString::FromUTF8("\u65e5\u672c\u8a9e \u00e9 \U0001F600"));
    // The result is 1 when the function ran. A missing function, one that throws and a name that
    // is no identifier path all give 0, as the calls further down show.
    EXPECT_EQ(v.ie->CallJScript("f", args), 1);
    const AxVariant got = v.Eval("window.got");
    ASSERT_EQ(got.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(got.parray->size(), 2u);
    EXPECT_EQ((*got.parray)[0].bstrVal.text, args[0]);
    EXPECT_EQ((*got.parray)[1].bstrVal.text, args[1]);
    wxArrayString one;
    one.Add("x");
    EXPECT_EQ(v.ie->CallJScript("app.ui.show", one), 1);
    EXPECT_EQ(v.EvalText("window.shown"), "x");
    EXPECT_EQ(v.ie->CallJScript("missing", one), 0);
    EXPECT_EQ(v.ie->CallJScript("boom", one), 0);
    // Pasted into a script unchecked, this name would run as three separate statements. It has to
    // be refused as a name before anything is run.
    EXPECT_EQ(v.ie->CallJScript("f(1);window.got='injected';f", one), 0);
    // The variable still holds the array from the first call, so String() is needed to get text to
    // compare.
    EXPECT_NE(v.EvalText("String(window.got)"), "injected");
}

TEST_F(BrowserTest, ClickedWindowOpenBecomesNewWindow2InTopFrameAndIframe) {
    server.Add("/popup.html", "<!doctype html><title>popup</title>popup");
    server.Add("/inner.html",
               "<!doctype html><body style='margin:0'><button id=b style='width:300px;height:100px' "
               "onmousemove='window.over=1' "
               "onclick=\"window.open('/popup.html?from=iframe','_blank')\">open</button>");
    server.Add("/opener.html",
               "<!doctype html><body style='margin:0'><button id=b style='position:absolute;left:0;top:0;"
               "width:300px;height:100px' onmousemove='window.over=1' "
               "onclick=\"window.open('/popup.html?from=top','_blank')\">open</button>"
               "<iframe style='position:absolute;left:0;top:150px;width:320px;height:120px;border:0' "
               "src='/inner.html'></iframe>");
    View v;
    // The second window starts at x 700, to the right of the first one's 640 pixels, so it does
    // not cover the buttons to be clicked.
    View target(wxPoint(700, 0));
    std::vector<wxString> opened;
    v.onNewWindow = [&](wxActiveXEvent& e) {
        opened.push_back("x");
        // Handing over the second browser's application object makes the popup load there, which
        // is why the waits below watch target and not v.
        e["ppDisp"] = static_cast<void*>(target.ie->GetApplication());
        e["Cancel"] = false;
    };
    ASSERT_TRUE(v.Load(server.Url("/opener.html")));
    // The document is complete once its iframe has loaded too, so the inner button exists before
    // the pointer goes looking for it.
    ASSERT_TRUE(PumpUntil([&] { return v.EvalText("document.readyState") == "complete"; }, kSlowWaitMs));
    wxUIActionSimulator sim;
    // One real click on the button, once the page has seen the pointer over
    // it (the display may not have mapped the window yet): moving again is
    // harmless, clicking again would open a second window.
    auto click = [&](int x, int y, const wxString& page) {
        // The page argument is a script expression for a window, such as window.frames[0], so one
        // helper reads the flag in either document. Until the button's mousemove sets it, the text
        // is "undefined".
        const auto over = [&] { return v.EvalText("String(" + page + ".over)") == "1"; };
        for (int k = 0; k < 100 && !over(); ++k) {
            // Shifting x by up to four pixels makes each try a real movement; a move to the same
            // spot may raise no mouse event.
            sim.MouseMove(v.ie->ClientToScreen(wxPoint(x + k % 5, y)));
            PumpUntil(over, 300);
        }
        ASSERT_TRUE(over()) << page;
        sim.MouseClick();
    };
    click(50, 50, "window");
    ASSERT_TRUE(PumpUntil([&] { return !target.completed.empty() && target.completed.back().Contains("from=top"); },
                          kSlowWaitMs));
    // The iframe begins at y 150, so y 200 is 50 pixels into it and lands on its 100-pixel-high
    // button.
    click(50, 200, "window.frames[0]");
    ASSERT_TRUE(PumpUntil(
        [&] { return !target.completed.empty() && target.completed.back().Contains("from=iframe"); }, kSlowWaitMs));
    // A window opened from a fresh frame the bridge never saw: still no abort.
    v.Eval("(function(){var f=document.createElement('iframe');document.body.appendChild(f);"
           "f.contentWindow.open('/popup.html?from=blank','_blank');return 1;})()");
    ASSERT_TRUE(PumpUntil(
        [&] { return !target.completed.empty() && target.completed.back().Contains("from=blank"); }, kSlowWaitMs));
    // One opening each for the top frame, the iframe and the blank frame; a click delivered twice
    // would make it more.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_TRUE(PumpUntil([&] { return target.ie->GetTitle() == "popup"; }, kSlowWaitMs));
    // Script and inline documents never get a window of their own; the web
    // page asked for after them shows they have been dealt with.
    v.Eval("window.open('javascript:external.Echo(1)'); window.open('data:text/html,x');"
           "window.open('/popup.html?from=after','_blank'); 1");
    ASSERT_TRUE(PumpUntil(
        [&] { return !target.completed.empty() && target.completed.back().Contains("from=after"); }, kSlowWaitMs));
    // Just the web page adds to the count of three; the javascript and data addresses before it
    // must not have raised the event.
    EXPECT_EQ(opened.size(), 4u);
}

// A closed frame waits for idle time to be deleted.
bool Closed(const wxWeakRef<wxFrame>& f) { return !f || wxPendingDelete.Member(f.get()); }

TEST_F(BrowserTest, WindowCloseRaisesOnQuitAndTheCloseWatchClosesTheFrame) {
    server.Add("/close.html", "<!doctype html><button onclick='window.close()'>x</button>");
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");  // the application's top window stays
    wxTheApp->SetTopWindow(main);
    View v;
    auto* panel = new wxPanel(v.frame);  // browser in a panel in a frame that is not the top window
    // The watch now has to find the frame through the panel, and the events have one more parent
    // to pass on their way to the View's handlers.
    v.ie->Reparent(panel);
    ASSERT_TRUE(v.Load(server.Url("/close.html")));
    // The weak reference turns null when the frame is deleted, so it can be polled where v.frame
    // would dangle.
    wxWeakRef<wxFrame> frame(v.frame);
    v.Eval("window.close(); 1");
    ASSERT_TRUE(PumpUntil([&] { return v.quits == 1; }, kSlowWaitMs));
    EXPECT_TRUE(PumpUntil([&] { return Closed(frame); }, kSlowWaitMs));
    // The close must end with the browser's own frame and leave the other top-level window alone.
    EXPECT_FALSE(main->IsBeingDeleted());
    v.frame = nullptr;  // gone with the close watch
    // The application must let go of its top window before that window is destroyed.
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
}

TEST_F(BrowserTest, DeadWebProcessShowsAnErrorPageAndKeepsTheFrame) {
    View v;
    server.Add("/p.html", "<!doctype html>p");
    ASSERT_TRUE(v.Load(server.Url("/p.html")));
    wxWeakRef<wxFrame> frame(v.frame);
    // What a page can bring about (a crash, a load the engine ends its
    // process for) must not take the window with it.
    v.Ax()->TerminateWebProcess();
    ASSERT_TRUE(PumpUntil([&] { return v.ie->GetTitle() == "The page cannot be displayed"; }, kSlowWaitMs));
    // Here the wait is meant to time out: the frame must stay open for the full 500 milliseconds,
    // unlike after window.close(), which raises OnQuit and closes it.
    EXPECT_FALSE(PumpUntil([&] { return Closed(frame); }, 500));
    EXPECT_EQ(v.quits, 0);
    EXPECT_TRUE(v.Ax()->HasDocument());
    // The view works on: the next page loads.
    ASSERT_TRUE(v.Load(server.Url("/p.html")));
}

TEST_F(BrowserTest, DocumentsFromStringsAreUtf8AndTheDocumentCanBeRead) {
    View v;
    ASSERT_TRUE(v.ie->LoadStringW(wxString::FromUTF8("<title>t\u00e9</title><body><p id=p>\u65e5\u672c <b>bold</b></p>"
                                                     "<script>var s=1;</script></body>")));
    ASSERT_TRUE(PumpUntil([&] { return v.ie->GetTitle() == wxString::FromUTF8("t\u00e9"); }, kSlowWaitMs));
    // With false the text comes without its tags, so the bold word simply follows the blank. With
    // true the markup is kept.
    EXPECT_TRUE(v.ie->GetText(false).Contains(wxString::FromUTF8("\u65e5\u672c bold")));
    EXPECT_TRUE(v.ie->GetText(true).Contains("<b>bold</b>"));
    wxArrayString scripts;
    // The texts are the contents of the script elements, without the surrounding tags.
    ASSERT_TRUE(v.ie->GetScriptTexts(scripts));
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], "var s=1;");
    // GetStringSelection reads the page's own selection, so the script first has to select the
    // contents of the b element.
    v.Eval("(function(){var r=document.createRange();r.selectNodeContents(document.querySelector('b'));"
           "var s=getSelection();s.removeAllRanges();s.addRange(r);return 1;})()");
    EXPECT_EQ(v.ie->GetStringSelection(false), "bold");
    v.ie->SetEditMode(true);
    EXPECT_TRUE(v.ie->GetEditMode());
    // The page may follow the switch a little later than GetEditMode, so it is polled. Either way
    // of making a document editable is accepted.
    EXPECT_TRUE(PumpUntil([&] {
        AxVariant r = v.Eval("document.body.isContentEditable || document.designMode === 'on'");
        return r.vt == VT_BOOL && r.boolVal;
    }, kSlowWaitMs));
    v.ie->RunScriptByFrame("window.ran = 'yes'", "JavaScript");
    // Another language is ignored and not run as JavaScript, so the value from the line before
    // must survive.
    v.ie->RunScriptByFrame("window.ran = 'vb'", "vbscript");
    EXPECT_EQ(v.EvalText("window.ran"), "yes");

    // An empty string is a valid document: it replaces the current page with an empty one.
    ASSERT_TRUE(v.ie->LoadStringW(wxString()));
    EXPECT_TRUE(PumpUntil([&] { return v.EvalText("document.documentElement.outerHTML") ==
                                       "<html><head></head><body></body></html>"; }, kSlowWaitMs));
}

TEST_F(BrowserTest, BrowserEventsCarryTheirParametersAndPropertiesReadByName) {
    server.Add("/ev.html", "<!doctype html><title>Events page</title><body style='margin:0'>"
                           "<a href='/target.html' style='display:block;width:300px;height:100px'>link</a>");
    View v;
    std::vector<wxString> titles, status, navigated;
    std::vector<long> progress;
    OnAx(v.frame, wxT("TitleChange"), [&](wxActiveXEvent& e) { titles.push_back(e["Text"].GetString()); });
    OnAx(v.frame, wxT("ProgressChange"), [&](wxActiveXEvent& e) { progress.push_back(e["Progress"].GetLong()); });
    OnAx(v.frame, wxT("NavigateComplete2"), [&](wxActiveXEvent& e) { navigated.push_back(e["URL"].GetString()); });
    // This handler is bound by event number instead of by name, which covers the other form of the
    // lookup. Its Text carries the link's address while the pointer is over the link.
    v.frame->Bind(wxEventTypeTag<wxActiveXEvent>(wxGetActiveXEventType(static_cast<DISPID>(102))),
                  [&](wxActiveXEvent& e) { status.push_back(e["Text"].GetString()); });
    ASSERT_TRUE(v.Load(server.Url("/ev.html")));
    ASSERT_TRUE(PumpUntil([&] { return !titles.empty() && titles.back() == "Events page"; }, kSlowWaitMs));
    EXPECT_FALSE(progress.empty());
    EXPECT_NE(std::find(navigated.begin(), navigated.end(), wxString(server.Url("/ev.html"))), navigated.end());
    wxUIActionSimulator sim;
    const wxString link = server.Url("/target.html");
    // The whole log is searched, because other status texts may arrive before or after the link's
    // address.
    auto hovered = [&] { return std::find(status.begin(), status.end(), link) != status.end(); };
    for (int k = 0; k < 100 && !hovered(); ++k) {
        sim.MouseMove(v.ie->ClientToScreen(wxPoint(40 + k % 10, 40)));
        PumpUntil(hovered, 300);
    }
    EXPECT_TRUE(hovered());

    // The browser's own properties and methods through the host's tables.
    EXPECT_TRUE(v.ie->GetPropAsBool("Visible"));
    EXPECT_FALSE(v.ie->GetPropAsBool("menubar"));
    EXPECT_EQ(v.ie->GetPropAsString("LocationURL"), server.Url("/ev.html"));
    EXPECT_EQ(v.ie->GetPropAsString("LocationName"), "Events page");
    // The address property can be read but not set, and the refusal reaches the caller as an
    // exception.
    EXPECT_THROW(v.ie->SetPropW("LocationURL", wxVariant("x")), std::runtime_error);
    EXPECT_TRUE(v.ie->GoHome());
    // The blank page must have completed before GoBack, otherwise it would not yet be the current
    // history entry to step back from.
    EXPECT_TRUE(PumpUntil([&] { return v.completed.back() == "about:blank"; }, kSlowWaitMs));
    EXPECT_TRUE(v.ie->GoBack());
    EXPECT_TRUE(PumpUntil([&] { return v.completed.back() == wxString(server.Url("/ev.html")); }, kSlowWaitMs));
}

TEST_F(BrowserTest, LoadUrlWithATargetFrameLoadsInThatFrame) {
    server.Add("/frames.html", "<!doctype html><iframe name='side' src='about:blank'></iframe>");
    server.Add("/side.html", "<!doctype html><title>side</title>side");
    View v;
    ASSERT_TRUE(v.Load(server.Url("/frames.html")));
    v.ie->LoadUrl(server.Url("/side.html"), "side");
    EXPECT_TRUE(PumpUntil([&] { return v.EvalText("window.frames['side'].document.title") == "side"; }, kSlowWaitMs));
    // The top document keeps its address, which shows that only the named frame was navigated.
    EXPECT_EQ(v.EvalText("location.pathname"), "/frames.html");
    // A frame name that matches nothing does not drop the request: completion of the page is still
    // announced.
    v.ie->LoadUrl(server.Url("/side.html"), "nosuchframe");
    EXPECT_TRUE(PumpUntil([&] { return v.completed.back() == wxString(server.Url("/side.html")); }, kSlowWaitMs));
}

TEST_F(BrowserTest, StyleBitsHideBorderAndScrollBarsAndCtrlFOpensFind) {
    server.Add("/long.html", "<!doctype html><div style='height:5000px'>long</div>");
    // The window is built by hand because View passes no style argument to the browser.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "styled", wxPoint(0, 0), wxSize(400, 300));
    auto* ie = new TestBrowser(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), 0x4 | 0x8);
    frame->Show();
    bool done = false;
    OnAx(frame, wxT("DocumentComplete"), [&](wxActiveXEvent& e) { done = e["URL"].GetString().Contains("long"); });
    ie->LoadUrl(server.Url("/long.html"));
    ASSERT_TRUE(PumpUntil([&] { return done; }, kSlowWaitMs));
    AxVariant r;
    auto* ax = dynamic_cast<AxWebBrowser*>(ie->GetBrowser());
    // The page is 5000 pixels high in a 300-pixel frame and would normally scroll, so a hidden
    // overflow on the root element must come from the style.
    ASSERT_TRUE(ax->RunScript("getComputedStyle(document.documentElement).overflow", &r));
    EXPECT_EQ(r.bstrVal.text, "hidden");

    // Ctrl+F in the page opens the find dialog.
    ie->SetFocus();
    // The condition is never met, so this just handles events for 100 milliseconds and lets the
    // focus change take effect.
    PumpUntil([] { return false; }, 100);
    auto findDialogs = [] {
        int n = 0;
        // Hidden windows are left out, so a Find dialog that exists but is not on screen does not
        // count.
        for (wxWindow* w : wxTopLevelWindows) n += w->IsShown() && w->GetLabel() == "Find" ? 1 : 0;
        return n;
    };
    // The key goes to the page once the page has taken a click.
    ASSERT_TRUE(ax->RunScript("document.addEventListener('mousemove',function(){window.over=1});"
                              "document.addEventListener('mousedown',function(){window.pressed=1});1", &r));
    // A flag no listener has set reads as "undefined", and a script that fails counts as not seen,
    // so polling simply goes on.
    const auto seen = [&](const char* name) {
        AxVariant v;
        return ax->RunScript(wxString("String(window.") + name + ")", &v) && v.vt == VT_BSTR && v.bstrVal.text == "1";
    };
    wxUIActionSimulator sim;
    for (int k = 0; k < 100 && !seen("over"); ++k) {
        sim.MouseMove(ie->ClientToScreen(wxPoint(100 + k % 5, 100)));
        PumpUntil([&] { return seen("over"); }, 300);
    }
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return seen("pressed"); }, kSlowWaitMs));
    sim.Char('f', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return findDialogs() == 1; }, kSlowWaitMs));
    frame->Destroy();
    // The DocumentComplete handler refers to the local done, so the frame is deleted here, while
    // that variable still exists.
    wxTheApp->ProcessIdle();
}

TEST(ScriptLangCode, SplitsScriptElements) {
    struct Case {
        const char* text;
        int answer;
        const char* language;
        const char* code;
    };
    // The answer is 1 for JavaScript and JScript alone, but text and language are also split for
    // other languages: the vbscript row returns 0 with both replaced. A type attribute gives the
    // part after its slash. Without either attribute, or without a proper tag, both strings stay
    // as they were, and a missing end tag means the code runs to the end of the text.
    const Case cases[] = {
        {"<script language='javascript'>f()</script>", 1, "javascript", "f()"},
        {"<SCRIPT type=text/jscript>g()</SCRIPT>", 1, "jscript", "g()"},
        {"<script>h()</script>", 0, "unchanged", "<script>h()</script>"},
        {"<script language=vbscript>MsgBox 1", 0, "vbscript", "MsgBox 1"},
        {"no tag here", 0, "unchanged", "no tag here"},
        {"> before <", 0, "unchanged", "> before <"},
    };
    for (const auto& c : cases) {
        // The language starts with a word no tag contains, so a row can show that the function did
        // not write to it.
        wxString text = c.text, lang = "unchanged";
        EXPECT_EQ(wxIEHtmlWin::GetScriptLangCode(text, lang), c.answer) << c.text;
        EXPECT_EQ(lang, c.language) << c.text;
        EXPECT_EQ(text, c.code) << c.text;
    }
}

}  // namespace
