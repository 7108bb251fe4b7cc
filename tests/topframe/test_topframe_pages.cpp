// A page served from loopback asks the client for users: the top frame opens
// the user picker and answers the page through its "SetUsers".
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/frame.h>

#include "AxVariant.h"
#include "AxWebBrowser.h"
#include "DaxJabberJob.h"
#include "DaxPeopleStore.h"
#include "DaxSelectUser.h"
#include "LoopbackServer.h"
#include "MyWebManager.h"
#include "PresenceManager.h"
#include "RosterContacts.h"
#include "event_pump.h"
#include "topframe_fixture.h"
#include "wxIEHtmlWin.h"
#include "wxIEPanel.h"

using talvix::test::kSlowWaitMs;
using talvix::test::LoopbackServer;
using talvix::test::ModalAnswer;
using talvix::test::PumpUntil;

namespace {
wxString Eval(wxIEHtmlWin* ie, const wxString& code) {
    auto* ax = ie ? dynamic_cast<AxWebBrowser*>(ie->GetBrowser()) : nullptr;
    AxVariant r;
    if (!ax || !ax->RunScript(code, &r)) return "(failed)";
    return r.vt == VT_BSTR ? r.bstrVal.text : wxString("(not text)");
}
}  // namespace

class TopFramePages : public talvix::test::TopFrameFixture {
protected:
    void SetUp() override {
        TopFrameFixture::SetUp();
        DaxJabberJob::GetInstance()->SetMyJid("alice@corp.example/DAXJABBER");
        PresenceManager::GetInstance()->SetMyPresence(0);  // pages load only while not offline
        DaxPeopleStore* store = DaxPeopleStore::ForFolder(DaxJabberJob::GetInstance()->GetUserLocal());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->Save("corp.example", {{"d1", "Head office", "", "1"}, {"d2", "Sales", "d1", "2"}},
                                {{"ann@corp.example", "Ann", "", "d1", "", "", "1"},
                                 {"ben@corp.example", "Ben", "", "d2", "", "", "2"},
                                 {"cy@corp.example", "Cy", "", "d2", "", "", "3"}}));
        RosterContacts::GetInstance()->SetContacts({{"dee@corp.example", "Dee", wxArrayString(1, "Friends")}});
        server.Add("/pick.html",
                   "<!doctype html><script>window.calls=[];"
                   "function SetUsers(a,b,c,d,e){window.calls.push([a,b,c,d,e].join('|'));}</script>");
        MyWebManager::GetInstance()->SetLinks({{"test", wxString::FromUTF8(server.Url("/"))}});
        Start();
        frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(480, 360));
        panel = new wxIEPanel(frame, nullptr, -1, wxPoint(0, 0), frame->GetClientSize(), 0x200004, "panel");
        frame->Show();
        const wxString url = wxString::FromUTF8(server.Url("/pick.html"));
        panel->OnNavigate(url);
        ASSERT_TRUE(PumpUntil([&] { return Eval(Page(), "document.readyState + ' ' + location.href") == "complete " + url; },
                              kSlowWaitMs));  // a loaded machine starts WebKit slowly
    }
    void TearDown() override {
        RosterContacts::GetInstance()->Clear();
        PresenceManager::GetInstance()->SetMyPresence(2);
        MyWebManager::GetInstance()->Clear();
        DaxPeopleStore::Close();
        TopFrameFixture::TearDown();
    }
    wxIEHtmlWin* Page() const { return panel->GetIEWindow(); }

    LoopbackServer server;
    wxFrame* frame = nullptr;
    wxIEPanel* panel = nullptr;
};

TEST_F(TopFramePages, FetchUsersAnswersThePageWithThePickedUsers) {
    std::vector<wxString> picked;
    int answer = wxID_CANCEL;
    ModalAnswer picker([&](wxDialog* dialog) -> int {
        auto* select = dynamic_cast<DaxSelectUser*>(dialog);
        if (!select) return wxID_CANCEL;
        EXPECT_EQ(select->GetTitle(), "Select User:");
        EXPECT_TRUE(select->SelectUser("ann@corp.example"));
        EXPECT_TRUE(select->SelectUser("ben@corp.example"));  // in a sub-department
        EXPECT_FALSE(select->SelectUser("nobody@corp.example"));
        picked.push_back(wxJoin(select->GetSelectedUsers(), ','));
        return answer;
    });

    // Without a parameter the picker does not open.
    EXPECT_EQ(Eval(Page(), "external.FetchUsers()"), "");
    EXPECT_TRUE(picked.empty());

    // Cancelled: nothing reaches the page.
    EXPECT_EQ(Eval(Page(), "external.FetchUsers('first')"), "");
    ASSERT_EQ(picked.size(), 1u);

    // Any case of the name; the parameter comes back as it went, quotes and all.
    answer = wxID_OK;
    EXPECT_EQ(Eval(Page(), "external.fetchUSERS('it\\'s \"quoted\"')"), "");
    ASSERT_TRUE(PumpUntil([&] { return Eval(Page(), "String(window.calls.length)") == "1"; }, kSlowWaitMs));
    EXPECT_EQ(Eval(Page(), "window.calls[0]"), "ann@corp.example,ben@corp.example||||it's \"quoted\"");
    EXPECT_EQ(picked.size(), 2u);

    // "OpenIM" is not the top frame's: an empty answer and no window.
    // The script call runs the event loop, where windows of earlier steps may
    // go: look for windows that came, not at the total.
    const std::vector<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    EXPECT_EQ(Eval(Page(), "external.OpenIM('bob@corp.example')"), "");
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_NE(std::find(before.begin(), before.end(), w), before.end()) << "new window " << w->GetLabel();
    EXPECT_EQ(Eval(Page(), "String(window.calls.length)"), "1");
}

TEST_F(TopFramePages, ThePickerOffersDepartmentsAndContactGroups) {
    DaxSelectUser picker(nullptr, 62, true, "Select User:", 10018, "Usrer:", wxDefaultPosition, wxSize(450, 330),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    EXPECT_TRUE(picker.SelectDepart("d2"));
    EXPECT_TRUE(picker.SelectGroup("Friends"));
    EXPECT_TRUE(picker.SelectUser("dee@corp.example"));
    EXPECT_EQ(picker.GetSelectedDeparts(), wxArrayString(1, "d2"));
    EXPECT_EQ(picker.GetSelectedGroups(), wxArrayString(1, "Friends"));
    EXPECT_EQ(picker.GetSelectedUsers(), wxArrayString(1, "dee@corp.example"));
}
