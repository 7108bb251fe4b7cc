// The side windows of the main window's menu on a started client: the user
// search over the local people store, and broadcasts (at once and timed)
// through our server module to users, departments and contact groups.
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <regex>
#include <sstream>

#include "BroadcastProtocol.h"
#include "BroadcastWindows.h"
#include "DAXCframe.h"
#include "DaxChatRoom.h"
#include "DaxFaxFrm.h"
#include "DaxKamvuFrm.h"
#include "DaxSelectUser.h"
#include "DefaultInterceptorPoint.h"
#include "FileManagerFrame.h"
#include "Interceptor.h"
#include "PhoneRecordStore.h"
#include "QInfoFrame.h"
#include "RecendPhoneRecordFrm.h"
#include "VideoUnit.h"
#include "bmPhoneControlCenter.h"
#include "box_catcher.h"
#include "DaxJabberEventCenter.h"
#include "DaxTalkHeadFrame.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxMenuProvider.h"
#include "DaxPeopleStore.h"
#include "DaxProgressDialog.h"
#include "OrgDownload.h"
#include "DebtSearchFrame.h"
#include "MessageManager.h"
#include "MulTalkListFrame.h"
#include "MyWebManager.h"
#include "OuterLinkerManager.h"
#include "OuterLinkerSettingFrm.h"
#include "OrgUtil.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "shell_fixture.h"
#include "signed_in_client.h"
#include "suite_prosody.h"
#include "wait_limits.h"
#include "wxXml2.h"
#include "xmpp_signin.h"

namespace talvix::test {
namespace {

// Collects the open top-level windows of type T. Destroying such a window only queues it, and it
// stays in wxTopLevelWindows until the queue is worked off, so windows that are already on their
// way out are skipped. Otherwise counts taken after a close would be too high.
template <class T>
std::vector<T*> Windows() {
    std::vector<T*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && !t->IsBeingDeleted() && !wxPendingDelete.Member(t)) out.push_back(t);
    return out;
}

// Searches depth first, in the order of the children, and tests a child before what lies below it.
// The result is the first match or null, so a window with two controls of the same type gives only
// the earlier one.
template <class T>
T* FindChild(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) return t;
        if (T* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Shared ground for the window tests: the skin resources are loaded before the client starts, and
// each test then drives the main window through Command. Many objects behind the windows are
// singletons that outlive a test, so tests that change them put them back themselves.
class SideWindows : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(LoadSkinWindowResources());
        StartClient();
        wxTheApp->SetTopWindow(m_top);
    }
    void TearDown() override {
        // Destroy only queues a top-level window, so the list can be walked while its windows are
        // being closed. The main window and m_top are left to the code that owns them.
        for (wxWindow* w : wxTopLevelWindows)
            if (w != m_top && w != MainWindow()) w->Destroy();
        // The queued work runs before the session is ended, so that windows don't outlive the
        // session they belong to.
        PumpPending();
        talvix::test::EndSignedInSession();
        ShellFixture::TearDown();
    }
    /// Sends the menu command of `name` to the main window as a click would;
    /// false when the menu provider was handed it too.
    bool Command(const char* name) {
        // ProcessEvent runs the handlers before it returns, so a command passed on to the menu
        // provider shows in the counter at once. The result doesn't tell whether a handler did
        // anything, which is why the tests look for the window afterwards.
        const int before = DaxMenuProvider::GetInstance()->GetDealtCount();
        wxCommandEvent click(wxEVT_MENU, wxXmlResource::GetXRCID(name));
        click.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(click);
        return DaxMenuProvider::GetInstance()->GetDealtCount() == before;
    }
};

// ---- user search ----

TEST_F(SideWindows, UserSearchMatchesTextLiterallyPagesAndOpensAChat) {
    DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/desk");
    DaxPeopleStore* store = OrgUtil::PeopleStore();
    ASSERT_NE(store, nullptr);
    // The names hold % and _, which are wildcards in an SQL LIKE pattern. Taken as a pattern, "%"
    // would find all four users and "a_b" would also find axb. The users of east.example.org go
    // under a key of their own, so that a search without a server must not find them.
    ASSERT_TRUE(store->Save(OrgUtil::StoreKey(wxEmptyString), {{"d1", "Sales", "", "1"}},
                            {{"pct@example.org", "100% sure", "", "d1", "", "", "1"},
                             {"under@example.org", "a_b", "", "d1", "", "", "2"},
                             {"axb@example.org", "axb", "", "d1", "", "", "3"},
                             {"zed@example.org", "Zed", "Lead", "d1", "", "", "4"}}));
    ASSERT_TRUE(store->Save("east.example.org", {}, {{"far@east.example.org", "Far Away", "", "", "", "", "1"}}));

    ASSERT_TRUE(Command("buddy_find"));
    DebtSearchFrame* search = DebtSearchFrame::Find();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsShown());

    struct Case {
        const char* text;
        const char* server;
        std::vector<wxString> jids;  // in the order shown (by name)
    };
    // "A" finds a_b by its name and axb by name and account. Every account ends in example.org,
    // which has an "a" too, so a search that looked at the server part would return all four
    // users.
    const Case cases[] = {
        {"%", "", {"pct@example.org"}},
        {"_", "", {"under@example.org"}},
        {"a_b", "", {"under@example.org"}},
        {"A", "", {"under@example.org", "axb@example.org"}},  // names and accounts, any case
        {"under", "", {"under@example.org"}},                 // the account
        {"example", "", {}},                                  // never the server part
        {"far", "", {}},                                      // another server's user
        {"far", "east.example.org", {"far@east.example.org"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The last two arguments are the start and the page size. Twenty is more than the stored
        // users, so each row sees its whole result. The results are read straight after the call,
        // without waiting for events.
        search->SearchUserOffline(c.text, 0, 6, c.server, "0", "20");
        std::vector<wxString> got;
        for (const OrgUserRecord& user : search->GetResults()) got.push_back(user.jid);
        EXPECT_EQ(got, c.jids);
        if (c.jids.empty()) {
            EXPECT_EQ(search->GetStatusText(), "No user found.");
        }
    }

    // Pages: two at a time, the list shows the department's name.
    search->SearchUserOffline("", 0, 6, "", "2", "2");
    // Starting at 2 skips "100% sure" and "a_b", which leaves axb and Zed. The start counts from
    // zero but the status text counts from one, hence "Users 3 to 4". The size is asserted because
    // the lines below index into the results.
    ASSERT_EQ(search->GetResults().size(), 2u);
    EXPECT_EQ(search->GetResults()[0].jid, "axb@example.org");  // "100% sure" < "a_b" < "axb" < "Zed"
    EXPECT_EQ(search->GetStatusText(), "Users 3 to 4");
    wxListCtrl* list = FindChild<wxListCtrl>(search);
    ASSERT_NE(list, nullptr);
    // The users store only the department id d1, so the text "Sales" shows that the id was looked
    // up among the departments.
    EXPECT_EQ(list->GetItemText(1, 2), "Sales");

    // A double click on a row opens the chat with that user.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activate.SetEventObject(list);
    // The row counts within the page shown. Row 1 of this page is Zed, while row 1 of the whole
    // result would be a_b, so a mix-up of the two would open the wrong chat.
    activate.m_itemIndex = 1;
    list->GetEventHandler()->ProcessEvent(activate);
    DaxChatRoom* room = MessageManager::GetInstance()->FindSingleRoom("zed@example.org");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return room->IsShown(); }, kSlowWaitMs));

    // The search box's call: initial text and another server, kept for the search.
    search->SetInitContent("zed", 0, 6, 0);
    search->SetServerContent(0, "east.example.org");
    EXPECT_EQ(search->GetSearchText(), "zed");
    EXPECT_EQ(search->GetServer(), "east.example.org");
}

TEST_F(SideWindows, HeadPictureChangeShowsTheTalkHeadOnTop) {
    // Saving a PNG needs its image handler. The test looks for it first, because another test in
    // the same process may have registered the handlers already.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    const wxString good = wxString::FromUTF8(m_home.c_str()) + "/head.png";
    const wxString broken = wxString::FromUTF8(m_home.c_str()) + "/broken.png";
    wxImage picture(40, 40);
    picture.SetRGB(wxRect(0, 0, 40, 40), 200, 30, 30);
    ASSERT_TRUE(picture.SaveFile(good, wxBITMAP_TYPE_PNG));
    // The temporary file object closes at the end of the statement, so the text is on disk before
    // the window tries to load it as a picture.
    ASSERT_TRUE(wxFFile(broken, "w").Write("not a picture"));
    struct Case {
        wxString file;
        bool picture;
    };
    // The window must come up for all three files, and only HasPicture differs. The good file goes
    // first, so a picture left over from it would make the next two rows fail.
    for (const Case& c : {Case{good, true}, Case{broken, false}, Case{"/no/such/head.png", false}}) {
        SCOPED_TRACE(c.file);
        wxCommandEvent changed(talEVT_HEADICON_CHANGED);
        changed.SetString(c.file);
        // The window is looked up right after the event is sent, so it must exist by then. Only
        // its appearance on screen is waited for.
        DaxJabberEventCenter::GetInstance()->SendEvent(changed, 0);
        DaxTalkHeadFrame* head = DaxTalkHeadFrame::Find();
        ASSERT_NE(head, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return head->IsShown(); }, kSlowWaitMs));
        EXPECT_TRUE(head->HasFlag(wxSTAY_ON_TOP));
        EXPECT_EQ(head->HasPicture(), c.picture);
    }
}

TEST_F(SideWindows, OuterLinksKeepOnlyLinksAndOpenThroughTheDesktop) {
    DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/desk");
    // The user's folder is asked for after the account is set and is created here, because the
    // links file is written before any window has had a reason to make the folder.
    const wxString folder = DaxJabberJob::GetInstance()->GetUserLocal();
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    const wxString doc = folder + "/handbook.txt";
    ASSERT_TRUE(wxFFile(doc, "w").Write("read me"));
    // Only Intranet and Handbook may survive loading. The others fail for different reasons:
    // another scheme, a relative path, a file that doesn't exist, and a web address followed by a
    // blank and a shell command. The last one shows that checking only the start of the address is
    // not enough.
    ASSERT_TRUE(wxFFile(OuterLinkerManager::LinksFile(), "w")
                    .Write("[link1]\nname=Intranet\naddress=https://intranet.example.org/\n"
                           "[link2]\nname=Script\naddress=javascript:alert(1)\n"
                           "[link3]\nname=Relative\naddress=bin/run.sh\n"
                           "[link4]\nname=Handbook\naddress=" + doc + "\n"
                           "[link5]\nname=Gone\naddress=/no/such/file\n"
                           "[link6]\nname=Command\naddress=http://x.example.org/ ; rm -rf ~\n"));
    std::vector<wxString> opened;
    // Replaces the real opener with one that notes the address and reports success, so no browser
    // starts. It refers to the local list and must be taken out again before the test ends.
    OuterLinkerManager::GetInstance()->SetOpener([&](const wxString& address, wxWindow*) {
        opened.push_back(address);
        return true;
    });

    ASSERT_TRUE(Command("external_manager"));
    OuterLinkerSettingFrm* settings = OuterLinkerSettingFrm::Find();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsShown());
    // Reads the names from the window's edited list on each call, and not from the manager's list.
    const auto names = [&] {
        std::vector<wxString> out;
        for (const OuterLink& link : settings->GetEdited()) out.push_back(link.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<wxString>{"Intranet", "Handbook"}));

    EXPECT_FALSE(settings->AddLink("Shell", "sh -c 'touch /tmp/x'"));
    EXPECT_EQ(settings->GetStatusText(), "A link is a web address (http, https) or a file on this computer.");
    // A link without a name takes its address as the name, and the blanks around the address are
    // cut off. Both show in the name checked after reloading.
    EXPECT_TRUE(settings->AddLink("", " http://wiki.example.org/start "));
    // Index 0 is Intranet, so Handbook and the new wiki link remain, in that order.
    EXPECT_TRUE(settings->RemoveLink(0));
    ASSERT_TRUE(settings->SaveLinks());
    struct stat info {};
    ASSERT_EQ(stat(OuterLinkerManager::LinksFile().fn_str(), &info), 0);
    // The saved links are readable and writable for their owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Read back from the file as the next sign-in does.
    ASSERT_TRUE(OuterLinkerManager::GetInstance()->Load());
    const auto& links = OuterLinkerManager::GetInstance()->GetLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].address, doc);
    EXPECT_EQ(links[1].name, "http://wiki.example.org/start");

    // Open checks the address itself and doesn't rely on the link having passed AddLink or Load.
    // The script link is built by hand here, gets false and never reaches the opener, so the list
    // holds one address.
    EXPECT_TRUE(OuterLinkerManager::GetInstance()->Open(links[1], settings));
    EXPECT_FALSE(OuterLinkerManager::GetInstance()->Open(OuterLink{"Script", "javascript:alert(1)"}, settings));
    EXPECT_EQ(opened, (std::vector<wxString>{"http://wiki.example.org/start"}));
    // The manager outlives the test, but the opener refers to the local list, so it has to go
    // before that list does.
    OuterLinkerManager::GetInstance()->SetOpener({});
    OuterLinkerManager::GetInstance()->Release();
}

TEST_F(SideWindows, SubscribedBusinessAndFaxOpenTheirPagesOnlyWhenConfigured) {
    MyWebManager* links = MyWebManager::GetInstance();
    links->Clear();
    const int faxId = wxXmlResource::GetXRCID("operator_fax_send");
    // Asks the main window for the state of the fax entry, as wxWidgets does before it shows a
    // menu, and hands back the event so that the answer can be read.
    const auto update = [&] {
        wxUpdateUIEvent event(faxId);
        event.SetEventObject(MainWindow());
        MainWindow()->GetEventHandler()->ProcessEvent(event);
        return event;
    };
    // Without the links nothing opens and the fax entry is disabled.
    const size_t pages = Windows<HtmlFrame>().size();
    ASSERT_TRUE(Command("operator_sub_business"));
    ASSERT_TRUE(Command("operator_fax_send"));
    EXPECT_EQ(Windows<HtmlFrame>().size(), pages);
    wxUpdateUIEvent disabled = update();
    // GetSetEnabled tells whether the handler set a state at all, and GetEnabled tells which one.
    // Both are needed, because an event that nobody touched would not disable the entry.
    EXPECT_TRUE(disabled.GetSetEnabled());
    EXPECT_FALSE(disabled.GetEnabled());

    // The addresses point to this computer, and the checks look at the windows and their
    // addresses, not at a loaded page.
    links->SetLinks({{"subbusiness", "http://127.0.0.1:9/sub"}, {"fax", "http://127.0.0.1:9/fax?box=1"}});
    EXPECT_FALSE(update().GetSetEnabled());  // left alone
    ASSERT_TRUE(Command("operator_sub_business"));
    HtmlFrame* business = nullptr;
    // Windows also returns classes derived from HtmlFrame and frames opened earlier, so the right
    // one is picked by its title.
    for (HtmlFrame* frame : Windows<HtmlFrame>())
        if (frame->GetTitle() == "Subscribe business") business = frame;
    ASSERT_NE(business, nullptr);
    EXPECT_TRUE(business->IsShown());
    EXPECT_EQ(business->GetSize(), wxSize(500, 400));

    ASSERT_TRUE(Command("operator_fax_send"));
    const auto faxes = Windows<DaxFaxFrm>();
    ASSERT_EQ(faxes.size(), 1u);
    EXPECT_EQ(faxes[0]->GetAddress(), "http://127.0.0.1:9/fax?box=1");
    // A receiver rides encoded in the address.
    DaxFaxFrm* toOne = DaxFaxFrm::SendFaxFrm("+1 555/0100&x");
    // The configured address already has a query, so the receiver is joined with "&to=". That
    // start is 32 characters long, and Mid(30) begins at "o=", behind the joining ampersand. A
    // blank or "&x" found from there on can therefore only come from a receiver that was not
    // encoded.
    ASSERT_NE(toOne, nullptr);
    EXPECT_TRUE(toOne->GetAddress().StartsWith("http://127.0.0.1:9/fax?box=1&to=")) << toOne->GetAddress();
    EXPECT_FALSE(toOne->GetAddress().Mid(30).Contains(" ") || toOne->GetAddress().Mid(30).Contains("&x"));
    links->Clear();
}

// ---- video conferences, the file manager, phone records ----

/// Answers the video-provider question with a fixed number while it lives.
class VideoProvider : public Interceptor {
public:
    // The answer holds from construction to destruction, so a test declares the object before it
    // sends the command.
    explicit VideoProvider(int answer) : m_answer(answer) { RegisterInerceptor("GetVideoProvider", this); }
    // The registration holds a pointer to this object, so it has to be withdrawn before the object
    // is gone.
    ~VideoProvider() override { UnRegisterInterceptor(this); }
    int intercept(DefaultInterceptorPoint*) override { return m_answer; }

private:
    int m_answer;
};

/// Picks in the user picker as a user would, then answers `answer`.
class PickerAnswer : public wxModalDialogHook {
public:
    // From here on each modal dialog passes through Enter before it is shown, until the destructor
    // unregisters the hook. Tests keep the object in a scope of its own when a second one follows.
    PickerAnswer(int answer, std::function<void(DaxSelectUser&)> pick) : m_answer(answer), m_pick(std::move(pick)) {
        Register();
    }
    ~PickerAnswer() override { Unregister(); }
    // wxWidgets calls this before it shows a modal dialog. Any result other than wxID_NONE keeps
    // the dialog off the screen and becomes the result of ShowModal, so the picks have to be made
    // on the picker before returning.
    int Enter(wxDialog* dialog) override {
        auto* picker = dynamic_cast<DaxSelectUser*>(dialog);
        // Other dialogs are cancelled and not counted, because an open one would wait for a user
        // and block the run.
        if (!picker) return wxID_CANCEL;
        ++shown;
        title = picker->GetTitle();
        if (m_pick) m_pick(*picker);
        return m_answer;
    }
    // The base class declares this without a body, so it has to be defined, though there is
    // nothing to undo.
    void Exit(wxDialog*) override {}
    int shown = 0;
    wxString title;

private:
    int m_answer;
    std::function<void(DaxSelectUser&)> m_pick;
};

TEST(VideoRooms, MeetingAddressesAndRequests) {
    struct Case {
        const char* page;
        const char* room;
        const char* user;
        const char* address;  // empty: refused
    };
    // Parameters are joined with "&" after a query, with "?" when there is none, and with nothing
    // after a bare "?". They go in front of a "#" part, which would otherwise swallow them. An
    // empty room is left out, and special characters in the values are percent-encoded. Pages
    // other than http and https give an empty address.
    const Case cases[] = {
        {"http://v.example/list?s=1", "", "a\\40b", "http://v.example/list?s=1&username=a%5C40b"},
        {"https://v.example/join", "v7", "alice", "https://v.example/join?room=v7&username=alice"},
        {"http://v.example/j?#top", "a&b", "x y", "http://v.example/j?room=a%26b&username=x%20y#top"},
        {"javascript:alert(1)", "v1", "alice", ""},
        {"file:///etc/passwd", "", "alice", ""},
        {"", "", "alice", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(VideoUnit::MeetingAddress(c.page, c.room, c.user), c.address);
    }
    wxArrayString users, groups, departs;
    users.Add("bob@example.org/desk");
    groups.Add("A & \"B\"");
    departs.Add("d<1>");
    wxXml2Document doc;
    // The names hold characters with a meaning in XML, so the request parses only if they were
    // escaped. The values are then compared in their plain form.
    ASSERT_TRUE(doc.LoadFromString(VideoUnit::BuildRequest("v1", "example.org", users, groups, departs, "Q&A")));
    wxXml2Node room = doc.GetRoot().GetFirstChildElement();
    EXPECT_EQ(room.GetNamespace(), "urn:talvix:videoroom");
    EXPECT_EQ(room.GetPropVal("name"), "Q&A");
    // The call takes users, groups and departments, but the request lists users, departments and
    // then groups. The items are read in that second order.
    wxXml2Node item = room.GetFirstChildElement();
    EXPECT_EQ(item.GetPropVal("jid"), "bob@example.org");  // bare
    item = item.GetNextElement();
    EXPECT_EQ(item.GetPropVal("id"), "d<1>");
    item = item.GetNextElement();
    EXPECT_EQ(item.GetPropVal("name"), "A & \"B\"");
}

TEST(PhoneRecords, LinesRoundTripAndBadLinesAreSkipped) {
    PhoneCallRecord call;
    call.time = wxDateTime(static_cast<time_t>(1765000000));
    call.direction = PhoneCallRecord::Incoming;
    // The tab separates the fields and the line feed ends the record, so both must not stay in the
    // number. Each becomes a blank, which is why "8001  x" has two.
    call.number = "8001\t\nx";
    const std::string line = PhoneRecordStore::FormatLine(call);
    EXPECT_EQ(line, "1765000000\tin\t8001  x\n");
    // The bad lines have no fields, an unknown direction, a negative time and an empty number.
    // They stand between two good ones, so the last record shows that a bad line is skipped and
    // doesn't end the reading.
    const std::string text = line + "junk\n" + "12\tsideways\t8002\n" + "-5\tout\t8003\n" + "13\tout\t\n" +
                             "1765000100\tout\t+1 555 0100\n";
    const std::vector<PhoneCallRecord> records = PhoneRecordStore::Parse(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, "8001  x");
    EXPECT_EQ(records[0].direction, PhoneCallRecord::Incoming);
    EXPECT_EQ(records[1].number, "+1 555 0100");
    EXPECT_EQ(records[1].direction, PhoneCallRecord::Outgoing);
    EXPECT_EQ(records[1].time.GetTicks(), 1765000100);
}

TEST_F(SideWindows, FileManagerIsOneWindowShownCentred) {
    ASSERT_TRUE(Command("operator_filemanage"));
    FileManagerFrame* files = FileManagerFrame::Find();
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->IsShown());
    // With the window minimised, the second command must restore the same one. The pointer and the
    // count together rule out that it was replaced or doubled.
    files->Iconize(true);
    ASSERT_TRUE(Command("operator_filemanage"));
    EXPECT_EQ(FileManagerFrame::Find(), files);
    EXPECT_FALSE(files->IsIconized());
    EXPECT_EQ(Windows<FileManagerFrame>().size(), 1u);
}

TEST_F(SideWindows, PhoneRecordsListTheCallsNewestFirstInANewWindowEachTime) {
    DaxJabberJob::GetInstance()->SetMyJid("alice@example.org/desk");
    // The record file lies in the user's folder, which depends on the account set above, so the
    // folder is made after that and before anything is recorded.
    ASSERT_TRUE(wxFileName::Mkdir(DaxJabberJob::GetInstance()->GetUserLocal(), 0700, wxPATH_MKDIR_FULL));
    // Starts from an empty record, since the exact number of calls is checked below.
    ASSERT_TRUE(PhoneRecordStore::Clear());
    // The soft phone records what it dials and what rings (no phone library loaded here).
    bmPhoneControlCenter* phone = bmPhoneControlCenter::GetInstance();
    wxCommandEvent dial(wxEVT_BUTTON);
    // The number to dial travels in the event's string.
    dial.SetString("8002");
    ASSERT_TRUE(phone->OnCallDial(dial));
    phone->OnPhoneEvent(4, "8003");  // an incoming call
    // Ends the call state that the two calls left behind, so the phone is idle for the rest of the
    // test.
    phone->SetCallState(bmPhoneControlCenter::CALL_NONE);

    ASSERT_TRUE(Command("operator_phone_record"));
    auto windows = Windows<RecendPhoneRecordFrm>();
    ASSERT_EQ(windows.size(), 1u);
    RecendPhoneRecordFrm* first = windows[0];
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetName(), "RecendPhoneRecordFrm");
    // The incoming call was recorded last and so comes first. Both come from the file, which the
    // new window reads.
    ASSERT_EQ(first->GetRecords().size(), 2u);
    EXPECT_EQ(first->GetRecords()[0].number, "8003");
    EXPECT_EQ(first->GetRecords()[0].direction, PhoneCallRecord::Incoming);
    EXPECT_EQ(first->GetRecords()[1].number, "8002");
    struct stat info {};
    ASSERT_EQ(stat(PhoneRecordStore::RecordFile().fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Unlike the file manager, this command opens another window each time, and the first one
    // stays usable.
    ASSERT_TRUE(Command("operator_phone_record"));
    EXPECT_EQ(Windows<RecendPhoneRecordFrm>().size(), 2u);
    // Clearing in the window also empties the stored record, which the Load below checks without
    // the window.
    ASSERT_TRUE(first->ClearRecords());
    EXPECT_TRUE(first->GetRecords().empty());
    EXPECT_EQ(first->GetStatusText(), "No calls yet.");
    EXPECT_TRUE(PhoneRecordStore::Load().empty());
    // At most the newest kMaxRecords stay.
    for (size_t i = 0; i < PhoneRecordStore::kMaxRecords + 3; ++i)
        ASSERT_TRUE(PhoneRecordStore::Add(PhoneCallRecord::Outgoing, wxString::Format("%zu", i)));
    // The loop adds three calls more than the limit, numbered from 0 to kMaxRecords + 2. The
    // oldest three, 0 to 2, are dropped, so the list runs from kMaxRecords + 2 down to 3.
    const auto kept = PhoneRecordStore::Load();
    ASSERT_EQ(kept.size(), PhoneRecordStore::kMaxRecords);
    EXPECT_EQ(kept.front().number, wxString::Format("%zu", PhoneRecordStore::kMaxRecords + 2));
    EXPECT_EQ(kept.back().number, "3");
    DaxJabberJob::GetInstance()->SetMyJid(wxEmptyString);
}

TEST_F(SideWindows, ConferenceWindowsOfProviderTwoLoadOnlyWhenPrepared) {
    // With answer 2 the video commands use the two DaxKamvu windows. Without this object the same
    // command asks for members, as the next test shows.
    VideoProvider provider(2);
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->SetMyJid("alice@example.org/desk");
    // The addresses are emptied because the job object is shared with other tests, and the first
    // half needs them unset.
    job->SetCreatemeetingUrl(wxEmptyString);
    job->SetJoinmeetingUrl(wxEmptyString);
    BoxCatcher boxes;
    // Not prepared: each window is only brought forward.
    ASSERT_TRUE(Command("operator_createvideo"));
    ASSERT_TRUE(Command("operator_videolist"));
    ASSERT_NE(DaxKamvuFrm::Find(), nullptr);
    ASSERT_NE(DaxKamvuFrm1::Find(), nullptr);
    EXPECT_TRUE(DaxKamvuFrm::Find()->IsShown());
    EXPECT_TRUE(DaxKamvuFrm1::Find()->IsShown());
    EXPECT_TRUE(DaxKamvuFrm::Find()->GetAddress().empty());
    EXPECT_TRUE(DaxKamvuFrm1::Find()->GetAddress().empty());
    EXPECT_TRUE(boxes.boxes.empty());  // never the picker or a box

    job->SetCreatemeetingUrl("http://127.0.0.1:9/create");
    job->SetJoinmeetingUrl("http://127.0.0.1:9/list?s=1");
    ASSERT_TRUE(Command("operator_createvideo"));
    // The user name is the part of the account before the "@", so neither server nor resource
    // appears in the address.
    EXPECT_EQ(DaxKamvuFrm::Find()->GetAddress(), "http://127.0.0.1:9/create?username=alice");
    // Kept to show that the command loads the existing list window and doesn't make a second one.
    DaxKamvuFrm1* list = DaxKamvuFrm1::Find();
    ASSERT_TRUE(Command("operator_videolist"));
    EXPECT_EQ(DaxKamvuFrm1::Find(), list);
    EXPECT_EQ(list->GetAddress(), "http://127.0.0.1:9/list?s=1&username=alice");
    EXPECT_EQ(list->GetSize(), wxSize(630, 400));
    EXPECT_TRUE(boxes.boxes.empty());
    // The job object outlives the test, so the addresses and the account are cleared for the tests
    // that follow.
    job->SetCreatemeetingUrl(wxEmptyString);
    job->SetJoinmeetingUrl(wxEmptyString);
    job->SetMyJid(wxEmptyString);
}

TEST_F(SideWindows, NewConferenceAsksForMembersAndNeedsTheServer) {
    BoxCatcher boxes;
    {
        // Cancelled, or nobody chosen: nothing is asked of anyone.
        PickerAnswer cancel(wxID_CANCEL, nullptr);
        ASSERT_TRUE(Command("operator_createvideo"));
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(cancel.title, "Select User:");
    }
    {
        // OK with an empty choice must end like Cancel. The first hook has left its scope by now,
        // so the picker is counted by this one alone.
        PickerAnswer nobody(wxID_OK, nullptr);
        ASSERT_TRUE(Command("operator_createvideo"));
        EXPECT_EQ(nobody.shown, 1);
    }
    EXPECT_TRUE(boxes.boxes.empty());
    // No request may be left open, as nothing was sent that could be answered.
    EXPECT_FALSE(VideoUnit::GetInstance()->IsWaiting());
}

TEST(BroadcastProtocol, RequestsEscapeTextAndListsRoundTrip) {
    BroadcastDraft draft;
    draft.title = "Q&A \"now\"";
    // XML 1.0 doesn't allow the character 0x01 even in escaped form, so it has to be dropped,
    // while the "<" is escaped and comes back.
    draft.body = "a < b\x01";
    draft.users.Add("bob@example.org");
    draft.departments.Add("d1");
    draft.groups.Add("Friends & Family");
    draft.at = talvix::broadcast::ParseTime("2026-12-15T08:00:00Z");
    ASSERT_TRUE(draft.at.IsValid());
    const wxString xml = talvix::broadcast::BuildSend("i1", "example.org", draft);
    wxXml2Document doc;
    ASSERT_TRUE(doc.LoadFromString(xml)) << xml;
    wxXml2Node b = doc.GetRoot().GetFirstChildElement();
    EXPECT_EQ(b.GetNamespace(), talvix::broadcast::kNamespace);
    EXPECT_EQ(b.GetPropVal("title"), draft.title);
    EXPECT_EQ(b.GetPropVal("at"), "2026-12-15T08:00:00Z");
    // Read back as the server lists it: same receivers, the text without the control character.
    b.SetProperty("id", "t1");
    wxXml2Document list;
    // The second entry has no id and so could never be cancelled. It must be skipped, which leaves
    // one item.
    ASSERT_TRUE(list.LoadFromString("<broadcasts xmlns='urn:talvix:broadcast'>" + b.ToString() +
                                    "<broadcast title='no id'/></broadcasts>"));
    const std::vector<BroadcastDraft> items = talvix::broadcast::ParseList(list.GetRoot());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, "t1");
    EXPECT_EQ(items[0].body, "a < b");
    EXPECT_EQ(items[0].groups, draft.groups);
    EXPECT_EQ(items[0].users, draft.users);
    EXPECT_EQ(items[0].departments, draft.departments);
    EXPECT_TRUE(items[0].at.IsEqualTo(draft.at));
    // The whole text has to fit the format: an empty one, one with a blank and no zone, and one
    // with something after the Z are all refused.
    for (const char* bad : {"", "2026-12-15 08:00:00", "2026-12-15T08:00:00Zjunk"})
        EXPECT_FALSE(talvix::broadcast::ParseTime(bad).IsValid()) << bad;
}

// ---- against the server: broadcasts, the room list ----

const char* const kFixture = R"json({
  "departments": [{"id": "d1", "name": "Sales", "parent": "", "order": "1"},
                  {"id": "d2", "name": "Sales East", "parent": "d1", "order": "2"},
                  {"id": "d3", "name": "Support", "parent": "", "order": "3"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d3", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d3", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d2", "order": "3"},
    "dave@localhost": {"name": "Dave", "depart": "d3", "order": "4"},
    "erin@localhost": {"name": "Erin", "depart": "d3", "order": "5"}
  }
})json";

// Runs the window tests against a real XMPP server. In the organisation above, d2 lies under d1
// and only carol belongs to it, while the other four are in d3. The receiver lists expected below
// follow from that.
class WithServer : public SuiteProsody<WithServer, SideWindows> {
public:
    static ProsodyOptions ServerOptions() {
        return SuiteServerOptions({"alice", "bob", "carol", "dave", "erin"}, kFixture);
    }

protected:
    void SetUp() override {
        // A fatal failure inside a called function only leaves that function. This wrapper ends
        // SetUp as well, so nothing goes on without a server.
        ASSERT_NO_FATAL_FAILURE(SuiteProsody::SetUp());
        talvix::test::ForgetOrganisation();
    }
    static bool SignIn() { return talvix::test::SignIn(*s_server, "alice", kSuitePassword); }
    /// The receivers the module logged for broadcast `id`.
    static std::string DeliveredTo(const std::string& id) {
        // Reads the log afresh on each call and takes the first line for this id. "-" means that
        // no such line exists, which differs from a line with an empty list.
        std::istringstream log(s_server->Log());
        const std::regex line("talvix-broadcast " + id + " from \\S+ to ([^\\r\\n]*)");
        std::string text;
        std::smatch m;
        while (std::getline(log, text))
            if (std::regex_search(text, m, line)) return m[1];
        return "-";
    }
    // Takes the id from a raw stanza with either kind of quote, since the server may write both.
    // The result is empty when there is none.
    static std::string BroadcastIdIn(const std::string& message) {
        std::smatch m;
        return std::regex_search(message, m, std::regex("id=['\"](b[0-9]+|t[0-9]+)['\"]")) ? std::string(m[1]) : "";
    }
};

TEST_F(WithServer, ReachNamedUsersDepartmentMembersAndGroupMembersOnce) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    auto dave = Peer("dave");
    // The others must be connected before the broadcast is sent, since the test waits for it on
    // their connections.
    ASSERT_TRUE(bob && carol && dave);
    ASSERT_TRUE(SignIn());
    // dave is in alice's contact group "Friends"; bob is named twice over (user and group).
    for (const char* contact : {"dave@localhost", "bob@localhost"})
        ASSERT_TRUE(DaxJabberJob::GetInstance()->StringSend(
            "<iq type='set' id='r-" + wxString(contact) + "'><query xmlns='jabber:iq:roster'><item jid='" +
            wxString(contact) + "'><group>Friends</group></item></query></iq>"));

    ASSERT_TRUE(Command("operator_broadcast_send"));
    const auto frames = Windows<DaxBroadcastFrm>();
    ASSERT_EQ(frames.size(), 1u);
    DaxBroadcastFrm* frame = frames[0];
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->IsTimed());
    // Without receivers the window refuses by itself, so the status is there at once and needs no
    // waiting.
    EXPECT_FALSE(frame->Send());
    EXPECT_EQ(frame->GetStatusText(), "Choose the receivers first.");

    wxArrayString users, departs, groups;
    users.Add("bob@localhost");
    departs.Add("d1");
    groups.Add("Friends");
    // bob comes by name and through Friends, dave through Friends, and carol through d2, which
    // lies under d1. That makes three users, with bob counted once.
    frame->SetReceivers(users, departs, groups);
    frame->SetText("Notice", "Maintenance tonight");
    ASSERT_TRUE(frame->Send());
    // The server's answer arrives later, so the status is waited for and then compared in full.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetStatusText().StartsWith("Sent to "); }, kSlowWaitMs));
    EXPECT_EQ(frame->GetStatusText(), "Sent to 3 users.") << s_server->Log();

    const auto isBroadcast = [](const std::string& m) { return Has(m, "Maintenance tonight") && Has(m, "broadcast"); };
    // The wait returns an empty string when its time is up, so an empty result means that the
    // message never came.
    const std::string atBob = bob->WaitForMessage(isBroadcast, kSlowWaitMs);
    ASSERT_FALSE(atBob.empty());
    EXPECT_TRUE(Has(atBob, "alice@localhost"));
    EXPECT_FALSE(carol->WaitForMessage(isBroadcast, kSlowWaitMs).empty());  // Sales East lies under Sales
    EXPECT_FALSE(dave->WaitForMessage(isBroadcast, kSlowWaitMs).empty());
    // Each once; erin (another department, no group) is not among them.
    EXPECT_EQ(DeliveredTo(BroadcastIdIn(atBob)), "bob@localhost carol@localhost dave@localhost");
}

TEST_F(WithServer, TimedBroadcastWaitsIsListedAndCancelled) {
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(Command("operator_timer_broadcast_send"));
    const auto frames = Windows<DaxBroadcastFrm>();
    ASSERT_EQ(frames.size(), 1u);
    DaxBroadcastFrm* frame = frames[0];
    ASSERT_TRUE(frame->IsTimed());
    wxArrayString users;
    users.Add("erin@localhost");
    frame->SetReceivers(users, {}, {});
    frame->SetText("Later", "Tomorrow's plan");
    // A time in the past is refused in the window. Two hours ahead, used next, is far enough that
    // the broadcast can't fall due while the test runs.
    frame->SetTime(wxDateTime::Now() - wxTimeSpan::Hours(2));
    EXPECT_FALSE(frame->Send());
    EXPECT_EQ(frame->GetStatusText(), "Choose a time in the future.");
    frame->SetTime(wxDateTime::Now() + wxTimeSpan::Hours(2));
    ASSERT_TRUE(frame->Send());
    ASSERT_TRUE(PumpUntil([&] { return frame->GetStatusText().StartsWith("It will be sent at "); }, kSlowWaitMs))
        << frame->GetStatusText();

    ASSERT_TRUE(Command("operator_timer_broadcast_mgr"));
    TimerBroadcastListFrm* list = TimerBroadcastListFrm::GetInstance();
    EXPECT_TRUE(list->IsShown());
    ASSERT_TRUE(PumpUntil([&] { return list->GetItems().size() == 1; }, kSlowWaitMs));
    const BroadcastDraft waiting = list->GetItems()[0];
    EXPECT_EQ(waiting.body, "Tomorrow's plan");
    EXPECT_EQ(waiting.users, users);
    // Compared with one hour and not with the two that were set, which leaves room for time passed
    // and for lost fractions of a second.
    EXPECT_TRUE(waiting.at.IsLaterThan(wxDateTime::Now() + wxTimeSpan::Hour()));

    // Read before cancelling, so that the wait below needs a new load from the server as well as
    // an empty list.
    const int loads = list->GetLoadCount();
    ASSERT_TRUE(list->CancelBroadcast(waiting.id));
    ASSERT_TRUE(PumpUntil([&] { return list->GetLoadCount() > loads && list->GetItems().empty(); }, kSlowWaitMs));
    EXPECT_TRUE(Has(s_server->Log(), "talvix-broadcast " + waiting.id.ToStdString() + " cancelled"));
    EXPECT_EQ(DeliveredTo(waiting.id.ToStdString()), "-");
}

TEST_F(WithServer, ServerRefusesBadRequestsAndSendsTimedOnesAtTheirTime) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    struct Case {
        const char* payload;
        const char* condition;
    };
    // The rows are an empty text, a user of another server, an unknown department, an unreadable
    // time and the cancelling of an id that doesn't exist. They go out as raw stanzas, so the
    // checks in the client's windows can't stop them and the server has to refuse.
    const Case cases[] = {
        {"<broadcast xmlns='urn:talvix:broadcast'><user jid='carol@localhost'/><body></body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast'><user jid='carol@elsewhere.org'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast'><department id='nobody-here'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcast xmlns='urn:talvix:broadcast' at='soon'><user jid='carol@localhost'/><body>x</body></broadcast>", "bad-request"},
        {"<broadcasts xmlns='urn:talvix:broadcast'><cancel id='t999'/></broadcasts>", "item-not-found"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // Each request gets its own id, so a late answer to an earlier row can't be taken for this
        // one. The quotes in the comparison keep bad1 from matching a longer id.
        const std::string id = "bad" + std::to_string(++n);
        bob->Send("<iq type='set' id='" + id + "' to='localhost'>" + std::string(c.payload) + "</iq>");
        const std::string reply = bob->WaitForIq([&](const std::string& iq) { return Has(iq, "'" + id + "'") || Has(iq, "\"" + id + "\""); }, kSlowWaitMs);
        EXPECT_TRUE(Has(reply, "error") && Has(reply, c.condition)) << reply;
    }
    // A timed one a moment ahead: listed while it waits, then delivered.
    const std::string at = talvix::broadcast::FormatTime(wxDateTime::Now() + wxTimeSpan::Seconds(3)).ToStdString();
    bob->Send("<iq type='set' id='soon1' to='localhost'><broadcast xmlns='urn:talvix:broadcast' at='" + at +
              "'><user jid='carol@localhost'/><body>In a moment</body></broadcast></iq>");
    // The server accepts the request before the time has come, and its answer carries the
    // broadcast id that is looked up in the log below.
    const std::string accepted = bob->WaitForIq([](const std::string& iq) { return Has(iq, "soon1"); }, kSlowWaitMs);
    ASSERT_TRUE(Has(accepted, "result")) << accepted;
    EXPECT_FALSE(carol->WaitForMessage([](const std::string& m) { return Has(m, "In a moment"); }, kSlowWaitMs).empty());
    EXPECT_EQ(DeliveredTo(BroadcastIdIn(accepted)), "carol@localhost");
}

TEST_F(WithServer, RoomListShowsTheServiceRoomsAndEntersOne) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    // Entering a room that doesn't exist creates it and makes bob its owner, which he must be to
    // send the configuration that follows.
    bob->Send("<presence to='planning@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc'/></presence>");
    // Rooms are hidden by default: bob makes his public.
    bob->Send("<iq type='set' id='cfg1' to='planning@conference.localhost'><query "
              "xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE'>"
              "<value>http://jabber.org/protocol/muc#roomconfig</value></field><field var='muc#roomconfig_publicroom'>"
              "<value>1</value></field></x></query></iq>");
    bob->Send("<iq type='get' id='rooms1' to='conference.localhost'><query xmlns='http://jabber.org/protocol/disco#items'/></iq>");
    // bob asks for the list himself before alice signs in. If the room is missing here, the fault
    // lies in the setup and not in the client's window.
    const std::string rooms = bob->WaitForIq([](const std::string& iq) { return Has(iq, "rooms1"); }, kSlowWaitMs);
    ASSERT_TRUE(Has(rooms, "planning@")) << rooms;
    ASSERT_TRUE(SignIn());

    ASSERT_TRUE(Command("operator_multalklist"));
    MulTalkListFrame* list = MulTalkListFrame::Find();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsShown());
    // An empty list can mean that nothing has loaded yet, so the load count is waited for before
    // the rooms are counted.
    ASSERT_TRUE(PumpUntil([&] { return list->GetLoadCount() > 0; }, kSlowWaitMs)) << list->GetStatusText();
    ASSERT_EQ(list->GetRooms().size(), 1u) << list->GetStatusText();
    EXPECT_EQ(list->GetRooms()[0].jid, "planning@conference.localhost");

    // A double click enters the room: bob's line reaches alice's room window.
    wxListCtrl* rows = FindChild<wxListCtrl>(list);
    ASSERT_NE(rows, nullptr);
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, rows->GetId());
    activate.SetEventObject(rows);
    activate.m_itemIndex = 0;
    rows->GetEventHandler()->ProcessEvent(activate);
    DaxChatRoom* room = MessageManager::GetInstance()->FindChatRoom("planning@conference.localhost");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return room->IsShown(); }, kSlowWaitMs));
    // Searches all lines of the room window, because other lines may stand before or after bob's.
    const auto heard = [&] {
        for (const auto& line : room->GetLines())
            if (line.text.Contains("hello room")) return true;
        return false;
    };
    // alice's presence may reach the service after bob's line: he says it again until she hears it.
    bool got = false;
    // Up to 60 tries with a wait of one second each, so the test gives up after about a minute.
    for (int i = 0; i < 60 && !got; ++i) {
        bob->Send("<message to='planning@conference.localhost' type='groupchat'><body>hello room</body></message>");
        got = PumpUntil(heard, 1000);
    }
    EXPECT_TRUE(got);
}

TEST_F(WithServer, NewConferenceInvitesTheChosenMembersAndOpensTheRoom) {
    auto bob = Peer("bob");
    auto carol = Peer("carol");
    ASSERT_TRUE(bob && carol);
    ASSERT_TRUE(SignIn());
    DaxJabberJob::GetInstance()->SetJoinmeetingUrl("http://127.0.0.1:9/meet?s=1");
    // The picker shows the stored organisation.
    ASSERT_TRUE(OrgUtil::PeopleStore()->Save(
        OrgUtil::StoreKey(wxEmptyString),
        {{"d1", "Sales", "", "1"}, {"d2", "Sales East", "d1", "2"}, {"d3", "Support", "", "3"}},
        {{"alice@localhost", "Alice Archer", "", "d3", "", "", "1"},
         {"bob@localhost", "Bob Builder", "", "d3", "", "", "2"},
         {"carol@localhost", "Carol", "", "d2", "", "", "3"}}));
    // The page opens in a QInfoFrame, and others may be open already, so only the increase is
    // checked.
    const size_t framesBefore = Windows<QInfoFrame>().size();
    bool picked = false;
    // Runs while the command is being handled, so the flag is set when Command returns. bob is
    // chosen by name and carol only through her department d2.
    PickerAnswer choose(wxID_OK, [&](DaxSelectUser& picker) {
        picked = picker.SelectUser("bob@localhost") && picker.SelectDepart("d2");
    });
    ASSERT_TRUE(Command("operator_createvideo"));
    ASSERT_TRUE(picked);

    const auto isInvite = [](const std::string& m) { return Has(m, "urn:talvix:videoroom"); };
    const std::string atBob = bob->WaitForMessage(isInvite, kSlowWaitMs);
    ASSERT_FALSE(atBob.empty()) << s_server->Log();
    EXPECT_TRUE(Has(atBob, "creator='alice@localhost'") || Has(atBob, "creator=\"alice@localhost\"")) << atBob;
    EXPECT_FALSE(carol->WaitForMessage(isInvite, kSlowWaitMs).empty());  // a member of the department
    std::smatch m;
    // The room's id is taken from bob's invitation, and the log line and the page address must
    // then name the same one.
    ASSERT_TRUE(std::regex_search(atBob, m, std::regex("id=['\"](v[0-9]+)['\"]"))) << atBob;
    const std::string room = m[1];
    // The creator is never invited; the module names the two others.
    EXPECT_TRUE(Has(s_server->Log(), "talvix-videoroom " + room + " from alice@localhost to bob@localhost carol@localhost"))
        << s_server->Log();

    // The room's meeting page opens for alice.
    const wxString expected = "http://127.0.0.1:9/meet?s=1&room=" + wxString(room) + "&username=alice";
    QInfoFrame* opened = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Compares the full address, so an older frame or a page for another room doesn't
            // count.
            for (QInfoFrame* frame : Windows<QInfoFrame>())
                if (frame->GetUrl() == expected) opened = frame;
            return opened != nullptr;
        },
        kSlowWaitMs));
    EXPECT_EQ(Windows<QInfoFrame>().size(), framesBefore + 1);
    EXPECT_FALSE(VideoUnit::GetInstance()->IsWaiting());
    DaxJabberJob::GetInstance()->SetJoinmeetingUrl(wxEmptyString);
}

TEST_F(WithServer, VideoRoomRefusalsReachTheUser) {
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    struct Case {
        const char* payload;
        const char* condition;
    };
    // Refused are a user of another server, a conference with only its creator, a group without a
    // name and a request that names nobody.
    const Case cases[] = {
        {"<videoroom xmlns='urn:talvix:videoroom'><user jid='carol@elsewhere.org'/></videoroom>", "bad-request"},
        {"<videoroom xmlns='urn:talvix:videoroom'><user jid='bob@localhost'/></videoroom>", "bad-request"},  // only himself
        {"<videoroom xmlns='urn:talvix:videoroom'><group name=''/></videoroom>", "bad-request"},
        {"<videoroom xmlns='urn:talvix:videoroom'/>", "bad-request"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const std::string id = "vbad" + std::to_string(++n);
        bob->Send("<iq type='set' id='" + id + "' to='localhost'>" + std::string(c.payload) + "</iq>");
        const std::string reply = bob->WaitForIq(
            [&](const std::string& iq) { return Has(iq, "'" + id + "'") || Has(iq, "\"" + id + "\""); }, kSlowWaitMs);
        EXPECT_TRUE(Has(reply, "error") && Has(reply, c.condition)) << reply;
    }
    // The client tells its user why.
    ASSERT_TRUE(SignIn());
    BoxCatcher boxes;
    wxArrayString users;
    users.Add("nobody@elsewhere.org");
    // A result that isn't empty shows that the request went out. The refusal comes later from the
    // server, so the message box has to be waited for.
    ASSERT_FALSE(VideoUnit::GetInstance()->CreateAutoVideoRoom(users, {}, {}, wxEmptyString).empty());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, kSlowWaitMs));
    EXPECT_TRUE(boxes.boxes[0].text.StartsWith("The video conference could not be created: ")) << boxes.boxes[0].text;
    // A refusal must end the waiting too, and not only a created room.
    EXPECT_FALSE(VideoUnit::GetInstance()->IsWaiting());
}

TEST_F(WithServer, OrganisationDownloadFromTheMenuFinishesAndSavesTheTime) {
    ASSERT_TRUE(SignIn());
    OrgDownload* download = OrgDownload::GetInstance();
    // A download that is still running has to end first, or its end could be taken for that of the
    // download started from the menu.
    ASSERT_TRUE(PumpUntil([&] { return !download->IsRunning(); }, kSlowWaitMs));
    const wxString server = DaxJabberJob::GetInstance()->GetServername();
    // The stored time is set back to zero, so a value not below the time taken next can only come
    // from this download.
    OrgUtil::GetInstance()->SetOrgDownloadTime(server, "0");
    const wxLongLong before = wxGetLocalTimeMillis();
    ASSERT_TRUE(Command("operator_org_download"));
    // The dialog's own timer drives it, once a second.
    DaxProgressDialog* dialog = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The dialog is fetched anew on each pass, because it may not exist yet when the
            // command returns.
            dialog = MainWindow()->GetProgDialog();
            return dialog && dialog->GetMessage() == "Download finished!";
        },
        kSlowWaitMs))
        << (dialog ? dialog->GetMessage() : wxString("no dialog")) << s_server->Log();
    EXPECT_EQ(dialog->GetGauge()->GetValue(), dialog->GetGauge()->GetRange());
    long long saved = 0;
    // The time is stored as text in milliseconds, so it is converted before it is compared with
    // the start.
    ASSERT_TRUE(OrgUtil::GetInstance()->GetOrgDownloadTime(server).ToLongLong(&saved));
    EXPECT_GE(saved, before.GetValue());
    EXPECT_TRUE(Has(s_server->Log(), "jabber:iq:downloadallusers"));
    EXPECT_TRUE(PumpUntil([&] { return !download->IsRunning(); }, kSlowWaitMs));
    // The dialog's timer drives the download, so the dialog goes first and its queued destruction
    // is worked off. Only then are the counters and flags of the shared download object reset,
    // where a last tick can no longer change them.
    dialog->Destroy();
    PumpPending();
    download->SetMax(0);
    download->SetUpdateVal(0);
    download->SetDownloadAll(0);
    download->SetIsFinished(false);
    download->SetIsTiming(false);
    download->SetUpdateFlag(0);
}

}  // namespace
}  // namespace talvix::test
