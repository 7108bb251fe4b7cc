// The work area against pages served from loopback in WebKit: pages in tabs
// that follow their documents, the browser buttons and the address box, new
// windows, the hooks that open pages there, the default pages and the
// call-centre page, and a work area without its browser library.
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "AuiBookEvents.h"
#include "AxWebBrowser.h"
#include "ChatWindowConfig.h"
#include "DaxCallCenterPanel.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "DaxMainWorkBrowserPanel.h"
#include "DaxMainWorkPanel.h"
#include "DefaultInterceptorContext.h"
#include "DefaultInterceptorPoint.h"
#include "Interceptor.h"
#include "InterceptorContext.h"
#include "InterceptorHelper.h"
#include "JabberEvent.h"
#include "LoopbackServer.h"
#include "MyWebManager.h"
#include "PanelEventTypes.h"
#include "PresenceManager.h"
#include "QAuiNoteBook.h"
#include "QBitmapButton.h"
#include "SubjectTalkFrame.h"
#include "TextEllipsis.h"
#include "TimeStampedUrl.h"
#include "WebpaneFunctions.h"
#include "event_pump.h"
#include "test_skin.h"
#include "wxFlatMenu.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

using talvix::test::kSlowWaitMs;
using talvix::test::LoopbackServer;
using talvix::test::PumpUntil;

namespace {

/// Answers the default-page hook with a list of web keys.
class DefaultPages : public Interceptor {
public:
    // Registers on construction and unregisters in the destructor under the same name, so the hook
    // answers exactly as long as the test's local variable lives.
    explicit DefaultPages(wxArrayString keys) : m_keys(std::move(keys)) {
        RegisterInerceptor("GetMainWorkDefaultLoadUrl", this);
    }
    ~DefaultPages() override { UnRegisterInterceptor("GetMainWorkDefaultLoadUrl", this); }
    int intercept(DefaultInterceptorPoint* point) override {
        ++runs;
        // The answer travels back in the context's array parameter; a call without a context is
        // counted but gets no keys.
        if (point->getContext()) point->getContext()->SetArrParam(m_keys);
        return 1;
    }
    int runs = 0;

private:
    wxArrayString m_keys;
};

// Searches the window tree depth first and returns the first browser window below the page, or
// null. The page itself is not tested, so callers pass a window that contains the browser.
wxIEHtmlWin* BrowserOf(wxWindow* page) {
    if (!page) return nullptr;
    for (wxWindow* child : page->GetChildren()) {
        if (auto* ie = dynamic_cast<wxIEHtmlWin*>(child)) return ie;
        if (wxIEHtmlWin* inner = BrowserOf(child)) return inner;
    }
    return nullptr;
}

// Gives null at whichever step is not there yet, because browsers are made late. That lets tests
// call it again and again inside PumpUntil.
wxWebView* ViewOf(wxWindow* page) {
    wxIEHtmlWin* ie = BrowserOf(page);
    auto* ax = ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr;
    return ax ? ax->GetView() : nullptr;
}

// Returns the script's text result. "(failed)" means there was no browser or the script did not
// run, and "(not text)" means another type came back; scripts run only for their effect therefore
// end in '' to yield a text.
wxString Eval(wxWindow* page, const wxString& code) {
    wxIEHtmlWin* ie = BrowserOf(page);
    auto* ax = ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr;
    AxVariant r;
    if (!ax || !ax->RunScript(code, &r)) return "(failed)";
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
}

// Sends the event through the shared event centre, as the tests' way to make the work area load
// its default pages and take over "OpenIE".
void SendWebClient() {
    JabberEvent event(jabEVT_JABBER_MYWEBCLIENT, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
}

// Builds a new frame and work area for each test over a loopback server. Role, links, presence and
// the browser library are process-wide, so SetUp puts them into a known state and does not rely on
// what the previous test left.
class WorkAreaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("workarea", TALVIX_TEST_DATA_DIR));
    }

    void SetUp() override {
        // One test below unbinds the library. Binding it here keeps the other tests independent of
        // whether that one reached its last line.
        WebpaneFunctions::RebindForTesting(WebpaneFunctions::LibraryPath());
        MyWebManager::GetInstance()->Clear();
        // The tests below show role 2 getting the call-centre page and "OpenIE", and role 1
        // getting neither.
        SetMyUserRole(2);
        // Browser panels load pages only while the user is online.
        DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/pc");
        PresenceManager::GetInstance()->SetMyPresence(0);
        server.Add("/one.html", "<!doctype html><title>One</title><a id='next' href='/two.html'>next</a>");
        server.Add("/two.html", "<!doctype html><title>Two</title><p>two</p>");
        frame = new wxFrame(nullptr, wxID_ANY, "work", wxPoint(0, 0), wxSize(900, 600));
        panel = new DaxMainWorkPanel(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), 4);
        frame->Show();
    }
    void TearDown() override {
        // Null when a test has destroyed the frame itself.
        if (frame) frame->Destroy();
        // Destroy only schedules a top-level window for deletion; the idle pass carries it out, so
        // the old panel is gone before the next test builds its own.
        wxTheApp->ProcessIdle();
        MyWebManager::GetInstance()->Clear();
        SetMyUserRole(0);
    }

    wxString Url(const std::string& path) const { return wxString::FromUTF8(server.Url(path)); }
    QAuiNoteBook* Book() const { return panel->GetNotebook(); }
    size_t Pages() const { return Book()->GetPageCount(); }
    // Null when the tab holds a window of another class.
    DaxMainWorkBrowserPanel* Page(size_t i) const {
        return dynamic_cast<DaxMainWorkBrowserPanel*>(Book()->GetPage(i));
    }
    /// The tools follow the selected page when the panel is idle.
    bool ToolEnabled(int id) {
        return PumpUntil([&] {
            wxTheApp->ProcessIdle();
            return panel->GetToolBar()->GetToolEnabled(id);
        }, kSlowWaitMs);
    }
    bool WaitTitle(size_t i, const wxString& text) {
        // The count is tested first because the tab may not exist yet while the wait is running.
        return PumpUntil([&] { return Pages() > i && Book()->GetPageText(i) == text; }, kSlowWaitMs);
    }

    LoopbackServer server;
    wxFrame* frame = nullptr;
    // Owned by the frame and gone with it.
    DaxMainWorkPanel* panel = nullptr;
};

TEST_F(WorkAreaTest, PagesFollowTheirDocumentsInTabTextAddressBoxAndButtons) {
    // The title passed here must give way to the document's own title, which the wait below looks
    // for.
    ASSERT_TRUE(panel->OpenUrl(Url("/one.html"), "ignored"));
    EXPECT_TRUE(Book()->IsShown());
    ASSERT_EQ(Pages(), 1u);
    EXPECT_EQ(Book()->GetSelection(), 0);
    ASSERT_TRUE(WaitTitle(0, "One"));
    ASSERT_TRUE(PumpUntil([&] { return panel->GetAddressBox()->GetValue() == Url("/one.html"); }, kSlowWaitMs));

    Eval(Page(0), "document.getElementById('next').click(); ''");
    ASSERT_TRUE(WaitTitle(0, "Two"));
    // The title, the history and the address may change at different moments, so the wait asks for
    // the last two together before the tools are looked at.
    ASSERT_TRUE(PumpUntil([&] { return Page(0)->CanGoBack() && Page(0)->GetUrl() == Url("/two.html"); }, kSlowWaitMs))
        << Page(0)->CanGoBack() << " " << Page(0)->GetUrl();
    ASSERT_TRUE(ToolEnabled(DaxMainWorkPanel::ID_BACK));
    // Checked without a wait, since the newest page has nothing to go forward to. The tool bar has
    // just been updated by the idle pass in ToolEnabled.
    EXPECT_FALSE(panel->GetToolBar()->GetToolEnabled(DaxMainWorkPanel::ID_FORWARD));

    wxCommandEvent back(wxEVT_MENU, DaxMainWorkPanel::ID_BACK);
    panel->GetEventHandler()->ProcessEvent(back);
    ASSERT_TRUE(WaitTitle(0, "One"));
    ASSERT_TRUE(PumpUntil([&] { return Page(0)->CanGoForward(); }, kSlowWaitMs));
    ASSERT_TRUE(ToolEnabled(DaxMainWorkPanel::ID_FORWARD));

    // Each address visited once in the box's list, however often visited.
    wxComboBox* box = panel->GetAddressBox();
    // By now /one.html has been shown twice, once opened and once by going back, so a list that
    // added every visit would hold it twice.
    int ones = 0;
    for (unsigned i = 0; i < box->GetCount(); ++i) ones += box->GetString(i) == Url("/one.html") ? 1 : 0;
    EXPECT_EQ(ones, 1);
}

TEST_F(WorkAreaTest, TheAddressBoxKeepsNoPasswordAndMendsNoOtherAddress) {
    // A page opened through "OpenIE" with the user's password filled in (as a
    // page call sends it, with the form it asked for) shows that form; other
    // addresses show as they are, whatever characters of the password they hold.
    struct Case {
        const char* password;
        const char* opened;  // the address the page is opened at
        const char* asked;   // the form the page call asked for; null: opened as it is
        const char* shown;
    };
    const Case cases[] = {
        {"s3cret pw", "/one.html?p=s3cret pw", "/one.html?p=talvix_user_password",
         "/one.html?p=talvix_user_password"},
        {"1", "/one.html?page=1&year=2021", nullptr, "/one.html?page=1&year=2021"},
        {"1234", "/one.html?orders/12345", nullptr, "/one.html?orders/12345"},
        {"1234", "/one.html?orders/12345", "/one.html?orders/12345", "/one.html?orders/12345"},
        // The engine reports the address normalised: dot segments resolved,
        // escapes added, here in the fragment too.
        {"s3cret pw", "/x/../one.html?p=s3cret pw", "/x/../one.html?p=talvix_user_password",
         "/x/../one.html?p=talvix_user_password"},
        {"s3cret pw", "/one.html?p=s3cret pw#s3cret pw", "/one.html?p=talvix_user_password#talvix_user_password",
         "/one.html?p=talvix_user_password#talvix_user_password"},
    };
    SendWebClient();  // "OpenIE" opens pages here from now on
    wxComboBox* box = panel->GetAddressBox();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.opened);
        // Set before the page opens, since each case has its own password. The short ones occur by
        // chance in the address: "1" is in both "page=1" and "2021".
        DaxJabberJob::GetInstance()->SetMyPassWord(wxString::FromUTF8(c.password));
        // With an asked form the page goes through the "OpenIE" hook, the filled-in address as the
        // string parameter and the asked form as the first array entry. Without one it is opened
        // directly and nothing is put in its place.
        if (c.asked) {
            auto* context = new DefaultInterceptorContext;
            context->SetStrParam(Url(c.opened));
            const wxString asked = Url(c.asked);
            context->SetArrParam(wxArrayString(1, &asked));
            // The answer 1 means that a hook took the call; the tests where no work area takes it
            // expect 0.
            ASSERT_EQ(InterceptorHelper::execute("OpenIE", context), 1);
        } else {
            ASSERT_TRUE(panel->OpenUrl(Url(c.opened), ""));
        }
        // Every case opens one more tab, so case i is tab i. All the addresses lead to /one.html,
        // hence the same title.
        ASSERT_TRUE(WaitTitle(i, "One"));
        const wxString shown = Url(c.shown);
        // The box must show the address as it was asked for, "/x/../" included, and not the
        // engine's normalised form with the password in it.
        ASSERT_TRUE(PumpUntil([&] { return box->GetValue() == shown; }, kSlowWaitMs)) << box->GetValue();
        // The drop-down list keeps addresses of earlier cases too, so the whole list is searched
        // after each one.
        for (unsigned j = 0; j < box->GetCount(); ++j)
            EXPECT_FALSE(box->GetString(j).Contains("s3cret")) << box->GetString(j);
    }
    // The password lives in a shared object that TearDown does not reset.
    DaxJabberJob::GetInstance()->SetMyPassWord(wxString());
}

TEST_F(WorkAreaTest, LongTitlesAreCutWhereTheyReachAHundredPixels) {
    const std::string title(200, 'W');
    server.Add("/long.html", "<!doctype html><title>" + title + "</title>");
    ASSERT_TRUE(panel->OpenUrl(Url("/long.html"), ""));
    ASSERT_TRUE(PumpUntil([&] { return Book()->GetPageText(0).EndsWith("..."); }, kSlowWaitMs));
    const wxString text = Book()->GetPageText(0);
    // How many letters fit depends on the font, so the test checks only that the title was cut and
    // still begins with the original letters.
    EXPECT_LT(text.length(), title.size());
    EXPECT_TRUE(text.StartsWith("WW"));
}

TEST_F(WorkAreaTest, AddressBoxOpensAPageOrNavigatesTheSelectedOne) {
    wxComboBox* box = panel->GetAddressBox();
    box->SetValue(Url("/one.html"));
    // The event carries no text, so the panel has to take the address from the box itself. The
    // same event is sent again for each new address.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, DaxMainWorkPanel::ID_ADDRESS);
    panel->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(Pages(), 1u);
    ASSERT_TRUE(WaitTitle(0, "One"));

    box->SetValue(Url("/two.html"));
    panel->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(WaitTitle(0, "Two"));
    // Still one tab: with a page selected, the address box navigates it and opens no new one.
    EXPECT_EQ(Pages(), 1u);

    // Scripts and files are no addresses the work area opens.
    for (const char* bad : {"javascript:document.title='bad'", "file:///etc/passwd"}) {
        box->SetValue(bad);
        panel->GetEventHandler()->ProcessEvent(enter);
        // The same address is tried by a second way in, which must report the refusal.
        EXPECT_FALSE(panel->OpenUrl(bad, "")) << bad;
    }
    // A good address after them: once it shows, the bad ones had their turn.
    box->SetValue(Url("/one.html"));
    panel->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(WaitTitle(0, "One"));
    // Shows that the refused addresses made no tab of their own either.
    EXPECT_EQ(Pages(), 1u);
}

TEST_F(WorkAreaTest, WindowOpenMakesAnUnselectedTabButScriptsAndFilesDoNot) {
    server.Add("/opener.html",
               "<!doctype html><title>Opener</title><button id='b' onclick=\"window.open(location.origin + "
               "'/two.html')\">open</button>");
    ASSERT_TRUE(panel->OpenUrl(Url("/opener.html"), ""));
    ASSERT_TRUE(WaitTitle(0, "Opener"));
    // The address is built from location.origin, so the new window asks for a full address on the
    // loopback server.
    Eval(Page(0), "document.getElementById('b').click(); ''");
    ASSERT_TRUE(WaitTitle(1, "Two"));
    // A window opened by a page must not take the user away from the page being read.
    EXPECT_EQ(Book()->GetSelection(), 0);
    EXPECT_EQ(Page(1)->GetUrl(), Url("/two.html"));

    // Refused requests, then a good one: once its tab shows, the others had their turn.
    Eval(Page(0), "window.open('javascript:document.title=\"x\"'); window.open('file:///etc/hostname'); "
                  "window.open(location.origin + '/one.html'); ''");
    // "One" in the third tab also shows that neither refused request made a tab before it.
    ASSERT_TRUE(WaitTitle(2, "One"));
    EXPECT_EQ(Pages(), 3u);
    // Had the script address run in the opener, its title would now be "x".
    EXPECT_EQ(Book()->GetPageText(0), "Opener");
}

TEST_F(WorkAreaTest, ClosingTheOnlyPageLeavesABlankPage) {
    ASSERT_TRUE(panel->OpenUrl(Url("/one.html"), ""));
    ASSERT_TRUE(WaitTitle(0, "One"));
    // A weak reference turns null when the page is destroyed. A raw pointer could by chance equal
    // the address of the new page.
    wxWeakRef<wxWindow> first = Book()->GetPage(0);
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, Book()->GetId());
    close.SetSelection(0);
    close.SetEventObject(Book());
    // Sent by hand, as the notebook does for a click on the close button. A handler may leave the
    // event unhandled, which also counts as consent as long as it is not vetoed.
    EXPECT_TRUE(Book()->GetEventHandler()->ProcessEvent(close) || close.IsAllowed());
    ASSERT_TRUE(close.IsAllowed());
    // The event only asks for permission; the deletion is a separate step, and the blank page has
    // to be there as soon as it returns.
    Book()->DeletePage(0);
    ASSERT_EQ(Pages(), 1u);
    EXPECT_NE(Book()->GetPage(0), first.get());
    EXPECT_EQ(Book()->GetPageText(0), "Blank Page");
    ASSERT_TRUE(PumpUntil([&] { return ViewOf(Page(0)) && ViewOf(Page(0))->GetCurrentURL() == "about:blank"; },
                          kSlowWaitMs));
}

TEST_F(WorkAreaTest, TabListSelectsTheChosenPageAndIgnoresOtherIds) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(panel->OpenUrl("about:blank", ""));
    Book()->SetSelection(0);
    // With three tabs the valid ids are FIRST + 0 to FIRST + 2. The two middle rows lie just
    // outside on either side and must leave the selection at 2, where the first row put it.
    struct Case {
        int id;
        int selected;
    } cases[] = {
        {DaxMainWorkPanel::ID_TAB_LIST_FIRST + 2, 2},
        {DaxMainWorkPanel::ID_TAB_LIST_FIRST - 1, 2},
        {DaxMainWorkPanel::ID_TAB_LIST_FIRST + 3, 2},
        {DaxMainWorkPanel::ID_TAB_LIST_FIRST + 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<bool> checked;
        // The hook stands in for the menu on screen, which would wait for a user. It notes the
        // check marks, then sends the command that a chosen entry would send.
        auto previous = wxFlatMenu::SetPopupHook([&](wxFlatMenu* menu, const wxPoint&, wxWindow* owner) {
            for (wxMenuItem* item : menu->GetMenuItems()) checked.push_back(item->IsChecked());
            wxCommandEvent chosen(wxEVT_MENU, c.id);
            owner->GetEventHandler()->ProcessEvent(chosen);
        });
        // Read before the menu opens, because the hook changes the selection while the check marks
        // describe the state before it.
        const int before = Book()->GetSelection();
        // The art's tab-list button asks the notebook's owner for the menu.
        wxCommandEvent list(wxAUI_MENU_COMMAND, 0);
        Book()->GetEventHandler()->ProcessEvent(list);
        // Restored before the assertion: a failed ASSERT leaves the test at once, and the hook
        // refers to local variables that would then be gone.
        wxFlatMenu::SetPopupHook(previous);
        ASSERT_EQ(checked.size(), 3u) << c.id;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(checked[i], i == before) << c.id;
        EXPECT_EQ(Book()->GetSelection(), c.selected) << c.id;
    }
}

TEST_F(WorkAreaTest, WebClientOpensTheDefaultPagesOnceWithAFixedCallCenter) {
    MyWebManager::GetInstance()->SetLinks({{"first", Url("/one.html")},
                                           {"callcenter", Url("/cc.html?agent=7")},
                                           {"empty", ""}});
    server.Add("/cc.html", "<!doctype html><title>CC</title>");
    // The hook answers with keys and the addresses come from MyWebManager, so the links have to be
    // set before the event is sent. The tabs follow the order of the keys.
    DefaultPages hook(wxSplit("first,empty,callcenter", ','));
    SendWebClient();
    ASSERT_EQ(hook.runs, 1);
    ASSERT_EQ(Pages(), 2u);
    EXPECT_TRUE(Book()->IsShown());
    EXPECT_EQ(Book()->GetPageText(1), "CallCenter");
    auto* callCenter = dynamic_cast<DaxCallCenterPanel*>(Book()->GetPage(1));
    ASSERT_NE(callCenter, nullptr);
    ASSERT_TRUE(WaitTitle(0, "One"));
    // The call-centre page loads its address stamped, the stamp joined to the
    // query, once it is shown (browsers are made when first shown).
    Book()->SetSelection(1);
    ASSERT_TRUE(PumpUntil([&] {
        wxWebView* view = ViewOf(callCenter);
        // Compares only the beginning, since the value after "tsm=" changes with the clock.
        return view && view->GetCurrentURL().StartsWith(Url("/cc.html?agent=7&tsm="));
    }, kSlowWaitMs));

    // Once opened, further web-client events change nothing.
    SendWebClient();
    EXPECT_EQ(hook.runs, 1);
    EXPECT_EQ(Pages(), 2u);

    // The call-centre page cannot be closed.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, Book()->GetId());
    close.SetSelection(1);
    close.SetEventObject(Book());
    Book()->GetEventHandler()->ProcessEvent(close);
    // The veto is what protects the page; the test does not call DeletePage, which would bypass
    // the question.
    EXPECT_FALSE(close.IsAllowed());

    // "OpenIE" now opens pages here.
    auto* context = new DefaultInterceptorContext;
    context->SetStrParam(Url("/two.html"));
    EXPECT_EQ(InterceptorHelper::execute("OpenIE", context), 1);
    ASSERT_EQ(Pages(), 3u);
    // A page opened through "OpenIE" is selected, unlike a tab made by window.open.
    EXPECT_EQ(Book()->GetSelection(), 2);
    ASSERT_TRUE(WaitTitle(2, "Two"));
}

TEST_F(WorkAreaTest, OtherRolesGetNoCallCenterAndNoOpenIE) {
    SetMyUserRole(1);
    MyWebManager::GetInstance()->SetLinks({{"callcenter", Url("/cc.html")}, {"first", Url("/one.html")}});
    DefaultPages hook(wxSplit("callcenter,first", ','));
    SendWebClient();
    // Two keys were answered but only "first" becomes a tab.
    ASSERT_EQ(Pages(), 1u);
    EXPECT_EQ(dynamic_cast<DaxCallCenterPanel*>(Book()->GetPage(0)), nullptr);
    auto* context = new DefaultInterceptorContext;
    context->SetStrParam(Url("/two.html"));
    // The answer 0 means that nothing took the call, and the unchanged tab count below confirms
    // it.
    EXPECT_EQ(InterceptorHelper::execute("OpenIE", context), 0);
    EXPECT_EQ(Pages(), 1u);
}

TEST_F(WorkAreaTest, MainPanelPagesOpenTabsThroughOpenIE) {
    MyWebManager::GetInstance()->SetLinks({{"main", Url("/main.html")}, {"first", Url("/one.html")}});
    server.Add("/main.html", "<!doctype html><title>Main</title>");
    DefaultPages hook(wxSplit("first", ','));
    SendWebClient();
    ASSERT_EQ(Pages(), 1u);

    // A browser in a frame of its own, outside the work area, so a tab that appears there can only
    // have come through the hook.
    auto* mainFrame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(400, 400));
    auto* mainPage = new wxIEPanel(mainFrame, -1, wxPoint(0, 0), mainFrame->GetClientSize(), 0x200004, "panel");
    mainFrame->Show();
    mainPage->OnNavigate(Url("/main.html"));
    ASSERT_TRUE(PumpUntil([&] {
        // Joins the load state and the title, so one text shows that the right document is there
        // and complete. Eval searches below the window it is given, which is why the browser's
        // parent is passed.
        return Eval(mainPage->GetIEWindow()->GetParent(), "document.readyState + document.title") == "completeMain";
    }, kSlowWaitMs)) << Eval(mainPage->GetIEWindow()->GetParent(), "document.readyState + document.title");
    Eval(mainPage->GetIEWindow()->GetParent(), "external.OpenIE('" + Url("/two.html") + "')");
    // Tab 0 is the default page, so the page opened from the main panel comes second.
    ASSERT_TRUE(WaitTitle(1, "Two"));
    mainFrame->Destroy();
}

TEST_F(WorkAreaTest, OpenIEAfterTheWorkAreaIsGoneIsHarmless) {
    MyWebManager::GetInstance()->SetLinks({{"first", Url("/one.html")}});
    DefaultPages hook(wxSplit("first", ','));
    SendWebClient();
    // Makes sure that the work area had really started, so that the later answer 0 is due to its
    // end.
    ASSERT_EQ(Pages(), 1u);
    frame->Destroy();
    // Keeps TearDown from destroying the frame a second time.
    frame = nullptr;
    wxTheApp->ProcessIdle();
    // The condition is never true, so this simply runs the event loop for 100 ms and gives late
    // events the chance to reach the destroyed panel.
    PumpUntil([] { return false; }, 100);
    // The static accessors must forget the panel; a stale pointer here would send the next page
    // into freed windows.
    EXPECT_EQ(DaxMainWorkPanel::GetWorkNotebook(), nullptr);
    EXPECT_EQ(DaxMainWorkPanel::NewPageWindow(), nullptr);
    auto* context = new DefaultInterceptorContext;
    context->SetStrParam(Url("/two.html"));
    EXPECT_EQ(InterceptorHelper::execute("OpenIE", context), 0);
}

TEST_F(WorkAreaTest, WithoutTheBrowserLibraryNoPageOpensButTheCallCenterAppears) {
    frame->Destroy();
    // Deletes the panel made by SetUp before the library is unbound, so that the one built below
    // starts without it.
    wxTheApp->ProcessIdle();
    WebpaneFunctions::RebindForTesting(wxString());
    frame = new wxFrame(nullptr, wxID_ANY, "work", wxPoint(0, 0), wxSize(900, 600));
    panel = new DaxMainWorkPanel(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(), 4);
    frame->Show();
    EXPECT_FALSE(panel->OpenUrl(Url("/one.html"), ""));
    EXPECT_EQ(Pages(), 0u);

    // Without a configured address the call-centre page shows the local wait page.
    MyWebManager::GetInstance()->SetLinks({{"first", Url("/one.html")}, {"callcenter", Url("/cc.html")}});
    DefaultPages hook(wxSplit("first,callcenter", ','));
    SendWebClient();
    // Of the two keys only the call-centre page appears, and it takes the first position.
    ASSERT_EQ(Pages(), 1u);
    EXPECT_EQ(Book()->GetPageText(0), "CallCenter");

    // Made as a child of the notebook but not added as a tab, so it can be loaded directly. The
    // links are cleared before the load, which leaves it no address to use.
    auto* waiting = new DaxCallCenterPanel(Book(), wxID_ANY);
    MyWebManager::GetInstance()->Clear();
    waiting->LoadCallCenterPage();
    ASSERT_TRUE(PumpUntil([&] {
        wxWebView* view = ViewOf(waiting);
        return view && view->GetCurrentURL().EndsWith("/localwait.html");
    }, kSlowWaitMs));
    WebpaneFunctions::RebindForTesting(WebpaneFunctions::LibraryPath());
}

TEST_F(WorkAreaTest, CallCenterPagesMayShowTheSubjectTalkWindowByItsExactName) {
    auto* callCenter = new DaxCallCenterPanel(frame, wxID_ANY);
    // Names are matched by exact case, both in the check and in the call itself. JScriptProcess
    // returns the same text for either spelling, so the window is what tells them apart.
    EXPECT_TRUE(callCenter->JScriptCheck("ShowWebCall"));
    EXPECT_FALSE(callCenter->JScriptCheck("showwebcall"));
    wxArrayString args;
    args.Add("any");
    EXPECT_EQ(callCenter->JScriptProcess("showwebcall", args), "");
    SubjectTalkFrame* subject = SubjectTalkFrame::Find();
    // The window may already exist from elsewhere, so a hidden one is accepted here.
    EXPECT_TRUE(!subject || !subject->IsShown()) << "a name of another case shows nothing";
    EXPECT_EQ(callCenter->JScriptProcess("ShowWebCall", args), "");
    subject = SubjectTalkFrame::Find();
    ASSERT_NE(subject, nullptr);
    EXPECT_TRUE(subject->IsShown());
    // Destroyed here so that no later Find() meets it.
    subject->Destroy();
}

TEST_F(WorkAreaTest, ExpandAndCollapseSwapTheirButtonsAndTheToolBarLeavesThemRoom) {
    QBitmapButton* expand = panel->GetExpandButton();
    QBitmapButton* collapse = panel->GetCollapseButton();
    ASSERT_NE(expand, nullptr);
    ASSERT_NE(collapse, nullptr);
    EXPECT_TRUE(expand->IsShown());
    EXPECT_FALSE(collapse->IsShown());
    // Forces a layout now, so the positions below can be read without waiting for the event loop.
    panel->SendSizeEvent();
    // The button sits flush with the right edge, and the tool bar ends where it begins: a 900
    // pixel panel with a 20 pixel button gives x = 880 and a tool bar 880 wide.
    EXPECT_EQ(expand->GetPosition().x, panel->GetSize().x - expand->GetSize().x);
    EXPECT_EQ(panel->GetToolBar()->GetSize().x, panel->GetSize().x - expand->GetSize().x);
    EXPECT_EQ(Book()->GetPosition().y, DaxMainWorkPanel::kToolBarHeight);

    wxCommandEvent click(wxEVT_BUTTON, DaxMainWorkPanel::ID_EXPAND);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(expand->IsShown());
    EXPECT_TRUE(collapse->IsShown());
    // The same event object is sent again under the other id.
    click.SetId(DaxMainWorkPanel::ID_COLLAPSE);
    panel->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(expand->IsShown());
    EXPECT_FALSE(collapse->IsShown());
}

TEST(WorkAreaStamp, StampsGoBeforeTheFragmentAndKeepTheOrigin) {
    using talvix::panels::AddTimeStamp;
    using talvix::panels::StampJoin;
    // The rows differ in how a bare "?x" is joined: kLabel adds a second "?", giving "?x?tsm=42",
    // while kQuery adds "&". A "?" or "=" behind the "#" does not count as part of the query.
    struct Case {
        const char* url;
        StampJoin join;
        const char* stamped;
    } cases[] = {
        {"http://h/page.html", StampJoin::kLabel, "http://h/page.html?tsm=42"},
        {"http://h/page.html?x=1", StampJoin::kLabel, "http://h/page.html?x=1&tsm=42"},
        {"http://h/page.html?x", StampJoin::kLabel, "http://h/page.html?x?tsm=42"},
        {"http://h/page.html#frag", StampJoin::kLabel, "http://h/page.html?tsm=42#frag"},
        {"http://h/page.html?x=1#f?a=b", StampJoin::kLabel, "http://h/page.html?x=1&tsm=42#f?a=b"},
        {"http://h/page.html", StampJoin::kQuery, "http://h/page.html?tsm=42"},
        {"http://h/page.html?x", StampJoin::kQuery, "http://h/page.html?x&tsm=42"},
        {"http://h/cc?agent=7#top", StampJoin::kQuery, "http://h/cc?agent=7&tsm=42#top"},
    };
    for (const Case& c : cases) EXPECT_EQ(AddTimeStamp(c.url, 42, c.join), c.stamped) << c.url;
}

TEST(WorkAreaTitle, TitlesAreCutAtTheFirstPrefixThatReachesTheWidth) {
    // One pixel per character: simple to reason about.
    auto width = [](const wxString& t) { return static_cast<int>(t.length()); };
    using talvix::controls::CutTitleAtWidth;
    // Exactly 100 wide is left alone; the cut starts at 101.
    EXPECT_EQ(CutTitleAtWidth(wxString(100, 'a'), 100, width), wxString(100, 'a'));
    // The dots come on top of the width: the first 100 letters reach the limit and are kept, so
    // the result has 103 characters. EllipsizeToWidth, by contrast, fits its dots inside the
    // limit.
    EXPECT_EQ(CutTitleAtWidth(wxString(101, 'a'), 100, width), wxString(100, 'a') + "...");
    EXPECT_EQ(CutTitleAtWidth("", 100, width), "");
    // Wide characters: each counts ten.
    auto wide = [](const wxString& t) { return static_cast<int>(t.length()) * 10; };
    // Twelve letters are 120 wide, and the first prefix to reach 100 has ten, so "kl" gives way to
    // the dots.
    EXPECT_EQ(CutTitleAtWidth("abcdefghijkl", 100, wide), "abcdefghij...");
}

}  // namespace
