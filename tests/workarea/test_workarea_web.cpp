// The web-information windows against pages served from loopback: one
// web-information frame, label tabs that reload stamped after each sign-in,
// information frames that wait for their delay, the phone-status marker.
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "AxWebBrowser.h"
#include "recorder_desktop.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "LabelIEPanel.h"
#include "LoopbackServer.h"
#include "PresenceManager.h"
#include "QInfoFrame.h"
#include "QPhoneStatusFrame.h"
#include "WebInfoIEFrame.h"
#include "event_pump.h"
#include "test_skin.h"
#include "wxIECallBase.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

using talvix::test::kSlowWaitMs;
using talvix::test::LoopbackServer;
using talvix::test::PumpUntil;
using talvix::test::RecorderDesktop;

namespace {

// Loads pages from a local HTTP server into the client's web windows and checks what arrived. The
// WebInfoTest fixture prepares the process once, gives each test its own server with three small
// pages, and destroys the remaining windows afterwards. Loads finish only while events are pumped,
// so a test starts one and then waits in PumpUntil for its result. That result is read from the
// list this callback class fills, from the view through CurrentUrl, or by running a script in the
// page.
class Loads : public wxIECallBase {
public:
    bool JScriptCheck(const wxString) override { return false; }
    wxString JScriptProcess(const wxString, wxArrayString) override { return wxString(); }
    void OnMSHTMLDocumentComplete(wxIEPanel*, wxActiveXEvent& e) override {
        const wxString url = e["URL"].GetString();
        // Completions of the blank page are left out, so that completed[0] is the first page a
        // test asked for and the list's size counts requested loads.
        if (url != "about:blank") completed.push_back(url);
    }
    std::vector<wxString> completed;
};

// Follows panel, HTML window, browser object and web view, and gives an empty string as soon as
// one of them is missing. A PumpUntil condition can therefore call it before the view exists and
// simply gets a mismatch.
wxString CurrentUrl(wxIEPanel* panel) {
    wxIEHtmlWin* ie = panel ? panel->GetIEWindow() : nullptr;
    auto* ax = ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr;
    return ax && ax->GetView() ? ax->GetView()->GetCurrentURL() : wxString();
}

class WebInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The desktop first, once per process: GLib keeps the first answer
        // about its folders (it lives until the program ends).
        if (!s_desktop)
            s_desktop = std::make_unique<RecorderDesktop>(std::initializer_list<const char*>{"http", "https"});
        // WebKit's processes need the system's settings schemas, which the
        // desktop's own data folders do not hold.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        // Child processes inherit the environment as it stands when they start, so the schema
        // folder is set before a test can create a web view.
        ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("workarea-web", TALVIX_TEST_DATA_DIR));
    }
    // The server belongs to the fixture object, which gtest builds anew for each test. The jid and
    // presence live in singletons that outlast a test, so they are set again here.
    void SetUp() override {
        DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/pc");
        PresenceManager::GetInstance()->SetMyPresence(0);
        server.Add("/info.html", "<!doctype html><title>Info</title>");
        server.Add("/label.html", "<!doctype html><title>Label</title>");
        server.Add("/other.html", "<!doctype html><title>Other</title>");
    }
    void TearDown() override {
        // Destroy only queues a frame for deletion, so the window list does not shrink under this
        // loop. The idle pass that follows deletes the queued frames.
        for (wxWindow* w : wxTopLevelWindows) w->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxString Url(const std::string& path) const { return wxString::FromUTF8(server.Url(path)); }

    LoopbackServer server;
    static std::unique_ptr<RecorderDesktop> s_desktop;
};
std::unique_ptr<RecorderDesktop> WebInfoTest::s_desktop;

TEST_F(WebInfoTest, OneFrameForTheProcessAndANewOneAfterItWent) {
    WebInfoIEFrame* first = WebInfoIEFrame::GetInstance();
    EXPECT_EQ(WebInfoIEFrame::GetInstance(), first);
    EXPECT_EQ(first->GetSize(), wxSize(600, 430));
    EXPECT_FALSE(first->HasFlag(wxRESIZE_BORDER));

    // A hidden frame loads nothing; ShowPage shows, titles and loads.
    first->Navigate(Url("/info.html"));
    EXPECT_EQ(CurrentUrl(first->GetPage()), "");
    WebInfoIEFrame::ShowPage("Today Info", Url("/info.html"));
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetTitle(), "Today Info");
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(first->GetPage()) == Url("/info.html"); }, kSlowWaitMs));

    // The weak reference turns null when the frame is really deleted, which is later than the
    // Destroy call. Each poll runs idle processing because that is what deletes queued windows.
    wxWeakRef<WebInfoIEFrame> gone = first;
    first->Destroy();
    ASSERT_TRUE(PumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !gone;
    }, kSlowWaitMs));
    WebInfoIEFrame* second = WebInfoIEFrame::GetInstance();
    // The new frame may be allocated at the old one's address, so comparing it with first would
    // prove nothing. The cleared weak reference has already shown that the first frame went.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WebInfoIEFrame::GetInstance(), second);
}

TEST_F(WebInfoTest, LabelTabsReloadStampedOncePerAddressUntilTheNextSignIn) {
    // Receives the label's completion callbacks and so has to outlive the label, which is
    // destroyed at the end of the test.
    Loads loads;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "label", wxPoint(0, 0), wxSize(500, 400));
    auto* label = new LabelIEPanel(frame, &loads);
    label->SetSize(frame->GetClientSize());
    frame->Show();

    // Taken before the reload, so the stamp can only be equal or later. Equality is normal when
    // both fall within the same second.
    const long before = static_cast<long>(time(nullptr));
    label->Reload(Url("/label.html"));
    ASSERT_TRUE(PumpUntil([&] { return loads.completed.size() >= 1; }, kSlowWaitMs));
    EXPECT_TRUE(loads.completed[0].StartsWith(Url("/label.html?tsm=")));
    long stamp = 0;
    // Relies on the stamp being the last thing in the address: from "/label.html?tsm=1700000000"
    // the text after the last '=' is 1700000000.
    ASSERT_TRUE(loads.completed[0].AfterLast('=').ToLong(&stamp));
    EXPECT_GE(stamp, before);

    label->Reload(Url("/label.html"));  // the same address: nothing
    label->Reload(Url("/other.html"));
    ASSERT_TRUE(PumpUntil([&] { return loads.completed.size() >= 2; }, kSlowWaitMs));
    EXPECT_TRUE(loads.completed[1].StartsWith(Url("/other.html?tsm=")));
    // GetUrl answers with the address as it was asked for, without the stamp that the loaded one
    // carries.
    EXPECT_EQ(label->GetUrl(), Url("/other.html"));

    // A sign-in forgets the address: the same one loads again.
    JabberEvent signedIn(jabEVT_JABBER_LOGIN_SUCCESS, 0);
    // Nothing is pumped between this call and the next Reload, so the label has to handle the
    // event before SendEvent returns.
    DaxJabberEventCenter::GetInstance()->SendEvent(signedIn, 0);
    label->Reload(Url("/other.html"));
    ASSERT_TRUE(PumpUntil([&] { return loads.completed.size() >= 3; }, kSlowWaitMs));
    EXPECT_TRUE(loads.completed[2].StartsWith(Url("/other.html?tsm=")));

    // An empty address forgets the last one and loads nothing.
    label->Reload(wxString());
    EXPECT_TRUE(label->GetUrl().empty());

    // A destroyed label leaves no registration behind.
    const size_t registered = DaxJabberEventCenter::GetInstance()->GetHandlerCount(jabEVT_JABBER_LOGIN_SUCCESS);
    label->Destroy();
    wxTheApp->ProcessIdle();
    // Compared with the earlier count, not with zero, because other objects may listen for the
    // same event. A difference of one also shows that the label had registered exactly once.
    EXPECT_EQ(DaxJabberEventCenter::GetInstance()->GetHandlerCount(jabEVT_JABBER_LOGIN_SUCCESS), registered - 1);
}

TEST_F(WebInfoTest, InformationFramesWaitForTheirDelayThenShowOnce) {
    auto* frame = new QInfoFrame(Url("/info.html"), 300, "ignored", wxDefaultPosition, wxSize(400, 300));
    // No events have been pumped since the constructor, so the delay cannot have ended yet.
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "video list");
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShown(); }, kSlowWaitMs));
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(frame->GetPage()) == Url("/info.html"); }, kSlowWaitMs));

    auto* now = new QInfoFrame(Url("/other.html"), 0, "ignored", wxDefaultPosition, wxSize(400, 300));
    // With a delay of 0 the constructor itself shows the frame; only the page load still needs
    // pumping.
    EXPECT_TRUE(now->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return CurrentUrl(now->GetPage()) == Url("/other.html"); }, kSlowWaitMs));
}

TEST_F(WebInfoTest, ThePhoneStatusMarkerLastsUntilItsFrameCloses) {
    EXPECT_FALSE(QPhoneStatusFrame::IsOpen());
    auto* frame = new QPhoneStatusFrame(Url("/info.html"), 0, "Phone Status", wxDefaultPosition, wxSize(400, 300));
    EXPECT_TRUE(QPhoneStatusFrame::IsOpen());
    EXPECT_EQ(QPhoneStatusFrame::GetCurrent(), frame);
    wxWeakRef<QPhoneStatusFrame> gone = frame;
    // A forced close cannot be vetoed. The marker must be cleared during Close itself, since it is
    // checked before any idle pass has deleted the frame.
    frame->Close(true);
    EXPECT_FALSE(QPhoneStatusFrame::IsOpen());
    EXPECT_EQ(QPhoneStatusFrame::GetCurrent(), nullptr);
    ASSERT_TRUE(PumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !gone;
    }, kSlowWaitMs));
}

}  // namespace

TEST_F(WebInfoTest, PopUpsOfTheInformationPageGoToTheDesktopBrowserAndBlankOnesNowhere) {
    // The desktop is shared by the whole suite, so earlier recordings are dropped before the exact
    // count below.
    s_desktop->Forget();
    server.Add("/popup.html", "<!doctype html><title>Popup</title>");
    WebInfoIEFrame::ShowPage("Info", Url("/info.html"));
    WebInfoIEFrame* frame = WebInfoIEFrame::GetInstance();
    wxIEHtmlWin* ie = frame->GetPage()->GetIEWindow();
    auto* page = ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr;
    ASSERT_NE(page, nullptr);
    // Gives the script's result only if it is a string. A failed run or another result type
    // becomes an empty string, so polling simply goes on.
    auto eval = [&](const wxString& code) {
        AxVariant r;
        return page->RunScript(code, &r) && r.vt == VT_BSTR ? r.bstrVal.text : wxString();
    };
    // The page has to be there before the script runs, or window.open would be called from a
    // different document.
    ASSERT_TRUE(PumpUntil([&] { return eval("document.title") == "Info"; }, kSlowWaitMs));

    // Both asked for at once, the blank window first.
    eval("window.open('about:blank'); window.open('" + Url("/popup.html") + "'); 'asked'");
    const std::vector<std::string> opened = s_desktop->Recorded();
    // Exactly one entry shows both that the blank window was not passed on and that it did not
    // hold up the one after it.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], server.Url("/popup.html"));
    // Neither became a window of this client, and the page stays.
    for (wxWindow* w : wxTopLevelWindows) EXPECT_EQ(w, frame) << w->GetName();
    EXPECT_EQ(eval("document.title"), "Info");
}
